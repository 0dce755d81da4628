/*
 * Shows a chart as it would print and lets the user change how it prints. TTeePreviewPage draws
 * the paper and the chart at printer scale, lets the mouse drag the chart's edges or move it,
 * writes the resulting margins into the chart and emits marginsChanged. TFM4ChartPreview keeps its
 * margin boxes, proportional check box, detail bar and orientation buttons in step with the
 * chart's print settings and the program's printer. The flags initialising_, updating_ and
 * clearingProportional_ stop the signals of its own setValue and setChecked calls from being taken
 * as user edits. ShowChartPrintPreview runs the dialog modally and repaints the chart afterwards.
 */
#include "reports/chart_preview_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/seams.h"
#include "reports/chart_printing.h"
#include "reports/printers.h"
#include "ui/chart/chart_print.h"
#include "ui/chart/chart_render.h"
#include "ui/controls/number_input.h"
#include "ui/form_style.h"

namespace pelmora::reports {
namespace {

// The whole paper of the program's printer in device pixels, so its proportions and dot count
// match what printing uses.
QSize printerPage() { return ProgramPrinter().paperRect(QPrinter::DevicePixel).size().toSize(); }

// Diagonal cursors follow the corner's diagonal: top-left and bottom-right share one, top-right
// and bottom-left the other.
Qt::CursorShape cursorOf(DragMode mode) {
    switch (mode) {
        case DragMode::Left:
        case DragMode::Right: return Qt::SizeHorCursor;
        case DragMode::Top:
        case DragMode::Bottom: return Qt::SizeVerCursor;
        case DragMode::TopLeft:
        case DragMode::BottomRight: return Qt::SizeFDiagCursor;
        case DragMode::TopRight:
        case DragMode::BottomLeft: return Qt::SizeBDiagCursor;
        case DragMode::Move: return Qt::SizeAllCursor;
        case DragMode::None: break;
    }
    return Qt::ArrowCursor;
}

}  // namespace

TTeePreviewPage::TTeePreviewPage(QWidget* parent) : QWidget(parent) {
    // Mouse tracking delivers moves without a pressed button, which the cursor feedback in
    // mouseMoveEvent needs.
    setMouseTracking(true);
    setMinimumSize(320, 240);
}

void TTeePreviewPage::setChart(chart::Chart* chart) {
    chart_ = chart;
    update();
}

// Recomputed on every paint and press, so a resize or a printer change takes effect at once.
void TTeePreviewPage::layoutSheet() {
    paper_ = PaperRect(printerPage(), size());
    // While a drag runs, the dragged pixel rectangle is kept instead of being replaced by the one
    // rebuilt from the rounded margins.
    if (chart_ && dragMode_ == DragMode::None) chartRect_ = ChartRectOnPaper(paper_, chart_->printMargins());
}

void TTeePreviewPage::paintEvent(QPaintEvent*) {
    layoutSheet();
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const QRect paper = paper_.toQRect();
    // A drop shadow, 5 pixels to the right and 4 below the paper.
    p.fillRect(QRect(paper.right() + 1, paper.top() + 5, 5, paper.height()), Qt::black);
    p.fillRect(QRect(paper.left() + 5, paper.bottom() + 1, paper.width(), 4), Qt::black);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    // QPainter's one-pixel pen draws a rectangle one pixel larger, so the shrink keeps the outline
    // inside the paper.
    p.drawRect(paper.adjusted(0, 0, -1, -1));

    if (chart_ && chartRect_.width() > 0 && chartRect_.height() > 0) {
        // As printed: the scale the printer would use, shrunk from its dots to this sheet.
        const QSize page = printerPage();
        // The paper's pixels per printer dot: a sheet 191 pixels wide for a page of 2480 dots
        // gives about 0.077.
        const double shrink = page.width() > 0 ? static_cast<double>(paper_.width()) / page.width() : 1.0;
        const double scale = shrink * chart::PrintScale(chart_->printResolution(), ProgramPrinter().resolution());
        p.save();
        p.setClipRect(chartRect_.toQRect().intersected(paper));
        chart::DrawChart(*chart_, p, QRectF(chartRect_.toQRect()), scale);
        p.restore();
    }
    if (showMargins_) {
        p.setPen(QPen(QColor(Qt::lightGray), 1, Qt::DotLine));
        // The left and top lines sit one pixel before the chart and the right and bottom ones on
        // the first pixel after it, so they frame the chart without covering it.
        const int left = chartRect_.left - 1, right = chartRect_.right;
        const int top = chartRect_.top - 1, bottom = chartRect_.bottom;
        p.drawLine(left, paper_.top, left, paper_.bottom - 1);
        p.drawLine(right, paper_.top, right, paper_.bottom - 1);
        p.drawLine(paper_.left, top, paper_.right - 1, top);
        p.drawLine(paper_.left, bottom, paper_.right - 1, bottom);
    }
}

void TTeePreviewPage::mousePressEvent(QMouseEvent* event) {
    // The hit test must use the rectangle for the current size and margins.
    layoutSheet();
    dragMode_ = HitTest(event->position().toPoint(), chartRect_);
    if (dragMode_ == DragMode::Move) {
        // Only a move needs its start; an edge drag follows the pointer directly.
        dragStart_ = event->position().toPoint();
        dragStartRect_ = chartRect_;
    }
}

void TTeePreviewPage::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (dragMode_ == DragMode::None) {
        layoutSheet();
        setCursor(paper_.contains(at) ? cursorOf(HitTest(at, chartRect_)) : Qt::ArrowCursor);
        return;
    }
    if (!chart_ || !paper_.contains(at)) return;
    const SheetRect moved = DragChartRect(dragMode_, chartRect_, at, paper_, dragStart_, dragStartRect_);
    // An unchanged rectangle writes no margins and emits nothing.
    if (moved == chartRect_) return;
    chartRect_ = moved;
    // The chart keeps whole-percent margins, so the stored margins can differ from the dragged
    // pixels by rounding.
    chart_->setPrintMargins(MarginsOf(chartRect_, paper_));
    Q_EMIT marginsChanged();
    update();
}

