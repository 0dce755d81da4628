#include "ui/chart/chart_widget.h"

#include <QPainter>
#include <QResizeEvent>

#include "ui/chart/chart_render.h"

namespace pelmora::chart {

ChartWidget::ChartWidget(QWidget* parent) : QWidget(parent), chart_(new Chart(this)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(chart_, &Chart::changed, this, qOverload<>(&QWidget::update));
}

void ChartWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawChart(*chart_, painter, QRectF(rect()));
}

void ChartWidget::resizeEvent(QResizeEvent* event) {
    chart_->setDisplaySize(QSizeF(event->size()));
    QWidget::resizeEvent(event);
}

}  // namespace pelmora::chart
