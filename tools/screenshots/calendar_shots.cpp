// The perpetual calendar "万年历" with the diary in the main window (February 2024: 春节 on the
// 10th, 立春 and 雨水, diary entries in green), a leap month (闰二月 of 2023), the diary list and
// the diary editor: calendar-month.png, calendar-leap-month.png, calendar-list.png,
// calendar-diary.png.

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "calendar/calendar_window.h"
#include "calendar/diary.h"
#include "calendar/diary_rows.h"
#include "calendar/widgets/yf_calendar.h"
#include "pictured_main_window.h"
#include "shell/shell_fixture.h"
#include "shots.h"

namespace pelmora::shell::test {
namespace {

class Calendar : public ShellTest {};

TEST_F(Calendar, MonthLeapMonthDiaryListAndEditor) {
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

    PicturedMainWindow shown(appPath(), QSize(1000, 720));
    TFm_Main& main = shown.main;
    main.findChild<QAction*>(QStringLiteral("N_Calendar"))->trigger();
    tools::TFm_Calendar* calendar = tools::Fm_Calendar();
    ASSERT_NE(calendar, nullptr);
    main.mdiArea()->activeSubWindow()->move(0, 0);
    main.mdiArea()->activeSubWindow()->resize(main.mdiArea()->viewport()->size());
    shots::Shoot(main, QStringLiteral("calendar-month.png"));

    calendar->calendar()->SetCalendarDate(QDate(2023, 3, 22));  // the first day of a leap month
    shots::Shoot(*calendar, QStringLiteral("calendar-leap-month.png"));

    calendar->findChild<QPushButton*>(QStringLiteral("Btn_List"))->click();
    shots::Shoot(main, QStringLiteral("calendar-list.png"));

    calendar->findChild<QAction*>(QStringLiteral("TB_CalendarView"))->trigger();
    QTimer::singleShot(0, [] {
        if (QWidget* editor = QApplication::activeModalWidget()) {
            editor->adjustSize();
            shots::Shoot(*editor, QStringLiteral("calendar-diary.png"));
            editor->close();
        }
    });
    calendar->findChild<QPushButton*>(QStringLiteral("Btn_AddDiary"))->click();
    EXPECT_TRUE(main.closeModuleWindows());
}

}  // namespace
}  // namespace pelmora::shell::test