void TTeePreviewPage::mouseReleaseEvent(QMouseEvent*) {
    // Ending the drag lets the next layout snap the rectangle to the stored margins.
    dragMode_ = DragMode::None;
    update();
}

TFM4ChartPreview::TFM4ChartPreview(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("ChartPreview"));
    setWindowTitle(QStringLiteral("打印"));
    setFont(ui::FormFont());
    resize(760, 520);

    printerLabel_ = new QLabel(QStringLiteral("打印机"), this);
    printerLabel_->setObjectName(QStringLiteral("Label1"));
    printerCombo_ = new QComboBox(this);
    printerCombo_->setObjectName(QStringLiteral("CBPrinters"));
    printerCombo_->setMinimumWidth(220);
    printerSetupButton_ = new QPushButton(QStringLiteral("打印设置"), this);
    printerSetupButton_->setObjectName(QStringLiteral("BSetupPrinter"));
    printButton_ = new QPushButton(QStringLiteral("打印"), this);
    printButton_->setObjectName(QStringLiteral("BPrint"));
    closeButton_ = new QPushButton(QStringLiteral("退出"), this);
    closeButton_->setObjectName(QStringLiteral("BClose"));
    closeButton_->setDefault(true);
    auto* top = new QHBoxLayout;
    top->addWidget(printerLabel_);
    top->addWidget(printerCombo_, 1);
    top->addWidget(printerSetupButton_);
    top->addWidget(printButton_);
    top->addWidget(closeButton_);

    orientationGroup_ = new QGroupBox(QStringLiteral("纸张方向"), this);
    orientationGroup_->setObjectName(QStringLiteral("Orientation"));
    portraitRadio_ = new QRadioButton(QStringLiteral("竖排"), orientationGroup_);
    portraitRadio_->setObjectName(QStringLiteral("RBPortrait"));
    landscapeRadio_ = new QRadioButton(QStringLiteral("横排"), orientationGroup_);
    landscapeRadio_->setObjectName(QStringLiteral("RBLandscape"));
    auto* orientationLayout = new QVBoxLayout(orientationGroup_);
    orientationLayout->addWidget(portraitRadio_);
    orientationLayout->addWidget(landscapeRadio_);

    marginsGroup_ = new QGroupBox(QStringLiteral("边距"), this);
    marginsGroup_->setObjectName(QStringLiteral("GBMargins"));
    auto marginEdit = [this](const char* name) {
        auto* e = new ui::NumberSpinBox(marginsGroup_);
        e->setObjectName(QString::fromLatin1(name));
        e->setRange(0, 100);
        // Without keyboard tracking, valueChanged comes when the typed value is committed, not
        // with each keystroke, so a half-typed number is never checked against the opposite
        // margin.
        e->setKeyboardTracking(false);
        connect(e, &QSpinBox::valueChanged, this, [this, e] { onMarginEdited(e); });
        return e;
    };
    topMarginEdit_ = marginEdit("SETopMa");
    leftMarginEdit_ = marginEdit("SELeftMa");
    rightMarginEdit_ = marginEdit("SERightMa");
    bottomMarginEdit_ = marginEdit("SEBotMa");
    resetMarginsButton_ = new QPushButton(QStringLiteral("恢复边距"), marginsGroup_);
    resetMarginsButton_->setObjectName(QStringLiteral("BReset"));
    showMarginsCheck_ = new QCheckBox(QStringLiteral("边距浏览"), marginsGroup_);
    showMarginsCheck_->setObjectName(QStringLiteral("ShowMarginsCB"));
    showMarginsCheck_->setChecked(true);
    // The four boxes stand where their margins are: top above, bottom below.
    auto* marginsLayout = new QGridLayout(marginsGroup_);
    marginsLayout->addWidget(topMarginEdit_, 0, 1);
    marginsLayout->addWidget(leftMarginEdit_, 1, 0);
    marginsLayout->addWidget(rightMarginEdit_, 1, 2);
    marginsLayout->addWidget(bottomMarginEdit_, 2, 1);
    marginsLayout->addWidget(resetMarginsButton_, 3, 0, 1, 3);
    marginsLayout->addWidget(showMarginsCheck_, 4, 0, 1, 3);

    resolutionGroup_ = new QGroupBox(QStringLiteral("调整"), this);
    resolutionGroup_->setObjectName(QStringLiteral("ChangeDetailGroup"));
    resolutionBar_ = new QScrollBar(Qt::Horizontal, resolutionGroup_);
    resolutionBar_->setObjectName(QStringLiteral("ChangeDetail"));
    // The bar runs from −100 to 0; its value is stored as the chart's print resolution.
    resolutionBar_->setRange(-100, 0);
    resolutionBar_->setPageStep(10);
    auto* fine = new QLabel(QStringLiteral("细微"), resolutionGroup_);
    fine->setObjectName(QStringLiteral("Label2"));
    auto* normal = new QLabel(QStringLiteral("普通"), resolutionGroup_);
    normal->setObjectName(QStringLiteral("Label3"));
    auto* resolutionLayout = new QGridLayout(resolutionGroup_);
    resolutionLayout->addWidget(resolutionBar_, 0, 0, 1, 2);
    resolutionLayout->addWidget(fine, 1, 0, Qt::AlignLeft);
    resolutionLayout->addWidget(normal, 1, 1, Qt::AlignRight);

    proportionalCheck_ = new QCheckBox(QStringLiteral("成比例"), this);
    proportionalCheck_->setObjectName(QStringLiteral("CBProp"));
    proportionalCheck_->setChecked(true);

    auto* left = new QVBoxLayout;
    left->addWidget(orientationGroup_);
    left->addWidget(marginsGroup_);
    left->addWidget(resolutionGroup_);
    left->addWidget(proportionalCheck_);
    left->addStretch(1);

    previewPage_ = new TTeePreviewPage(this);
    previewPage_->setObjectName(QStringLiteral("PreviewPage"));
    auto* body = new QHBoxLayout;
    body->addLayout(left);
    body->addWidget(previewPage_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(body, 1);

    connect(printerCombo_, &QComboBox::activated, this, &TFM4ChartPreview::onPrinterChosen);
    connect(printerSetupButton_, &QPushButton::clicked, this,
            &TFM4ChartPreview::onPrinterSetupClicked);
    connect(printButton_, &QPushButton::clicked, this, &TFM4ChartPreview::onPrintClicked);
    // Closing accepts the dialog; the margins and settings are already written into the chart.
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(resetMarginsButton_, &QPushButton::clicked, this,
            &TFM4ChartPreview::onResetMarginsClicked);
    connect(showMarginsCheck_, &QCheckBox::toggled, this, [this](bool on) {
        previewPage_->setShowMargins(on);
        previewPage_->update();
    });
    connect(proportionalCheck_, &QCheckBox::toggled, this,
            &TFM4ChartPreview::onProportionalToggled);
    connect(resolutionBar_, &QScrollBar::valueChanged, this,
            &TFM4ChartPreview::onResolutionChanged);
    connect(portraitRadio_, &QRadioButton::clicked, this, &TFM4ChartPreview::onOrientationClicked);
    connect(landscapeRadio_, &QRadioButton::clicked, this, &TFM4ChartPreview::onOrientationClicked);
    connect(previewPage_, &TTeePreviewPage::marginsChanged, this,
            &TFM4ChartPreview::onMarginsDragged);
}

