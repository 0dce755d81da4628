/*
 * The chart page widget shared by the statistics windows. Its constructor builds the controls and
 * gives the chart the look of its Choice. The title box, font button and legend radios change the
 * chart directly. A chart-choice click asks the window's drawer to redraw, and the window reads
 * firstChoice to pick the kind. The zoom buttons keep 恢复 in step with the zoom state. 设置, 保存 and
 * 打印 hand the chart to the report and chart functions, and 退出 only emits exitClicked for the
 * window to connect.
 */
#include "stats/widgets/stat_chart_page.h"

#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "reports/chart_preview_window.h"
#include "reports/chart_settings_dialog.h"
#include "reports/printer_check.h"
#include "stats/stat_charts.h"
#include "ui/chart/chart_export.h"
#include "ui/named_widgets.h"

namespace pelmora::stats {

StatChartPage::StatChartPage(Choice choice, bool withMnemonics, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabSheet2"));
    // QFontDialog::getFont leaves ok false on cancel, so nullopt is returned and onFontClicked
    // keeps the title font.
    chooseFont_ = [this](const QFont& initial) -> std::optional<QFont> {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, initial, this);
        return ok ? std::optional<QFont>(f) : std::nullopt;
    };

    titleGroup_ = ui::Named(new QGroupBox(QStringLiteral("表头"), this), "GroupBox1");
    titleEdit_ = ui::Named(new QLineEdit(titleGroup_), "Edit1");
    fontButton_ = ui::NamedButton(titleGroup_, "Btn_Font", QStringLiteral("字体..."));
    auto* titleLayout = new QVBoxLayout(titleGroup_);
    titleLayout->addWidget(titleEdit_);
    titleLayout->addWidget(fontButton_);

    // BarOrLine labels the radios 方柱图 and 折线图, while PieOrBar labels them 饼图 and 方柱图. So
    // firstChoice means bars in one kind and pie in the other.
    const bool bars = choice == Choice::BarOrLine;
    choiceGroup_ = ui::Named(new QGroupBox(QStringLiteral("图形选择"), this), "RadioGroup1");
    firstChoiceRadio_ = ui::Named(new QRadioButton(bars ? QStringLiteral("方柱图") : QStringLiteral("饼图"), choiceGroup_),
                                 bars ? "RB_Bar" : "RB_Pie");
    secondChoiceRadio_ = ui::Named(
        new QRadioButton(bars ? QStringLiteral("折线图") : QStringLiteral("方柱图"), choiceGroup_), bars ? "RB_Line" : "RB_Bar");
    // The two choice radios are siblings in their own group box, so Qt's auto-exclusivity keeps
    // exactly one checked, separately from the legend radios.
    firstChoiceRadio_->setChecked(true);
    auto* choiceLayout = new QVBoxLayout(choiceGroup_);
    choiceLayout->addWidget(firstChoiceRadio_);
    choiceLayout->addWidget(secondChoiceRadio_);

    legendGroup_ = ui::Named(new QGroupBox(QStringLiteral("图例位置"), this), "RadioGroup2");
    legendLeftRadio_ = ui::Named(new QRadioButton(QStringLiteral("左边"), legendGroup_), "RB_LegendLeft");
    legendRightRadio_ = ui::Named(new QRadioButton(QStringLiteral("右边"), legendGroup_), "RB_LegendRight");
    legendTopRadio_ = ui::Named(new QRadioButton(QStringLiteral("顶部"), legendGroup_), "RB_LegendTop");
    legendBottomRadio_ = ui::Named(new QRadioButton(QStringLiteral("底部"), legendGroup_), "RB_LegendBottom");
    // 右边 starts checked, matching the Right fallback in onLegendClicked.
    legendRightRadio_->setChecked(true);
    auto* legendLayout = new QVBoxLayout(legendGroup_);
    for (QRadioButton* r : {legendLeftRadio_, legendRightRadio_, legendTopRadio_, legendBottomRadio_}) {
        legendLayout->addWidget(r);
        connect(r, &QRadioButton::clicked, this, &StatChartPage::onLegendClicked);
    }

    auto* left = new QVBoxLayout;
    left->addWidget(titleGroup_);
    left->addWidget(choiceGroup_);
    left->addWidget(legendGroup_);
    left->addStretch();

    chartWidget_ = ui::Named(new chart::ChartWidget(this), "Chart1");
    chartWidget_->setMinimumSize(480, 320);
    // Only the monthly bars/lines chart gets the zoom animation and the month look. The summaries
    // get the summary look.
    if (bars) {
        chartWidget_->setZoomAnimationSteps(10);
        SetUpMonthChart(chart());
    } else {
        SetUpSummaryChart(chart());
    }

