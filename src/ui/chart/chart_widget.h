#pragma once
// The chart on a window: a widget that owns a Chart and draws it, again whenever it changes.

#include <QTimer>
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

    // Zooming glides to the new size in this many frames while the widget is visible (0, the
    // default: at once).
    void setZoomAnimationSteps(int steps) { zoomSteps_ = steps < 0 ? 0 : steps; }
    int zoomAnimationSteps() const { return zoomSteps_; }
    // The zoom the widget draws at now: the chart's, or a step on the way to it.
    double shownZoom() const { return shownZoom_; }

    QSize sizeHint() const override { return {520, 360}; }
    QSize minimumSizeHint() const override { return {160, 120}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void onChartChanged();
    void stepZoom();

    Chart* chart_;
    int zoomSteps_ = 0;
    double shownZoom_ = 1.0;
    double fromZoom_ = 1.0;
    int zoomStep_ = 0;
    QTimer zoomTimer_;
};

}  // namespace pelmora::chart