void TFM4ChartPreview::setChart(chart::Chart* chart) {
    chart_ = chart;
    previewPage_->setChart(chart);
}

void TFM4ChartPreview::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show sets the dialog up; later shows keep what the user changed.
    if (shown_) return;
    shown_ = true;
    unsetCursor();
    fillPrinterList();
    // The printer turns landscape before prepare(true), so the orientation buttons read landscape.
    ProgramPrinter().setPageOrientation(QPageLayout::Landscape);
    if (chart_) {
        // initialising_ is still set here, so the handlers of the check box and bar return without
        // acting on these values.
        proportionalCheck_->setChecked(chart_->printProportional());
        resolutionBar_->setValue(chart_->printResolution());
        // The margins the reset button goes back to.
        openingMargins_ = chart_->printMargins();
    }
    prepare(true);
    initialising_ = false;
    ui::CenterOnScreen(this);
}

void TFM4ChartPreview::fillPrinterList() {
    printerCombo_->clear();
    printerCombo_->addItems(printers().names());
    // A current printer missing from the list leaves no entry selected, since findText gives −1.
    printerCombo_->setCurrentIndex(printerCombo_->findText(CurrentPrinterName()));
}

void TFM4ChartPreview::prepare(bool withOrientation) {
    if (!chart_) return;
    // Proportional margins are computed from the chart's size on screen and the page, and they
    // also become the new reset point.
    if (chart_->printProportional()) {
        const chart::PrintMargins m =
            chart::ProportionalMargins(chart_->displaySize(), QSizeF(printerPage()));
        chart_->setPrintMargins(m);
        openingMargins_ = m;
    }
    if (withOrientation) syncOrientationFromPrinter();
    fillMarginEdits();
    previewPage_->update();
    updateResetButton();
}