    auto caption = [withMnemonics](const char* text, const char* key) {
        return QString::fromUtf8(text) + (withMnemonics ? QStringLiteral("(&%1)").arg(QLatin1String(key)) : QString());
    };
    zoomInButton_ = ui::NamedButton(this, "Btn_ZoomIn", caption("放大", "I"));
    zoomOutButton_ = ui::NamedButton(this, "Btn_ZoomOut", caption("缩小", "O"));
    undoZoomButton_ = ui::NamedButton(this, "Btn_UndoZoom", caption("恢复", "R"));
    settingsButton_ = ui::NamedButton(this, "Btn_Settings", caption("设置", "B"));
    saveButton_ = ui::NamedButton(this, "Btn_Save", caption("保存", "S"));
    printButton_ = ui::NamedButton(this, "Btn_Print", caption("打印", "P"));
    exitButton_ = ui::NamedButton(this, "Btn_Exit", caption("退出", "X"));
    // 恢复 stays off until a zoom step has been made.
    undoZoomButton_->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {zoomInButton_, zoomOutButton_, undoZoomButton_, settingsButton_, saveButton_, printButton_, exitButton_})
        buttons->addWidget(b);

    auto* right = new QVBoxLayout;
    right->addWidget(chartWidget_, 1);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);

    connect(titleEdit_, &QLineEdit::textChanged, this, &StatChartPage::onTitleEdited);
    connect(fontButton_, &QPushButton::clicked, this, &StatChartPage::onFontClicked);
    for (QRadioButton* r : {firstChoiceRadio_, secondChoiceRadio_})
        connect(r, &QRadioButton::clicked, this, [this] {
            if (drawChart_) drawChart_();
        });
    connect(zoomInButton_, &QPushButton::clicked, this, &StatChartPage::onZoomIn);
    connect(zoomOutButton_, &QPushButton::clicked, this, &StatChartPage::onZoomOut);
    connect(undoZoomButton_, &QPushButton::clicked, this, &StatChartPage::onUndoZoom);
    connect(settingsButton_, &QPushButton::clicked, this, &StatChartPage::onSettingsClicked);
    connect(saveButton_, &QPushButton::clicked, this, &StatChartPage::onSaveClicked);
    connect(printButton_, &QPushButton::clicked, this, &StatChartPage::onPrintClicked);
    connect(exitButton_, &QPushButton::clicked, this, &StatChartPage::exitClicked);
}

bool StatChartPage::firstChoice() const { return firstChoiceRadio_->isChecked(); }

void StatChartPage::enableZoom(bool enabled) {
    zoomInButton_->setEnabled(enabled);
    zoomOutButton_->setEnabled(enabled);
    // Disabling covers all three buttons even while zoomed, while enabling turns 恢复 on only if the
    // chart reports a zoom.
    undoZoomButton_->setEnabled(enabled && chart().zoomed());
}

void StatChartPage::setExitCaption(const QString& caption) { exitButton_->setText(caption); }

void StatChartPage::drawSummary(const std::vector<std::pair<QString, double>>& points) {
    const bool pie = firstChoice();
    // A pie turns the zoom buttons off and bars turn them on before the points are drawn.
    enableZoom(!pie);
    DrawSummaryChart(chart(), points, pie);
}

void StatChartPage::onTitleEdited(const QString& text) { chart().setTitleText(text); }

void StatChartPage::onFontClicked() {
    if (const std::optional<QFont> f = chooseFont_(chart().titleFont())) chart().setTitleFont(*f);
}

void StatChartPage::onLegendClicked() {
    using chart::LegendAlignment;
    // The checks run left, top, bottom in that order. Right is the result when none of them is
    // checked.
    chart().setLegendAlignment(legendLeftRadio_->isChecked()  ? LegendAlignment::Left
                               : legendTopRadio_->isChecked() ? LegendAlignment::Top
                               : legendBottomRadio_->isChecked() ? LegendAlignment::Bottom
                                                                : LegendAlignment::Right);
}

void StatChartPage::onZoomIn() {
    // Each 放大 zooms by 110 percent and marks the chart as undoable.
    chart().zoomPercent(110);
    undoZoomButton_->setEnabled(true);
}

void StatChartPage::onZoomOut() {
    chart().zoomPercent(90);
    undoZoomButton_->setEnabled(true);
}

void StatChartPage::onUndoZoom() {
    // 恢复 undoes the zoom and is disabled until the next zoom step.
    chart().undoZoom();
    undoZoomButton_->setEnabled(false);
}

void StatChartPage::onSettingsClicked() { reports::ShowChartSettings(this, chart()); }

void StatChartPage::onSaveClicked() { chart::SaveChartImageAs(chart()); }

void StatChartPage::onPrintClicked() {
    // The preview opens only after the printer check passes, and it has no owner widget.
    if (reports::CheckPrinterInstalled()) reports::ShowChartPrintPreview(nullptr, chart());
}

}  // namespace pelmora::stats
