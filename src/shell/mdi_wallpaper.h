#pragma once
// MDIWallPaper1: the background picture of the main window's client area, drawn centred, tiled,
// stretched or in the top left corner.

#include <QImage>
#include <QObject>

#include "shell/main_window_logic.h"

class QMdiArea;

namespace pelmora::shell {

class MdiWallPaper final : public QObject {
    Q_OBJECT
public:
    // Becomes a child of `area` and paints its background; starts with no picture, mode tile.
    explicit MdiWallPaper(QMdiArea* area);

    const QImage& picture() const { return picture_; }
    // A null image clears the picture (the plain background colour shows).
    void setPicture(const QImage& picture);
    WallpaperMode mode() const { return mode_; }
    void setMode(WallpaperMode mode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void repaintBackground();

    QMdiArea* area_;
    // The area's viewport, compared by address only (it may be half destroyed with the area).
    QObject* viewport_;
    QImage picture_;
    WallpaperMode mode_ = WallpaperMode::Tile;
};

}  // namespace pelmora::shell