void TFM4ChartPreview::fillMarginEdits() {
    if (!chart_) return;
    // Set while filling, so the valueChanged signals of these setValue calls are ignored by
    // onMarginEdited.
    updating_ = true;
    const chart::PrintMargins& m = chart_->printMargins();
    topMarginEdit_->setValue(m.top);
    leftMarginEdit_->setValue(m.left);
    rightMarginEdit_->setValue(m.right);
    bottomMarginEdit_->setValue(m.bottom);
    updating_ = false;
}

void TFM4ChartPreview::syncOrientationFromPrinter() {
    const bool landscape = ProgramPrinter().pageLayout().orientation() == QPageLayout::Landscape;
    (landscape ? landscapeRadio_ : portraitRadio_)->setChecked(true);
}

void TFM4ChartPreview::applyOrientationToPrinter() {
    ProgramPrinter().setPageOrientation(landscapeRadio_->isChecked() ? QPageLayout::Landscape
                                                                     : QPageLayout::Portrait);
}

void TFM4ChartPreview::updateResetButton() {
    // Resetting is offered only while the margins differ from those recorded at opening or last
    // made proportional.
    resetMarginsButton_->setEnabled(chart_ && !(chart_->printMargins() == openingMargins_));
}

void TFM4ChartPreview::onMarginEdited(QSpinBox* edit) {
    if (initialising_ || updating_ || !chart_) return;
    chart::PrintMargins m = chart_->printMargins();
    const int v = edit->value();
    // The top box is the default case: its own margin is top and its opposite is bottom.
    int* own = &m.top;
    int opposite = m.bottom;
    if (edit == leftMarginEdit_) {
        own = &m.left;
        opposite = m.right;
    } else if (edit == rightMarginEdit_) {
        own = &m.right;
        opposite = m.left;
    } else if (edit == bottomMarginEdit_) {
        own = &m.bottom;
        opposite = m.top;
    }
    // With a right margin of 45, typing 60 on the left gives 105, not below 100, so the box goes
    // back to the left margin it had.
    if (!MarginAccepted(v, opposite)) {
        updating_ = true;
        edit->setValue(*own);
        updating_ = false;
        return;
    }
    *own = v;
    chart_->setPrintMargins(m);
    previewPage_->update();
    updateResetButton();
}

