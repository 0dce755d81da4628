/*
 * Lays out tool bars left to right in rows within the widget's width, starting a new row when the
 * next bar would not fit. placesFor computes the rectangles for a given width. It serves place,
 * which runs on resize, on layout requests and when a bar is added. It also serves heightForWidth,
 * which parent layouts query because the size policy declares height-for-width.
 */
#include "ui/tool_bar_rows.h"

#include <QEvent>
#include <QToolBar>
#include <algorithm>

namespace pelmora::ui {

ToolBarRows::ToolBarRows(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ToolBarRows"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // With a fixed vertical policy, the height comes only from heightForWidth of the width the
    // layout gives.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ToolBarRows::addToolBar(QToolBar* bar) {
    bar->setParent(this);
    bars_.push_back(bar);
    // setParent leaves a widget hidden, so the bar must be shown again.
    bar->show();
    updateGeometry();
    place();
}

// Example at width 300 with hints 120x30, 100x26 and 150x30: the first two fit at x 0 and 120. The
// third (220+150>300) wraps, and the second is widened to right 299 with all heights set to 30.
// The third sits at (0,30), widened to 299, so heightForWidth gives 60.
std::vector<QRect> ToolBarRows::placesFor(int width) const {
    std::vector<QRect> places;
    int x = 0, y = 0, rowHeight = 0;
    size_t rowStart = 0;
    for (QToolBar* bar : bars_) {
        // Hidden bars still get a zero-sized place, so places stays index-aligned with bars_ for
        // place().
        const QSize hint = bar->isHidden() ? QSize(0, 0) : bar->sizeHint();
        // x > 0 keeps a bar that is wider than the whole width from wrapping forever; it stays
        // alone in its row.
        if (x > 0 && x + hint.width() > width) {
            // The last bar of a full row takes the rest of it.
            places.back().setRight(std::max(places.back().right(), width - 1));
            for (size_t i = rowStart; i < places.size(); ++i) places[i].setHeight(rowHeight);
            y += rowHeight;
            x = 0;
            rowHeight = 0;
            rowStart = places.size();
        }
        // The place is clipped to the space left, so a lone bar of 400 at width 300 gets width
        // 300.
        places.emplace_back(x, y, std::min(hint.width(), std::max(width - x, 0)), hint.height());
        x += hint.width();
        rowHeight = std::max(rowHeight, hint.height());
    }
    // The last row is closed here the same way a full row is closed inside the loop.
    if (!places.empty()) {
        places.back().setRight(std::max(places.back().right(), width - 1));
        for (size_t i = rowStart; i < places.size(); ++i) places[i].setHeight(rowHeight);
    }
    return places;
}

void ToolBarRows::place() {
    const std::vector<QRect> places = placesFor(width());
    for (size_t i = 0; i < bars_.size(); ++i) bars_[i]->setGeometry(places[i]);
}

QSize ToolBarRows::sizeHint() const {
    int width = 0, height = 0;
    for (QToolBar* bar : bars_) {
        if (bar->isHidden()) continue;
        width += bar->sizeHint().width();
        height = std::max(height, bar->sizeHint().height());
    }
    return {width, height};
}

QSize ToolBarRows::minimumSizeHint() const {
    int width = 0;
    for (QToolBar* bar : bars_)
        if (!bar->isHidden()) width = std::max(width, bar->sizeHint().width());
    return {width, heightForWidth(width)};
}

int ToolBarRows::heightForWidth(int width) const {
    int height = 0;
    for (const QRect& r : placesFor(width)) height = std::max(height, r.bottom() + 1);
    return height;
}

bool ToolBarRows::event(QEvent* event) {
    // A child bar's changed size hint arrives as a LayoutRequest, so the height is recomputed and
    // the bars are placed again.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        place();
    }
    return QWidget::event(event);
}

void ToolBarRows::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

}  // namespace pelmora::ui
