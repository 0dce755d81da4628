// Drawing speed of the chart: a 120-point bar chart and a 50-slice pie drawn into a 1600 x 1000
// image, flat and in 3D, with title, legend, axis labels and value or percentage marks on every
// point, as the category summary shows them (the chart samples of the tests).

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "bench_support.h"
#include "platform/widgets/qt_seams.h"
#include "ui/chart/chart.h"
#include "ui/chart/chart_render.h"
#include "ui/chart_samples.h"

namespace {

using pelmora::chart::Chart;
using pelmora::chart::SeriesKind;

const QSize kSize(1600, 1000);

void barChart(Chart& c) { pelmora::test::categoryChart(c, SeriesKind::Bar, 120); }
void pieChart(Chart& c) { pelmora::test::categoryChart(c, SeriesKind::Pie, 50); }

void draw(benchmark::State& state, void (*build)(Chart&), bool in3D) {
    Chart chart;
    build(chart);
    if (in3D) pelmora::test::summary3D(chart);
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
    return pelmora::bench::runBenchmarks<QGuiApplication>(argc, argv,
                                            &pelmora::platform::installChineseFontSubstitutes);
}
