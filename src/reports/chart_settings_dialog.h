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
    using ColorChooser = std::function<std::optional<QColor>(const QColor& initial)>;
    void setColorChooser(ColorChooser chooser) { colorChooser_ = std::move(chooser); }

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
    ColorChooser colorChooser_;
    bool reading_ = false;

    QTabWidget* pages_;
    QGroupBox* colourGroup_;
    QPushButton* chartColorSwatch_;
    QPushButton* gradientStartSwatch_;
    QPushButton* gradientEndSwatch_;
    QCheckBox* gradientCheck_;
    QCheckBox* legendCheck_;
    QGroupBox* moveGroup_;
    QScrollBar* horizontalOffsetBar_;
    QScrollBar* verticalOffsetBar_;
    QGroupBox* sizeGroup_;
    QScrollBar* zoomBar_;
    QPushButton* zoomResetButton_;
    QGroupBox* angleGroup_;
    QScrollBar* elevationBar_;
    QScrollBar* rotationBar_;
    QCheckBox* view3DCheck_;
};

// Shows the settings dialog of `chart` modally with that owner and frees it.
void ShowChartSettings(QWidget* owner, chart::Chart& chart);

}  // namespace pelmora::reports
