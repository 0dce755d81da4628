/*
 * Draws the chart at shownZoom_, which follows the chart's zoom either at once or in timed steps.
 * onChartChanged starts a 20 ms timer, and each stepZoom tick moves shownZoom_ toward the target
 * and repaints.
 */
#include "ui/chart/chart_widget.h"

#include <QPainter>
#include <QResizeEvent>
#include <cmath>

#include "ui/chart/chart_render.h"

namespace pelmora::chart {

ChartWidget::ChartWidget(QWidget* parent) : QWidget(parent), chart_(new Chart(this)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    shownZoom_ = chart_->zoom();
    zoomTimer_.setInterval(20);
    connect(chart_, &Chart::changed, this, &ChartWidget::onChartChanged);
    connect(&zoomTimer_, &QTimer::timeout, this, &ChartWidget::stepZoom);
}

void ChartWidget::onChartChanged() {
    const double target = chart_->zoom();
    // A change that arrives while the timer runs starts nothing new; stepZoom reads the target
    // afresh each tick, so it ends on the newest zoom.
    if (target != shownZoom_ && !zoomTimer_.isActive()) {
        if (zoomSteps_ > 0 && isVisible()) {
            fromZoom_ = shownZoom_;
            zoomStep_ = 0;
            zoomTimer_.start();
        } else {
            shownZoom_ = target;
        }
    }
    update();
}

void ChartWidget::stepZoom() {
    const double target = chart_->zoom();
    ++zoomStep_;
    // A start of zero or less would make the ratio below meaningless, so it jumps straight to the
    // target.
    if (zoomStep_ >= zoomSteps_ || fromZoom_ <= 0) {
        shownZoom_ = target;
        zoomTimer_.stop();
    } else {
        // Even steps of the scale, so zooming in and out look alike.
        shownZoom_ = fromZoom_ * std::pow(target / fromZoom_, static_cast<double>(zoomStep_) / zoomSteps_);
    }
    update();
}

void ChartWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawChart(*chart_, painter, QRectF(rect()), 1.0, shownZoom_);
}

void ChartWidget::resizeEvent(QResizeEvent* event) {
    chart_->setDisplaySize(QSizeF(event->size()));
    QWidget::resizeEvent(event);
}

}  // namespace pelmora::chart
