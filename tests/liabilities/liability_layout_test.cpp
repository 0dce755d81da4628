// The loans, credits, debts, insurance and borrow/lend windows laid out at 1280 × 800, as on a
// small screen: every tool button of their tool bars shows (none is hidden behind a tool bar's
// overflow button). With PELMORA_SCREENSHOT_DIR set, the windows are written there as PNG files.

#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QToolButton>

#include "support/program_windows.h"

namespace pelmora::liabilities {
namespace {

class LiabilityLayoutTest : public pelmora::test::ProgramWindowTest {
protected:
    void SetUp() override {
        ProgramWindowTest::SetUp();
        if (HasFatalFailure()) return;
        main->showNormal();
        main->resize(1280, 800);
        QCoreApplication::processEvents();
    }
    // Opens a module window through the main window's menu entry and lets it lay out.
    QWidget* open(const char* entry) {
        main->findChild<QAction*>(QString::fromLatin1(entry))->trigger();
        QCoreApplication::processEvents();
        QMdiSubWindow* frame = main->findChild<QMdiArea*>()->activeSubWindow();
        return frame ? frame->widget() : nullptr;
    }
    // The tool bars of the window whose overflow button shows: some of their buttons are hidden.
    static QStringList crowdedToolBars(QWidget* window) {
        QStringList crowded;
        for (QToolBar* bar : window->findChildren<QToolBar*>()) {
            auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
            if (bar->isVisible() && more && more->isVisible()) crowded << bar->objectName();
        }
        return crowded;
    }
};

TEST_F(LiabilityLayoutTest, EveryToolButtonShows) {
    for (const char* entry : {"N_OnLoan", "N_Credit", "N_Debt", "N_Insurance", "M_Onloan"}) {
        SCOPED_TRACE(entry);
        QWidget* window = open(entry);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(crowdedToolBars(window), QStringList());
        const QString folder = qEnvironmentVariable("PELMORA_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            EXPECT_TRUE(main->grab().save(folder + QStringLiteral("/layout-") +
                                          QString::fromLatin1(entry) + QStringLiteral(".png")));
        }
    }
}

}  // namespace
}  // namespace pelmora::liabilities
