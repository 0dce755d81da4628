// Our chart component at 900 × 540: 24 months of income and payout as bars and lines, and a pie
// of ten categories, each flat and in 3D (the category summary's look): chart-{bar,line,pie}-
// {flat,3d}.png.

#include <gtest/gtest.h>

#include "shots.h"
#include "support/scripted_seams.h"
#include "ui/chart/chart_export.h"
#include "ui/chart_samples.h"

namespace pelmora::shots {
namespace {

using chart::Chart;
using chart::SeriesKind;

class Charts : public ::testing::Test {
protected:
    test::ScopedSeams seams;
};

TEST_F(Charts, AsBarsLinesAndPiesFlatAndIn3D) {
    for (const auto& [name, kind] :
         {std::pair{"bar", SeriesKind::Bar}, std::pair{"line", SeriesKind::Line},
          std::pair{"pie", SeriesKind::Pie}}) {
        for (bool in3D : {false, true}) {
            Chart c;
            test::sampleChart(c, kind);
            if (in3D) {
                test::summary3D(c);
                if (kind != SeriesKind::Pie) c.set3DElevation(340);
            }
            const QString file = QStringLiteral("chart-%1-%2.png").arg(name, in3D ? "3d" : "flat");
            EXPECT_TRUE(
                chart::SaveChartImage(c, shotPath(file), chart::ImageKind::Png, QSize(900, 540)))
                << file.toStdString();
        }
    }
}

}  // namespace
}  // namespace pelmora::shots
