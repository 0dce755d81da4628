#pragma once
// The chart print preview TFM4ChartPreview ("打印"): the chart on a sheet of paper, the printer,
// orientation, margins (typed or dragged), print resolution and proportional printing, and
// printing. It works on the caller's chart; margins, proportional flag and resolution stay on
// it, the printer and orientation with the program's printer (reports/printers.h).

#include <QDialog>
#include <QWidget>

#include "reports/chart_paper.h"
#include "ui/chart/chart.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSpinBox;

namespace pelmora::reports {

// The sheet: the paper drawn in proportion to the printer's page, the chart inside its margins,
// dotted margin lines, and the mouse moving and resizing the chart on the paper.
class TTeePreviewPage final : public QWidget {
    Q_OBJECT
public:
    explicit TTeePreviewPage(QWidget* parent = nullptr);

    void setChart(chart::Chart* chart);
    chart::Chart* chart() const { return chart_; }

    void setShowMargins(bool on) { showMargins_ = on; }

    // The rectangles of the last paint (or of the drag under way).
    const SheetRect& paperRect() const { return paper_; }
    const SheetRect& chartRect() const { return chartRect_; }
    DragMode dragMode() const { return dragMode_; }
    // Computes both rectangles for the present size, margins and printer page.
    void layoutSheet();

Q_SIGNALS:
    // After each change of the chart's margins by the mouse.
    void marginsChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool showMargins_ = true;
    chart::Chart* chart_ = nullptr;
    SheetRect paper_;
    SheetRect chartRect_;
    DragMode dragMode_ = DragMode::None;
    QPoint dragStart_;
    SheetRect dragStartRect_;
};

class TFM4ChartPreview final : public QDialog {
    Q_OBJECT
public:
    explicit TFM4ChartPreview(QWidget* owner = nullptr);

    // The chart shown and printed; it must outlive the window.
    void setChart(chart::Chart* chart);
    TTeePreviewPage* page() const { return previewPage_; }
    const chart::PrintMargins& openingMargins() const { return openingMargins_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillPrinterList();
    void prepare(bool withOrientation);
    void fillMarginEdits();
    void syncOrientationFromPrinter();
    void applyOrientationToPrinter();
    void updateResetButton();
    void onMarginEdited(QSpinBox* edit);
    void onMarginsDragged();
    void onPrinterChosen(int index);
    void onPrinterSetupClicked();
    void onPrintClicked();
    void onResetMarginsClicked();
    void onProportionalToggled(bool on);
    void onResolutionChanged(int value);
    void onOrientationClicked();

    chart::Chart* chart_ = nullptr;
    chart::PrintMargins openingMargins_;
    bool initialising_ = true;
    bool updating_ = false;
    bool clearingProportional_ = false;
    bool shown_ = false;

    QLabel* printerLabel_;
    QComboBox* printerCombo_;
    QPushButton* printerSetupButton_;
    QPushButton* printButton_;
    QPushButton* closeButton_;
    QGroupBox* orientationGroup_;
    QRadioButton* portraitRadio_;
    QRadioButton* landscapeRadio_;
    QGroupBox* marginsGroup_;
    QSpinBox* topMarginEdit_;
    QSpinBox* leftMarginEdit_;
    QSpinBox* rightMarginEdit_;
    QSpinBox* bottomMarginEdit_;
    QPushButton* resetMarginsButton_;
    QCheckBox* showMarginsCheck_;
    QGroupBox* resolutionGroup_;
    QScrollBar* resolutionBar_;
    QCheckBox* proportionalCheck_;
    TTeePreviewPage* previewPage_;
};

// Shows the preview of `chart` modally with that owner, frees it and has the chart drawn again,
// also when an error passes. Callers check for a printer first (CheckPrinterInstalled).
void ShowChartPrintPreview(QWidget* owner, chart::Chart& chart);

}  // namespace pelmora::reports
