// The loans, credits, debts, insurance and borrow/lend windows laid out at 1280 × 800, as on a
// small screen: every tool button of their tool bars shows (none is hidden behind a tool bar's
// overflow button). With PELMORA_SCREENSHOT_DIR set, the windows are written there as PNG files.

#include "support/layout_fixture.h"

namespace pelmora::liabilities {
namespace {

using LiabilityLayoutTest = pelmora::test::WindowLayoutTest;

TEST_F(LiabilityLayoutTest, EveryToolButtonShows) {
    for (const char* entry : {"N_OnLoan", "N_Credit", "N_Debt", "N_Insurance", "M_Onloan"}) {
        SCOPED_TRACE(entry);
        QWidget* window = open(entry);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(crowdedToolBars(window), QStringList());
        screenshot(QStringLiteral("layout-") + QString::fromLatin1(entry));
    }
}

}  // namespace
}  // namespace pelmora::liabilities
