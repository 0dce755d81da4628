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
    chooseFont = [this](const QFont& initial) -> std::optional<QFont> {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, initial, this);
        return ok ? std::optional<QFont>(f) : std::nullopt;
    };

    titleGroup = ui::Named(new QGroupBox(QStringLiteral("表头"), this), "GroupBox1");
    titleEdit = ui::Named(new QLineEdit(titleGroup), "Edit1");
    fontButton = ui::NamedButton(titleGroup, "Btn_Font", QStringLiteral("字体..."));
    auto* titleLayout = new QVBoxLayout(titleGroup);
    titleLayout->addWidget(titleEdit);
    titleLayout->addWidget(fontButton);

    const bool bars = choice == Choice::BarOrLine;
    choiceGroup = ui::Named(new QGroupBox(QStringLiteral("图形选择"), this), "RadioGroup1");
    firstChoiceRadio = ui::Named(new QRadioButton(bars ? QStringLiteral("方柱图") : QStringLiteral("饼图"), choiceGroup),
                                 bars ? "RB_Bar" : "RB_Pie");
    secondChoiceRadio = ui::Named(
        new QRadioButton(bars ? QStringLiteral("折线图") : QStringLiteral("方柱图"), choiceGroup), bars ? "RB_Line" : "RB_Bar");
    firstChoiceRadio->setChecked(true);
    auto* choiceLayout = new QVBoxLayout(choiceGroup);
    choiceLayout->addWidget(firstChoiceRadio);
    choiceLayout->addWidget(secondChoiceRadio);

    legendGroup = ui::Named(new QGroupBox(QStringLiteral("图例位置"), this), "RadioGroup2");
    legendLeftRadio = ui::Named(new QRadioButton(QStringLiteral("左边"), legendGroup), "RB_LegendLeft");
    legendRightRadio = ui::Named(new QRadioButton(QStringLiteral("右边"), legendGroup), "RB_LegendRight");
    legendTopRadio = ui::Named(new QRadioButton(QStringLiteral("顶部"), legendGroup), "RB_LegendTop");
    legendBottomRadio = ui::Named(new QRadioButton(QStringLiteral("底部"), legendGroup), "RB_LegendBottom");
    legendRightRadio->setChecked(true);
    auto* legendLayout = new QVBoxLayout(legendGroup);
    for (QRadioButton* r : {legendLeftRadio, legendRightRadio, legendTopRadio, legendBottomRadio}) {
        legendLayout->addWidget(r);
        connect(r, &QRadioButton::clicked, this, &StatChartPage::onLegendClicked);
    }

    auto* left = new QVBoxLayout;
    left->addWidget(titleGroup);
    left->addWidget(choiceGroup);
    left->addWidget(legendGroup);
    left->addStretch();

    chartWidget = ui::Named(new chart::ChartWidget(this), "Chart1");
    chartWidget->setMinimumSize(480, 320);
    if (bars) {
        chartWidget->setZoomAnimationSteps(10);
        SetUpMonthChart(chart());
    } else {
        SetUpSummaryChart(chart());
    }

    auto caption = [withMnemonics](const char* text, const char* key) {
        return QString::fromUtf8(text) + (withMnemonics ? QStringLiteral("(&%1)").arg(QLatin1String(key)) : QString());
    };
    zoomInButton = ui::NamedButton(this, "Btn_ZoomIn", caption("放大", "I"));
    zoomOutButton = ui::NamedButton(this, "Btn_ZoomOut", caption("缩小", "O"));
    undoZoomButton = ui::NamedButton(this, "Btn_UndoZoom", caption("恢复", "R"));
    settingsButton = ui::NamedButton(this, "Btn_Settings", caption("设置", "B"));
    saveButton = ui::NamedButton(this, "Btn_Save", caption("保存", "S"));
    printButton = ui::NamedButton(this, "Btn_Print", caption("打印", "P"));
    exitButton = ui::NamedButton(this, "Btn_Exit", caption("退出", "X"));
    undoZoomButton->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {zoomInButton, zoomOutButton, undoZoomButton, settingsButton, saveButton, printButton, exitButton})
        buttons->addWidget(b);

    auto* right = new QVBoxLayout;
    right->addWidget(chartWidget, 1);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);

    connect(titleEdit, &QLineEdit::textChanged, this, &StatChartPage::onTitleEdited);
    connect(fontButton, &QPushButton::clicked, this, &StatChartPage::onFontClicked);
    for (QRadioButton* r : {firstChoiceRadio, secondChoiceRadio})
        connect(r, &QRadioButton::clicked, this, [this] {
            if (drawChart) drawChart();
        });
    connect(zoomInButton, &QPushButton::clicked, this, &StatChartPage::onZoomIn);
    connect(zoomOutButton, &QPushButton::clicked, this, &StatChartPage::onZoomOut);
    connect(undoZoomButton, &QPushButton::clicked, this, &StatChartPage::onUndoZoom);
    connect(settingsButton, &QPushButton::clicked, this, &StatChartPage::onSettingsClicked);
    connect(saveButton, &QPushButton::clicked, this, &StatChartPage::onSaveClicked);
    connect(printButton, &QPushButton::clicked, this, &StatChartPage::onPrintClicked);
    connect(exitButton, &QPushButton::clicked, this, &StatChartPage::exitClicked);
}

bool StatChartPage::firstChoice() const { return firstChoiceRadio->isChecked(); }

void StatChartPage::enableZoom(bool enabled) {
    zoomInButton->setEnabled(enabled);
    zoomOutButton->setEnabled(enabled);
    undoZoomButton->setEnabled(enabled && chart().zoomed());
}

void StatChartPage::setExitCaption(const QString& caption) { exitButton->setText(caption); }

void StatChartPage::drawSummary(const std::vector<std::pair<QString, double>>& points) {
    const bool pie = firstChoice();
    enableZoom(!pie);
    DrawSummaryChart(chart(), points, pie);
}

void StatChartPage::onTitleEdited(const QString& text) { chart().setTitleText(text); }

void StatChartPage::onFontClicked() {
    if (const std::optional<QFont> f = chooseFont(chart().titleFont())) chart().setTitleFont(*f);
}

void StatChartPage::onLegendClicked() {
    using chart::LegendAlignment;
    chart().setLegendAlignment(legendLeftRadio->isChecked()  ? LegendAlignment::Left
                               : legendTopRadio->isChecked() ? LegendAlignment::Top
                               : legendBottomRadio->isChecked() ? LegendAlignment::Bottom
                                                                : LegendAlignment::Right);
}

void StatChartPage::onZoomIn() {
    chart().zoomPercent(110);
    undoZoomButton->setEnabled(true);
}

void StatChartPage::onZoomOut() {
    chart().zoomPercent(90);
    undoZoomButton->setEnabled(true);
}

void StatChartPage::onUndoZoom() {
    chart().undoZoom();
    undoZoomButton->setEnabled(false);
}

void StatChartPage::onSettingsClicked() { reports::ShowChartSettings(this, chart()); }

void StatChartPage::onSaveClicked() { chart::SaveChartImageAs(chart()); }

void StatChartPage::onPrintClicked() {
    if (reports::CheckPrinterInstalled()) reports::ShowChartPrintPreview(nullptr, chart());
}

}  // namespace pelmora::stats