void TFM4ChartPreview::onMarginsDragged() {
    fillMarginEdits();
    // Guards onProportionalToggled, which would otherwise run prepare and recompute proportional
    // margins over the dragged ones.
    clearingProportional_ = true;
    if (chart_) chart_->setPrintProportional(false);
    proportionalCheck_->setChecked(false);
    clearingProportional_ = false;
    updateResetButton();
    previewPage_->update();
}

void TFM4ChartPreview::onPrinterChosen(int index) {
    if (index < 0) return;
    SelectPrinter(printerCombo_->itemText(index));
    // The buttons take the chosen printer's orientation first, and the printer is then set from
    // them.
    syncOrientationFromPrinter();
    applyOrientationToPrinter();
    previewPage_->update();
}

void TFM4ChartPreview::onPrinterSetupClicked() {
    printers().setup(ProgramPrinter(), this);
    // The setup dialog works on the program's printer, so the list selection and orientation
    // buttons are read again from it.
    fillPrinterList();
    syncOrientationFromPrinter();
    previewPage_->update();
}

void TFM4ChartPreview::onPrintClicked() {
    if (!chart_) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool printed = PrintChart(*chart_, ProgramPrinter());
    QApplication::restoreOverrideCursor();
    if (!printed) {
        // The message names the printer that was in use.
        platform::prompter().error(QStringLiteral("打印机“%1”无法打印。").arg(CurrentPrinterName()));
    }
}

void TFM4ChartPreview::onResetMarginsClicked() {
    if (!chart_) return;
    chart_->setPrintMargins(openingMargins_);
    fillMarginEdits();
    previewPage_->update();
    updateResetButton();
}

void TFM4ChartPreview::onProportionalToggled(bool on) {
    if (clearingProportional_ || initialising_ || !chart_) return;
    chart_->setPrintProportional(on);
    // Turning it on replaces the margins with proportional ones; turning it off keeps the margins
    // and only refreshes the boxes.
    prepare(false);
}

void TFM4ChartPreview::onResolutionChanged(int value) {
    if (initialising_ || !chart_) return;
    chart_->setPrintResolution(value);
    // The repaint uses the new resolution through PrintScale.
    previewPage_->update();
    syncOrientationFromPrinter();
}

void TFM4ChartPreview::onOrientationClicked() {
    // The printer is changed first so that prepare computes proportional margins for the new page
    // shape.
    applyOrientationToPrinter();
    prepare(false);
}

void ShowChartPrintPreview(QWidget* owner, chart::Chart& chart) {
    // Its destructor repaints the chart when this function leaves, after the dialog object is
    // destroyed, whether exec returned normally or not.
    struct RepaintAfterwards {
        chart::Chart& chart;
        ~RepaintAfterwards() { chart.repaint(); }
    } repaint{chart};
    TFM4ChartPreview preview(owner);
    preview.setChart(&chart);
    preview.exec();
}

}  // namespace pelmora::reports
