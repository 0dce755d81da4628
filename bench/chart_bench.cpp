// Drawing speed of the chart: a 120-point bar chart and a 50-slice pie drawn into a 1600 x 1000
// image, flat and in 3D, with title, legend, axis labels and marks as the statistics windows
// show them. Text layout is measured with the forms' CJK font.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>

#include "platform/widgets/qt_seams.h"
#include "ui/chart/chart.h"
#include "ui/chart/chart_render.h"

namespace {

using pelmora::chart::Chart;
using pelmora::chart::ChartPoint;
using pelmora::chart::LegendTextStyle;
using pelmora::chart::MarkStyle;
using pelmora::chart::Series;
using pelmora::chart::SeriesKind;

const QSize kSize(1600, 1000);

void barChart(Chart& c) {
    Series s(SeriesKind::Bar, QStringLiteral("支出"));
    s.colorEachPoint = true;
    s.marksVisible = true;
    s.markStyle = MarkStyle::Value;
    for (int i = 0; i < 120; ++i) {
        s.points.push_back({2000 + 1500 * std::sin(i * 0.3) + i * 10.0,
                            QStringLiteral("%1年%2月").arg(2015 + i / 12).arg(i % 12 + 1), {}});
    }
    c.addSeries(s);
    c.setTitleText(QStringLiteral("2015年01月至2024年12月收支分析图"));
    c.setGradientVisible(true);
}

void pieChart(Chart& c) {
    Series s(SeriesKind::Pie, QStringLiteral("支出"));
    s.marksVisible = true;
    s.markStyle = MarkStyle::LabelPercent;
    for (int i = 0; i < 50; ++i) {
        s.points.push_back({5000.0 / (1 + i * 0.4), QStringLiteral("分类%1").arg(i + 1), {}});
    }
    c.addSeries(s);
    c.setTitleText(QStringLiteral("分类汇总情况(支出)"));
    c.setGradientVisible(true);
    c.setLegendTextStyle(LegendTextStyle::RightPercent);
}

void draw(benchmark::State& state, void (*build)(Chart&), bool in3D) {
    Chart chart;
    build(chart);
    if (in3D) {
        auto v = chart.view3D();
        v.enabled = true;
        v.depth = 20;
        v.elevation = 331;
        v.rotation = 360;
        v.zoom = 102;
        chart.setView3D(v);
    }
    QImage image(kSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        pelmora::chart::DrawChart(chart, painter, QRectF(QPointF(0, 0), QSizeF(kSize)));
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_Chart_Bars120_Flat(benchmark::State& s) { draw(s, barChart, false); }
void BM_Chart_Bars120_3D(benchmark::State& s) { draw(s, barChart, true); }
void BM_Chart_Pie50_Flat(benchmark::State& s) { draw(s, pieChart, false); }
void BM_Chart_Pie50_3D(benchmark::State& s) { draw(s, pieChart, true); }
BENCHMARK(BM_Chart_Bars120_Flat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Chart_Bars120_3D)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Chart_Pie50_Flat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Chart_Pie50_3D)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    pelmora::platform::installChineseFontSubstitutes();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
