/*
 * Paints the program's own pictures with QPainter. paintMark draws a gold coin with three green
 * bars, sized from the smaller side of its box. SplashPicture puts that mark over a blue gradient
 * with a pale wave and the app title beside it, and ProductMark draws the mark alone on a
 * transparent pixmap. All sizes are fractions of the target size, so the pictures scale with it.
 */
#include "shell/artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "storage/app_state.h"

namespace pelmora::shell {
namespace {

// A coin with a rising three-bar chart in front of it, drawn into `box`.
void paintMark(QPainter& p, const QRectF& box) {
    // The coin is a square of side d, the box's smaller side, centred in the box. For example, a
    // 200×100 box gives d = 100 and a coin spanning x 50 to 150.
    const qreal d = std::min(box.width(), box.height());
    const QRectF coin(box.center().x() - d / 2, box.center().y() - d / 2, d, d);
    QRadialGradient gold(coin.center() - QPointF(d / 6, d / 6), d * 0.7);
    gold.setColorAt(0, QColor(255, 236, 150));
    gold.setColorAt(1, QColor(214, 160, 30));
    p.setPen(QPen(QColor(150, 105, 10), d / 32));
    p.setBrush(gold);
    p.drawEllipse(coin.adjusted(d / 32, d / 32, -d / 32, -d / 32));

    const qreal barWidth = d / 7;
    const qreal base = coin.bottom() - d * 0.24;
    const qreal heights[] = {0.20, 0.32, 0.46};
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 110, 60));
    for (int i = 0; i < 3; ++i) {
        // The bars start 0.24 d from the coin's left edge and step by 1.35 bar widths. For d = 70
        // the bars are 10 wide, at offsets 16.8, 30.3 and 43.8.
        const qreal x = coin.left() + d * 0.24 + i * barWidth * 1.35;
        const qreal h = d * heights[i];
        p.drawRect(QRectF(x, base - h, barWidth, h));
    }
}

}  // namespace

QPixmap SplashPicture(QSize size) {
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(28, 72, 140));
    sky.setColorAt(1, QColor(120, 170, 225));
    p.fillRect(pixmap.rect(), sky);

    // A soft band of light across the lower part.
    QPainterPath wave;
    wave.moveTo(0, size.height() * 0.70);
    wave.cubicTo(size.width() * 0.35, size.height() * 0.55, size.width() * 0.65,
                 size.height() * 0.90, size.width(), size.height() * 0.72);
    wave.lineTo(size.width(), size.height());
    wave.lineTo(0, size.height());
    wave.closeSubpath();
    p.fillPath(wave, QColor(255, 255, 255, 60));

    const qreal markSize = size.height() * 0.40;
    paintMark(p, QRectF(size.width() * 0.07, size.height() * 0.18, markSize, markSize));

    QFont title = FormFont();
    // The title's pixel size is one eleventh of the height, but never below 12. A 330-high splash
    // gives 30 px; a 100-high one gives 9, which is raised to 12.
    title.setPixelSize(std::max(12, size.height() / 11));
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(size.width() * 0.07 + markSize * 1.2, size.height() * 0.18,
                      size.width() * 0.60, markSize),
               Qt::AlignVCenter | Qt::AlignLeft, AppTitle);
    return pixmap;
}

QPixmap ProductMark(QSize size) {
    QPixmap pixmap(size);
    // A new QPixmap's contents are undefined, so it is cleared first to keep the corners around
    // the coin see-through.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    paintMark(p, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

}  // namespace pelmora::shell
