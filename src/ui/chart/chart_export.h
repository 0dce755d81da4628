#pragma once
// Saving a chart as a picture file: a bitmap (BMP), PNG or SVG. SVG stands for the vector
// "metafile" forms that other systems offer; its texts stay texts.

#include <QSize>
#include <QString>

#include "ui/chart/chart.h"

namespace pelmora::chart {

enum class ImageKind { Bmp, Png, Svg };

// The filter of the image save dialog, bitmap first.
QString ChartImageFilter();

// The kind a file name asks for by its extension (any case); a name without one of the three
// extensions gets the extension of the type chosen in the dialog appended (".BMP", ".PNG",
// ".SVG") and is of that type, so a file's contents always match its name.
ImageKind ImageKindOf(QString& fileName, ImageKind chosen = ImageKind::Bmp);

// Writes the chart at `size` (its display size when empty) into the file; false when the file
// could not be written. A file already there is replaced only when the new one is complete.
bool SaveChartImage(const Chart& chart, const QString& fileName, ImageKind kind,
                    QSize size = QSize());

// The chart in SVG form, titled with the chart's first non-empty title line.
QByteArray ChartSvg(const Chart& chart, const QSize& size);

// Asks for a file name and type through the file chooser (filter ChartImageFilter(), no name
// proposed) and saves the chart in the kind ImageKindOf gives. Returns false when the user
// cancelled or the file could not be written; the latter is reported in the warning box
// "图像文件无法保存：" followed by the file name.
bool SaveChartImageAs(const Chart& chart);

}  // namespace pelmora::chart
