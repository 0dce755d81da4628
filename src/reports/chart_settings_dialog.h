#pragma once
// The chart settings dialog TFm4ChartSet ("设置"): background colour and gradient, legend
// visibility and the 3D view of the caller's chart. Every control acts on the chart at once;
// there is no OK or cancel, and nothing is stored beyond the chart.

#include <QColor>
#include <QDialog>
#include <functional>
#include <optional>

#include "ui/chart/chart.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class QScrollBar;
class QTabWidget;

namespace pelmora::reports {

class TFm4ChartSet final : public QDialog {
    Q_OBJECT
public:
    // `chart` must outlive the dialog.
    explicit TFm4ChartSet(chart::Chart& chart, QWidget* owner = nullptr);

    // The colour dialog behind the three swatches: the colour chosen, or nothing when the
    // user cancelled. Shows the system's colour dialog unless replaced (tests script it).
    std::function<std::optional<QColor>(const QColor& initial)> chooseColor;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void readChart();
    void enable3DControls();
    void pickColor(QPushButton* swatch, const std::function<QColor()>& current,
                   const std::function<void(const QColor&)>& apply);
    static void paintSwatch(QPushButton* swatch, const QColor& color);

    chart::Chart& chart_;
    bool reading_ = false;

    QTabWidget* pages;
    QGroupBox* colourGroup;
    QPushButton* chartColorSwatch;
    QPushButton* gradientStartSwatch;
    QPushButton* gradientEndSwatch;
    QCheckBox* gradientCheck;
    QCheckBox* legendCheck;
    QGroupBox* moveGroup;
    QScrollBar* horizontalOffsetBar;
    QScrollBar* verticalOffsetBar;
    QGroupBox* sizeGroup;
    QScrollBar* zoomBar;
    QPushButton* zoomResetButton;
    QGroupBox* angleGroup;
    QScrollBar* elevationBar;
    QScrollBar* rotationBar;
    QCheckBox* view3DCheck;
};

// Shows the settings dialog of `chart` modally with that owner and frees it.
void ShowChartSettings(QWidget* owner, chart::Chart& chart);

}  // namespace pelmora::reports
