// Speed of the perpetual calendar: converting every day from 1900 to 2100 to its lunar date,
// the texts of every day cell of those years, and painting one month grid the size the
// calendar window shows it (with and without a diary of some thousand entries behind it).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include "bench_support.h"
#include "calendar/lunar_calendar.h"
#include "calendar/widgets/yf_calendar.h"
#include "engine/dataset.h"
#include "platform/widgets/qt_seams.h"

namespace {

using pelmora::engine::Dataset;
using pelmora::engine::FieldType;
namespace tools = pelmora::tools;

const QDate kFirst(1900, 1, 1);
const QDate kLast(2100, 12, 31);

// Every day of 1900..2100 (73,414 days, the first 30 of them before the table).
void BM_Calendar_ConvertEveryDay(benchmark::State& state) {
    for (auto _ : state) {
        int64_t sum = 0;
        for (QDate d = kFirst; d <= kLast; d = d.addDays(1)) sum += tools::SolarToLunar(d).Day;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * (kFirst.daysTo(kLast) + 1));
}
BENCHMARK(BM_Calendar_ConvertEveryDay)->Unit(benchmark::kMillisecond);

// What a cell shows (lunar date, solar term, festivals) for every day of 1900..2100.
void BM_Calendar_CellTextsOfEveryDay(benchmark::State& state) {
    for (auto _ : state) {
        qsizetype length = 0;
        for (QDate d = kFirst; d <= kLast; d = d.addDays(1))
            length += tools::DayCellTextsOf(d).lunar.size();
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * (kFirst.daysTo(kLast) + 1));
}
BENCHMARK(BM_Calendar_CellTextsOfEveryDay)->Unit(benchmark::kMillisecond);

// A diary with one entry every `every` days over ten years.
void fillDiary(Dataset& diary, int every) {
    diary.setFieldDefs({{"DiaryDate", FieldType::Date, 0}, {"Content", FieldType::String, 3000}});
    diary.createDataSet();
    for (QDate d(2015, 1, 1); d.year() < 2025; d = d.addDays(every)) {
        diary.append();
        diary.field("DiaryDate").setAsDate(d);
        diary.field("Content").setAsString(
            QStringLiteral("今天去超市买了米和油，花了一百二十元。\r\n第二行"));
        diary.post();
    }
    if (!diary.setIndexFieldNames("DiaryDate")) std::abort();
}

// One paint of the grid of February 2024 at 706 × 468 pixels (cells of 100 × 66), every cell.
// Argument: 0 without a diary, else one entry every that many days.
void BM_Calendar_PaintMonth(benchmark::State& state) {
    Dataset diary;
    tools::TyfCalendar grid;
    grid.SetCalendarDate(QDate(2024, 2, 10));
    grid.resize(706, 468);
    if (state.range(0) > 0) {
        fillDiary(diary, int(state.range(0)));
        grid.setDateFieldName(QStringLiteral("DiaryDate"));
        grid.setContentFieldName(QStringLiteral("Content"));
        grid.setDataSet(&diary);
    }
    QImage image(grid.size(), QImage::Format_RGB32);
    grid.render(&image);  // the fonts' first use is not measured
    for (auto _ : state) {
        grid.render(&image);
        benchmark::ClobberMemory();
    }
    state.counters["diary_rows"] = diary.active() ? diary.recordCount() : 0;
    grid.setDataSet(nullptr);
}
BENCHMARK(BM_Calendar_PaintMonth)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return pelmora::bench::runBenchmarks<QApplication>(argc, argv,
                                            &pelmora::platform::installChineseFontSubstitutes);
}
