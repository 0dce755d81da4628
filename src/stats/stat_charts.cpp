/*
 * Gives the statistics charts their look and their series over the chart model. SetUpMonthChart
 * and SetUpSummaryChart set a chart's fixed appearance once, when its window opens. DrawMonthChart
 * and DrawSummaryChart replace all series from a computed table on each redraw.
 */
#include "stats/stat_charts.h"

#include <QFont>

namespace pelmora::stats {

namespace {

// Each direction uses one colour for its series and for every point in it, so the legend and the
// drawn points agree.
const QColor kIncomeColour(0xD9, 0x3F, 0x3F);
const QColor kPayoutColour(0x2F, 0x6F, 0xD0);

QFont songTi(int pixels) {
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(pixels);
    return f;
}

// The view is read, changed and written back so its other settings stay as they were. Rotation is
// 360 for both set-ups; only the enabled flag, depth, elevation and zoom differ.
void setView3D(chart::Chart& c, bool enabled, int depth, int elevation, int zoom) {
    chart::View3D v = c.view3D();
    v.enabled = enabled;
    v.depth = depth;
    v.elevation = elevation;
    v.rotation = 360;
    v.zoom = zoom;
    c.setView3D(v);
}

}  // namespace

void SetUpMonthChart(chart::Chart& c) {
    setView3D(c, false, 60, 316, 78);
    c.setGradientVisible(true);
    c.setBackWallColor(Qt::white);
    c.setLegendTextStyle(chart::LegendTextStyle::Plain);
    c.setTitleFont(songTi(15));
    c.setTitleColor(Qt::blue);
    c.setTitleText(QString());  // one empty line
}

void DrawMonthChart(chart::Chart& c, const std::vector<MonthTotal>& months, bool bars) {
    c.clearSeries();
    const chart::SeriesKind kind = bars ? chart::SeriesKind::Bar : chart::SeriesKind::Line;
    // Only the line drawing changes the legend style; drawing bars leaves it as it currently
    // stands.
    if (!bars) c.setLegendTextStyle(chart::LegendTextStyle::RightPercent);
    chart::Series income(kind, kIncomeType, kIncomeColour);
    chart::Series payout(kind, kPayoutType, kPayoutColour);
    for (const MonthTotal& m : months) {
        // Labels carry the month number alone. For example, a range from 200811 to 200902 reads
        // 11月, 12月, 1月, 2月.
        const QString label = QString::number(m.month) + QStringLiteral("月");
        income.points.push_back({m.income, label, kIncomeColour});
        payout.points.push_back({m.payout, label, kPayoutColour});
    }
    c.setAxesVisible(true);
    c.addSeries(std::move(income));
    c.addSeries(std::move(payout));
}

void SetUpSummaryChart(chart::Chart& c) {
    setView3D(c, true, 20, 331, 102);
    c.setGradientVisible(true);
    c.setLegendTextStyle(chart::LegendTextStyle::RightPercent);
}

void DrawSummaryChart(chart::Chart& c, const std::vector<std::pair<QString, double>>& points, bool pie) {
    c.clearSeries();
    chart::Series s(pie ? chart::SeriesKind::Pie : chart::SeriesKind::Bar);
    s.colorEachPoint = true;
    s.marksVisible = true;
    s.markStyle = pie ? chart::MarkStyle::Label : chart::MarkStyle::Value;
    for (const auto& [label, value] : points) s.points.push_back({value, label, {}});
    // The pie only needs the text font for its labels, while bars need the axis font and visible
    // axes for their scale.
    if (pie) {
        c.setTextFont(songTi(12));
    } else {
        c.setAxisFont(songTi(12));
        c.setAxesVisible(true);
    }
    c.addSeries(std::move(s));
}

}  // namespace pelmora::stats
