/*
 * Drives the calendar entries of the main window against a new data file that holds one diary row
 * for user 2. The menu action, the tool button and the navigator link must all lead to a single
 * calendar sub-window, bringing it forward when another window is in front. Closing it with its
 * own button must destroy it, and disabling the functions must turn the menu entry off.
 */
#include <QAction>
#include <QCoreApplication>
#include <QPushButton>

#include "calendar/calendar_window.h"
#include "calendar/diary.h"
#include "calendar/diary_rows.h"
#include "calendar/widgets/yf_calendar.h"
#include "shell/group_bar.h"
#include "shell/main_window.h"
#include "shell/shell_fixture.h"

namespace pelmora::shell::test {
namespace {

// The menu entry, the tool button and the navigator link "万年历" open the one calendar window
// of the logged-in user, and bring it forward once it is open.
TEST_F(ShellTest, CalendarEntriesOpenOneCalendarWindow) {
    // The diary table has to exist in the new data file before a row is stored in it; the step is
    // asserted so that a failed setup ends the test.
    ASSERT_NO_FATAL_FAILURE(openNewDataFile({tools::kDiaryTable}));
    // The row belongs to user 2 and today's date, and user 2 is then made current so that the
    // calendar opened below shows it.
    pelmora::test::storeDiary({{2, seams.clock.today(), "发工资"}});
    appState().CurrentUserNum = 2;

    ShownMainWindow shown(appPath());
    TFm_Main& main = shown.main;

    QAction* menuEntry = main.findChild<QAction*>(QStringLiteral("N_Calendar"));
    ASSERT_NE(menuEntry, nullptr);
    EXPECT_EQ(menuEntry->text(), "万年历");
    auto* toolButton = main.findChild<ActionLink*>(QStringLiteral("TB_Calendar"));
    auto* navigatorLink = main.findChild<ActionLink*>(QStringLiteral("NL_Calendar"));
    ASSERT_NE(toolButton, nullptr);
    ASSERT_NE(navigatorLink, nullptr);
    EXPECT_EQ(toolButton->text(), "万年历");
    EXPECT_EQ(navigatorLink->text(), "万年历");

    menuEntry->trigger();
    tools::TFm_Calendar* calendar = tools::Fm_Calendar();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(main.mdiArea()->activeSubWindow()->widget(), calendar);
    EXPECT_EQ(calendar->calendar()->diaryLineOf(seams.clock.today()), "发工资");
    EXPECT_EQ(calendar->calendar()->columnWidth(), 100) << "opens with cells of the default size";
    EXPECT_EQ(calendar->calendar()->rowHeight(), 66);

    main.mdiArea()->addSubWindow(new QWidget)->show();  // another window in front
    toolButton->click();
    EXPECT_EQ(main.mdiArea()->activeSubWindow()->widget(), calendar);
    main.mdiArea()->addSubWindow(new QWidget)->show();
    navigatorLink->click();
    EXPECT_EQ(main.mdiArea()->activeSubWindow()->widget(), calendar);
    // Three sub-windows are expected: the calendar plus the two plain windows put in front of it.
    // A second calendar would make four.
    EXPECT_EQ(main.mdiArea()->subWindowList().size(), 3) << "one calendar window";

    // "关闭(&C)" closes and destroys it.
    calendar->findChild<QPushButton*>(QStringLiteral("Btn_Close"))->click();
    // Deferred deletes are flushed so that the closed window is destroyed before Fm_Calendar() is
    // checked for null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(tools::Fm_Calendar(), nullptr);
    EXPECT_EQ(main.mdiArea()->subWindowList().size(), 2);

    // With the functions disabled, the menu entry must be off, and the plain windows still in the
    // area must close.
    main.EnableFunctions(false);
    EXPECT_FALSE(menuEntry->isEnabled());
    EXPECT_TRUE(main.closeModuleWindows());
}

}  // namespace
}  // namespace pelmora::shell::test
