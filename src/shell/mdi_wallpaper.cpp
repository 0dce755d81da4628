/*
 * Paints a picture into a QMdiArea's background brush, either tiled or baked into a pixmap the
 * size of the viewport. setPicture, setMode and every viewport resize all call repaintBackground,
 * because the centred, stretched and corner placements depend on the viewport's current size.
 * Without a picture, the palette's Dark colour is used as the background.
 */
#include "shell/mdi_wallpaper.h"

#include <QEvent>
#include <QMdiArea>
#include <QPainter>
#include <QPixmap>

namespace pelmora::shell {

MdiWallPaper::MdiWallPaper(QMdiArea* area)
    : QObject(area), area_(area), viewport_(area->viewport()) {
    setObjectName(QStringLiteral("MDIWallPaper1"));
    viewport_->installEventFilter(this);
}

void MdiWallPaper::setPicture(const QImage& picture) {
    picture_ = picture;
    repaintBackground();
}

void MdiWallPaper::setMode(WallpaperMode mode) {
    mode_ = mode;
    repaintBackground();
}

bool MdiWallPaper::eventFilter(QObject* watched, QEvent* event) {
    // Only resizes of the viewport matter here; the base result is returned so the event carries
    // on as usual.
    if (watched == viewport_ && event->type() == QEvent::Resize) repaintBackground();
    return QObject::eventFilter(watched, event);
}

void MdiWallPaper::repaintBackground() {
    const QColor ground = area_->palette().color(QPalette::Dark);
    if (picture_.isNull()) {
        area_->setBackground(ground);
        return;
    }
    if (mode_ == WallpaperMode::Tile) {
        // A tiling brush repeats the pixmap by itself, so no canvas is needed and a resize
        // rebuilds the same brush.
        area_->setBackground(QBrush(QPixmap::fromImage(picture_)));
        return;
    }
    // expandedTo keeps the canvas at least 1x1, so a zero-sized viewport during layout still gives
    // a valid pixmap.
    const QSize size = area_->viewport()->size().expandedTo(QSize(1, 1));
    QPixmap canvas(size);
    canvas.fill(ground);
    QPainter painter(&canvas);
    switch (mode_) {
        case WallpaperMode::Center:
            // Viewport 800x600 and picture 200x100 give an offset of (300,250); a picture larger
            // than the viewport gets negative offsets and is cropped evenly on both sides.
            painter.drawImage((size.width() - picture_.width()) / 2,
                              (size.height() - picture_.height()) / 2, picture_);
            break;
        case WallpaperMode::Stretch:
            painter.drawImage(QRect(QPoint(0, 0), size), picture_);
            break;
        // Any other mode draws the picture unscaled from the top-left corner.
        default:
            painter.drawImage(0, 0, picture_);
            break;
    }
    painter.end();
    area_->setBackground(QBrush(canvas));
}

}  // namespace pelmora::shell
