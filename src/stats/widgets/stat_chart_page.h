#pragma once
// The page "统计图" that the statistics windows share: the title box "表头" with "字体...", the chart
// choice "图形选择" (bars or lines for the monthly statistics, pie or bars for the summaries), the
// legend position "图例位置", the chart itself, and the buttons 放大, 缩小, 恢复, 设置, 保存, 打印 and
// 退出. The chart gets the look of its kind (stat_charts.h) at once; the window draws the chart
// (setChartDrawer) and is asked to again on every chart choice.

#include <QFont>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "ui/chart/chart_widget.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace pelmora::stats {

class StatChartPage final : public QWidget {
    Q_OBJECT
public:
    // Bars/lines (the monthly statistics) or pie/bars (category summary and year table).
    enum class Choice { BarOrLine, PieOrBar };

    StatChartPage(Choice choice, bool withMnemonics, QWidget* parent = nullptr);

    chart::Chart& chart() { return chartWidget_->chart(); }
    chart::ChartWidget* chartView() const { return chartWidget_; }
    QLineEdit* titleBox() const { return titleEdit_; }

    // The first choice (方柱图 or 饼图) is on; false after the second one was clicked.
    bool firstChoice() const;
    // The zoom buttons: the pie disables all three, bars enable 放大 and 缩小 (and 恢复 while
    // zoomed).
    void enableZoom(bool enabled);
    // The caption of the button that closes the window ("退出" until changed).
    void setExitCaption(const QString& caption);
    // A summary's chart for the present choice: one point per (label, value) of a pie, with the
    // zoom buttons disabled, or of bars.
    void drawSummary(const std::vector<std::pair<QString, double>>& points);

    using ChartDrawer = std::function<void()>;
    using FontChooser = std::function<std::optional<QFont>(const QFont& initial)>;
    // Draws the chart for the present choice; called on every click of a choice.
    void setChartDrawer(ChartDrawer draw) { drawChart_ = std::move(draw); }
    // The font dialog of "字体...": the font chosen, nothing when cancelled. Shows the system's
    // font dialog unless replaced (tests script it).
    void setFontChooser(FontChooser choose) { chooseFont_ = std::move(choose); }

Q_SIGNALS:
    // "退出".
    void exitClicked();

private:
    void onTitleEdited(const QString& text);
    void onFontClicked();
    void onLegendClicked();
    void onZoomIn();
    void onZoomOut();
    void onUndoZoom();
    void onSettingsClicked();
    void onSaveClicked();
    void onPrintClicked();

    ChartDrawer drawChart_;
    FontChooser chooseFont_;
    QGroupBox* titleGroup_;
    QLineEdit* titleEdit_;
    QPushButton* fontButton_;
    QGroupBox* choiceGroup_;
    QRadioButton* firstChoiceRadio_;
    QRadioButton* secondChoiceRadio_;
    QGroupBox* legendGroup_;
    QRadioButton* legendLeftRadio_;
    QRadioButton* legendRightRadio_;
    QRadioButton* legendTopRadio_;
    QRadioButton* legendBottomRadio_;
    chart::ChartWidget* chartWidget_;
    QPushButton* zoomInButton_;
    QPushButton* zoomOutButton_;
    QPushButton* undoZoomButton_;
    QPushButton* settingsButton_;
    QPushButton* saveButton_;
    QPushButton* printButton_;
    QPushButton* exitButton_;
};

}  // namespace pelmora::stats
