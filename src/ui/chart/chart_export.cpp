/*
 * Saves a chart to an image file. SaveChartImageAs takes a path and filter index from the dialog
 * and maps the index onto ImageKind, whose order Bmp, Png, Svg matches ChartImageFilter.
 * ImageKindOf then settles the kind from the extension or appends one. SaveChartImage draws the
 * chart through ChartSvg or as a raster image and writes it through QSaveFile.
 */
#include "ui/chart/chart_export.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QSvgGenerator>

#include "platform/file_dialogs.h"
#include "platform/seams.h"
#include "ui/chart/chart_render.h"

namespace pelmora::chart {

QString ChartImageFilter() {
    return QStringLiteral("Bitmap(*.BMP)|*.BMP|PNG(*.PNG)|*.PNG|SVG(*.SVG)|*.SVG");
}

// The extension wins over the dialog's choice: "a.png" stays Png whatever was chosen, while
// "a.jpg" with Bmp chosen becomes "a.jpg.BMP".
ImageKind ImageKindOf(QString& fileName, ImageKind chosen) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("png")) return ImageKind::Png;
    if (suffix == QLatin1String("svg")) return ImageKind::Svg;
    if (suffix == QLatin1String("bmp")) return ImageKind::Bmp;
    static const QString extensions[] = {QStringLiteral(".BMP"), QStringLiteral(".PNG"),
                                         QStringLiteral(".SVG")};
    // Indexing by the enum value relies on extensions listing the kinds in the enum's order.
    fileName += extensions[int(chosen)];
    return chosen;
}

QByteArray ChartSvg(const Chart& chart, const QSize& size) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    // A view box equal to the size makes one SVG unit one pixel of the drawing rectangle.
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setResolution(96);
    svg.setTitle(chart.name());
    QPainter painter(&svg);
    DrawChart(chart, painter, QRectF(QPointF(0, 0), QSizeF(size)));
    // Ending the painter finishes the generator's output into the buffer before the bytes are
    // returned.
    painter.end();
    return bytes;
}

bool SaveChartImage(const Chart& chart, const QString& fileName, ImageKind kind, QSize size) {
    if (size.isEmpty()) size = chart.displaySize().toSize();
    // Returning here, before the file is opened, leaves an existing file untouched when there is
    // nothing to draw.
    if (size.isEmpty()) return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) return false;
    bool written = false;
    if (kind == ImageKind::Svg) {
        const QByteArray svg = ChartSvg(chart, size);
        written = !svg.isEmpty() && file.write(svg) == svg.size();
    } else {
        // A bitmap has no transparency; the chart is drawn on white.
        const QImage image = RenderChartImage(chart, size).convertToFormat(QImage::Format_RGB32);
        written = image.save(&file, kind == ImageKind::Png ? "PNG" : "BMP");
    }
    if (!written) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool SaveChartImageAs(const Chart& chart) {
    const platform::SaveChoice choice = platform::ChooseFileAndTypeToSave(
        QStringLiteral("保存"), QString(), ChartImageFilter());
    QString name = choice.path;
    if (name.isEmpty()) return false;
    // Filter indices 0 to 2 map straight onto the enum; any other index, negative included, falls
    // back to Bmp.
    const ImageKind chosen = choice.filterIndex >= 0 && choice.filterIndex <= int(ImageKind::Svg)
                                 ? ImageKind(choice.filterIndex)
                                 : ImageKind::Bmp;
    const ImageKind kind = ImageKindOf(name, chosen);
    if (SaveChartImage(chart, name, kind)) return true;
    platform::prompter().warning(QStringLiteral("图像文件无法保存：") + name);
    return false;
}

}  // namespace pelmora::chart
