#pragma once
// The chart on a window: a widget that owns a Chart and draws it, again whenever it changes.

#include <QWidget>

#include "ui/chart/chart.h"

namespace pelmora::chart {

class ChartWidget final : public QWidget {
    Q_OBJECT
public:
    explicit ChartWidget(QWidget* parent = nullptr);

    // The chart shown; it lives as long as the widget.
    Chart& chart() { return *chart_; }
    const Chart& chart() const { return *chart_; }

    QSize sizeHint() const override { return {520, 360}; }
    QSize minimumSizeHint() const override { return {160, 120}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Chart* chart_;
};

}  // namespace pelmora::chart
