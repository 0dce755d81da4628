#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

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
    ASSERT_NO_FATAL_FAILURE(openNewDataFile({tools::kDiaryTable}));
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
    EXPECT_EQ(main.mdiArea()->subWindowList().size(), 3) << "one calendar window";

    // "关闭(&C)" closes and destroys it.
    calendar->findChild<QPushButton*>(QStringLiteral("Btn_Close"))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(tools::Fm_Calendar(), nullptr);
    EXPECT_EQ(main.mdiArea()->subWindowList().size(), 2);

    main.EnableFunctions(false);
    EXPECT_FALSE(menuEntry->isEnabled());
    EXPECT_TRUE(main.closeModuleWindows());
}

// Writes the calendar's screenshots for the README into the folder named by
// PELMORA_SCREENSHOT_DIR; skipped when it is not set.
TEST_F(ShellTest, CalendarScreenshots) {
    const QString folder = qEnvironmentVariable("PELMORA_SCREENSHOT_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "set PELMORA_SCREENSHOT_DIR to write the screenshots";
    seams.clock.set(QDate(2024, 2, 10));
    ASSERT_NO_FATAL_FAILURE(openNewDataFile({tools::kDiaryTable}));
    pelmora::test::storeDiary({
        {1, QDate(2024, 2, 2), "交水电费 186 元"},
        {1, QDate(2024, 2, 6), "年货采购，超市共花 1,240 元"},
        {1, QDate(2024, 2, 9), "年夜饭在家吃\r\n给父母各包红包"},
        {1, QDate(2024, 2, 10), "给孩子压岁钱 800 元"},
        {1, QDate(2024, 2, 17), "信用卡还款日"},
        {1, QDate(2024, 2, 23), "定期存款到期，转存一年"},
        {1, QDate(2024, 2, 29), "房贷扣款 3,560 元"},
    });
    appState().CurrentUserNum = 1;

    RecordingHooks hooks;
    Startup startup(hooks, appPath());
    TFm_Main main(startup);
    main.applySkin(5);
    main.EnableFunctions(true);
    main.findChild<QLabel*>(QStringLiteral("RzStatusPane1"))
        ->setText(QStringLiteral("当前登录用户：系统管理员"));
    main.resize(1000, 720);
    main.show();
    main.findChild<QAction*>(QStringLiteral("N_Calendar"))->trigger();
    tools::TFm_Calendar* calendar = tools::Fm_Calendar();
    ASSERT_NE(calendar, nullptr);
    main.mdiArea()->activeSubWindow()->move(0, 0);
    main.mdiArea()->activeSubWindow()->resize(main.mdiArea()->viewport()->size());
    QCoreApplication::processEvents();
    EXPECT_TRUE(main.grab().save(folder + QStringLiteral("/calendar-month.png")));

    calendar->calendar()->SetCalendarDate(QDate(2023, 3, 22));  // the first day of a leap month
    QCoreApplication::processEvents();
    EXPECT_TRUE(calendar->grab().save(folder + QStringLiteral("/calendar-leap-month.png")));

    calendar->findChild<QPushButton*>(QStringLiteral("Btn_List"))->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(main.grab().save(folder + QStringLiteral("/calendar-list.png")));

    calendar->findChild<QAction*>(QStringLiteral("TB_CalendarView"))->trigger();
    QTimer::singleShot(0, [folder] {
        if (QWidget* editor = QApplication::activeModalWidget()) {
            editor->adjustSize();
            QCoreApplication::processEvents();
            EXPECT_TRUE(editor->grab().save(folder + QStringLiteral("/calendar-diary.png")));
            editor->close();
        }
    });
    calendar->findChild<QPushButton*>(QStringLiteral("Btn_AddDiary"))->click();
    EXPECT_TRUE(main.closeModuleWindows());
}

}  // namespace
}  // namespace pelmora::shell::test
