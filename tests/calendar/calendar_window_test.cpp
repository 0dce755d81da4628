/*
 * Drives TFm_Calendar through its buttons, its popup menu and toolbar actions and its modal diary
 * editor, then checks the grid date, the title with its lunar part, and the rows that reach the
 * Diary table. Each test runs on a data file fixture with the diary table created, the clock seam
 * at 10 February 2024 and current user 1; TearDown restores a default AppState so the user number
 * does not carry into other tests. Editors are driven through onModal, which queues the checking
 * code before the call that opens the dialog, so the checks run inside the dialog's own event
 * loop. Widgets and actions are looked up by object name, so renaming one in the form breaks these
 * tests.
 */
#include "calendar/calendar_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "calendar/diary_detail_dialog.h"
#include "calendar/diary_rows.h"
#include "calendar/widgets/yf_calendar.h"
#include "storage/data_file.h"
#include "storage/app_state.h"
#include "support/data_file_fixture.h"
#include "support/scripted_seams.h"
#include "support/typing.h"
#include "ui/controls/date_edit.h"
#include "ui/controls/db_edit.h"
#include "ui/grid/db_grid.h"
#include "ui/table_reports.h"

namespace pelmora::tools {
namespace {

using engine::Dataset;
using platform::Answer;

// Runs `act` on the modal dialog that `open` shows; fails when none comes up. The dialog must be
// closed by `act`.
void onModal(const std::function<void()>& open, const std::function<void(QDialog*)>& act) {
    bool seen = false;
    // scope is the timer's context object. If open() returns before the timer fires, scope is
    // destroyed and the queued lambda, which captures locals by reference, is dropped instead of
    // running later.
    QObject scope;
    QTimer::singleShot(0, &scope, [&] {
        // Only a modal QDialog counts; with no modal widget, or one of another type, seen stays
        // false and the expectation below fails.
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            seen = true;
            act(dialog);
            if (dialog->isVisible()) dialog->reject();  // never leave a test hanging
        }
    });
    // open() must enter a modal loop; if it returns without one, no events were processed, the
    // zero timer never ran and seen is false.
    open();
    EXPECT_TRUE(seen) << "no modal dialog came up";
}

template <class W>
W* child(QObject* parent, const char* name) {
    // findChild searches all descendants by object name and type. EXPECT_NE is non-fatal, so a
    // missing child is reported by name but nullptr is still returned to the caller.
    W* w = parent->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// QAbstractButton::click emits clicked synchronously, so the button's slots have run when this
// returns.
void click(QObject* parent, const char* name) { child<QPushButton>(parent, name)->click(); }

class CalendarWindowTest : public test::DataFileTest {
protected:
    void SetUp() override {
        DataFileTest::SetUp();
        // The diary table must exist in the data file before any window loads it.
        test::createCatalogueTable(kDiaryTable);
        seams.clock.set(QDate(2024, 2, 10));
        // Diary rows are filtered by this user number; the other user's entries in the tests stay
        // hidden.
        appState().CurrentUserNum = 1;
    }
    void TearDown() override {
        // Assigning a default AppState undoes CurrentUserNum and any other global state a window
        // changed.
        appState() = AppState{};
        DataFileTest::TearDown();
    }

    test::ScopedSeams seams;
};

TEST_F(CalendarWindowTest, OpensOnTodayWithTheLunarTitleAndFollowsTheButtons) {
    TFm_Calendar window;
    window.show();
    EXPECT_EQ(window.windowTitle(), "万年历");
    // Fm_Calendar() gives the open instance: once constructed and shown, it points at this window.
    EXPECT_EQ(Fm_Calendar(), &window);
    EXPECT_EQ(window.currentPage(), 0);
    TyfCalendar* grid = window.calendar();
    EXPECT_EQ(grid->objectName(), "Calendar1");
    EXPECT_EQ(grid->startOfWeek(), 0);
    window.resize(window.sizeHint());
    EXPECT_EQ(grid->columnWidth(), 100) << "the cells' default size";
    EXPECT_EQ(grid->rowHeight(), 66);
    // The title is the long solar date, then the lunar year name and the lunar month and day; 10
    // February 2024 is lunar 2024, month 1, day 1.
    EXPECT_EQ(window.titleText(), "2024年2月10日 甲辰(龙年)一月初一");
    EXPECT_TRUE(child<QLabel>(&window, "Lbl_Title")->font().bold());

    // Each step sets the grid date, clicks one button and checks the new date and title. Month and
    // year steps clamp to the target month's last day, and Btn_Today returns to the clock's date
    // from any date.
    const struct {
        const char* button;
        QDate before;
        QDate after;
        const char* title;
    } steps[] = {
        {"Btn_NextMonth", QDate(2024, 1, 31), QDate(2024, 2, 29),
         "2024年2月29日 甲辰(龙年)一月二十"},
        {"Btn_NextYear", QDate(2024, 2, 29), QDate(2025, 2, 28),
         "2025年2月28日 乙巳(蛇年)二月初一"},
        {"Btn_PrevMonth", QDate(2023, 3, 31), QDate(2023, 2, 28),
         "2023年2月28日 癸卯(兔年)二月初九"},
        {"Btn_PrevYear", QDate(2024, 3, 22), QDate(2023, 3, 22),
         "2023年3月22日 癸卯(兔年)闰二月初一"},
        {"Btn_Today", QDate(1900, 1, 30), QDate(2024, 2, 10), "2024年2月10日 甲辰(龙年)一月初一"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.button);
        grid->SetCalendarDate(s.before);
        click(&window, s.button);
        EXPECT_EQ(grid->calendarDate(), s.after);
        EXPECT_EQ(window.titleText(), QString::fromUtf8(s.title));
    }
    // 30 January 1900 has no lunar date, being the day before the first convertible one, so only
    // the solar part is shown.
    grid->SetCalendarDate(QDate(1900, 1, 30));
    EXPECT_EQ(window.titleText(), "1900年1月30日") << "no lunar date before the table";

    auto* menu = child<QMenu>(&window, "PM_Calendar");
    QStringList captions;
    // Separators are skipped, so only the command captions are compared, in menu order.
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) captions << a->text();
    EXPECT_EQ(captions, (QStringList{"上一年", "下一年", "上个月", "下个月", "添加日记"}));
    grid->SetCalendarDate(QDate(2024, 1, 31));
    // From 31 January 2024, next month clamps to 29 February and previous year then clamps to 28
    // February 2023: the menu actions step exactly as the buttons do.
    child<QAction>(&window, "N_NextMonth")->trigger();
    child<QAction>(&window, "N_PrevYear")->trigger();
    EXPECT_EQ(grid->calendarDate(), QDate(2023, 2, 28));

    // Page 1 is the diary list and page 0 the calendar grid.
    click(&window, "Btn_List");
    EXPECT_EQ(window.currentPage(), 1);
    child<QAction>(&window, "TB_CalendarView")->trigger();
    EXPECT_EQ(window.currentPage(), 0);
}

TEST_F(CalendarWindowTest, AddingOnADateWithAnEntryEditsItAndTheCellShowsTheText) {
    // User 2's entry on the following day must not show for user 1.
    test::storeDiary({{1, QDate(2024, 2, 10), "过年"}, {2, QDate(2024, 2, 11), "别人的"}});
    TFm_Calendar window;
    window.show();
    TyfCalendar* grid = window.calendar();
    EXPECT_EQ(grid->diaryLineOf(QDate(2024, 2, 10)), "过年");
    EXPECT_EQ(grid->diaryLineOf(QDate(2024, 2, 11)), "") << "only the user's diary";

    // The grid is on today, which already has the user's entry, so Btn_AddDiary opens that entry
    // rather than a new one.
    onModal([&] { click(&window, "Btn_AddDiary"); },
            [](QDialog* editor) {
                EXPECT_EQ(editor->windowTitle(), "理财日记");
                auto* memo = child<ui::DBMemo>(editor, "DBMemo1");
                EXPECT_EQ(memo->toPlainText(), "过年");
                EXPECT_EQ(editor->focusWidget(), memo);
                // The counter shows GBK bytes halved: 过年 is 4 bytes, 2 characters, leaving 1500 -
                // 2 = 1498 of the 3000-byte limit.
                EXPECT_EQ(memo->maxBytes(), 3000);
                EXPECT_EQ(child<QLabel>(editor, "Label3")->text(),
                          "已输入字数:2字,去除空格后字数:2,剩余可输入:1498字");
                memo->selectAll();
                // typeText replaces the selection. "过年 好" is 7 GBK bytes; half of that rounded
                // down is 3, and without the space 6 / 2 is also 3, leaving 1497.
                test::typeText(memo, QStringLiteral("过年 好"));
                EXPECT_EQ(child<QLabel>(editor, "Label3")->text(),
                          "已输入字数:3字,去除空格后字数:3,剩余可输入:1497字");
                // BitBtn1 saves and closes the editor.
                click(editor, "BitBtn1");
                EXPECT_FALSE(editor->isVisible());
            });
    // The edit rewrote the existing row in place; user 2's row is untouched.
    EXPECT_EQ(test::storedDiary(), (QStringList{"2024-02-10 过年 好", "2024-02-11 别人的"}));
    EXPECT_EQ(grid->diaryLineOf(QDate(2024, 2, 10)), "过年 好");

    // A double click on a new date opens an empty entry dated that day; cancelling leaves none.
    grid->SetCalendarDate(QDate(2024, 2, 12));
    onModal([&] { Q_EMIT grid->doubleClicked(); },
            [](QDialog* editor) {
                EXPECT_EQ(child<ui::DateEdit>(editor, "DBDateEdit1")->date(), QDate(2024, 2, 12));
                EXPECT_EQ(child<ui::DBMemo>(editor, "DBMemo1")->toPlainText(), "");
                // BitBtn2 cancels. The window's dataset holds only user 1's rows, so it still
                // counts one, and the table keeps its two rows.
                click(editor, "BitBtn2");
            });
    EXPECT_EQ(window.diary().dataSet().recordCount(), 1);
    EXPECT_EQ(test::storedDiary().size(), 2);
}

TEST_F(CalendarWindowTest, MovingAnEntryOntoATakenDateOffersTheExistingEntry) {
    test::storeDiary({{1, QDate(2024, 2, 10), "初一"}, {1, QDate(2024, 2, 11), "初二"}});
    TFm_Calendar window;
    window.show();
    // The prompter seam answers Yes to the date-taken question, which switches the editor to the
    // existing entry.
    seams.prompter.answers = {Answer::Yes};
    onModal([&] { click(&window, "Btn_AddDiary"); },
            [](QDialog* editor) {
                // Typing 20240211 moves the open 10 February entry onto 11 February, which already
                // has an entry.
                test::typeInto(editor, "DBDateEdit1", QStringLiteral("20240211"));
                click(editor, "BitBtn1");
                EXPECT_TRUE(editor->isVisible()) << "the editor stays with the existing entry";
                EXPECT_EQ(child<ui::DBMemo>(editor, "DBMemo1")->toPlainText(), "初二");
                EXPECT_EQ(child<ui::DateEdit>(editor, "DBDateEdit1")->date(), QDate(2024, 2, 11));
                click(editor, "BitBtn2");
            });
    // Exactly one question was asked, and cancelling left both stored rows unchanged.
    EXPECT_EQ(seams.prompter.texts(), QStringList{kDiaryDateTaken});
    EXPECT_EQ(test::storedDiary(), (QStringList{"2024-02-10 初一", "2024-02-11 初二"}));

    // What was typed into a new entry before its date was changed stays in the editor, after the
    // text of the entry of that date.
    window.calendar()->SetCalendarDate(QDate(2024, 2, 20));
    // The recorded questions are cleared and the answers refilled, so texts() below lists only
    // this scenario's prompts.
    seams.prompter.asked.clear();
    seams.prompter.answers = {Answer::Yes};
    onModal([&] { click(&window, "Btn_AddDiary"); },
            [](QDialog* editor) {
                auto* memo = child<ui::DBMemo>(editor, "DBMemo1");
                memo->setFocus();
                test::typeText(memo, QStringLiteral("晚饭"));
                test::typeInto(editor, "DBDateEdit1", QStringLiteral("20240211"));
                click(editor, "BitBtn1");
                // The existing entry's text comes first and the typed text follows on a new line;
                // once saved, the break is stored as CR LF.
                EXPECT_EQ(memo->toPlainText(), "初二\n晚饭");
                click(editor, "BitBtn1");
            });
    // The second prompt is the notice that the typed text was kept.
    EXPECT_EQ(seams.prompter.texts(), (QStringList{kDiaryDateTaken, kDiaryTextKept}));
    EXPECT_EQ(test::storedDiary(), (QStringList{"2024-02-10 初一", "2024-02-11 初二\r\n晚饭"}));
}

TEST_F(CalendarWindowTest, TheListAddsTodayEditsAndDeletes) {
    test::storeDiary({{1, QDate(2024, 1, 5), "一月"}});
    TFm_Calendar window;
    window.show();
    click(&window, "Btn_List");
    auto* grid = child<ui::TdxDBGrid>(&window, "dxDBGrid1");
    QStringList captions;
    for (int i = 0; i < grid->columnCount(); ++i) captions << grid->column(i)->caption();
    EXPECT_EQ(captions, (QStringList{"序号", "日期", "日记内容"}));

    // The grid is on 1 January, but TB_AddDiary opens on today, 10 February, taken from the clock
    // seam.
    window.calendar()->SetCalendarDate(QDate(2024, 1, 1));
    onModal([&] { child<QAction>(&window, "TB_AddDiary")->trigger(); },
            [](QDialog* editor) {
                EXPECT_EQ(child<ui::DateEdit>(editor, "DBDateEdit1")->date(), QDate(2024, 2, 10))
                    << "today";
                test::typeText(child<ui::DBMemo>(editor, "DBMemo1"), QStringLiteral("今天"));
                click(editor, "BitBtn1");
            });
    EXPECT_EQ(test::storedDiary(), (QStringList{"2024-01-05 一月", "2024-02-10 今天"}));

    Dataset& ds = window.diary().dataSet();
    // TB_EditDiary edits the dataset's current record, so first() selects the January entry.
    ds.first();
    onModal([&] { child<QAction>(&window, "TB_EditDiary")->trigger(); },
            [](QDialog* editor) {
                EXPECT_EQ(child<ui::DBMemo>(editor, "DBMemo1")->toPlainText(), "一月");
                click(editor, "BitBtn3");  // delete, no question
            });
    EXPECT_TRUE(seams.prompter.asked.empty());
    EXPECT_EQ(test::storedDiary(), QStringList{"2024-02-10 今天"});

    seams.prompter.answers = {Answer::Yes};
    // The list's delete asks for confirmation and deletes only on Yes.
    child<QAction>(&window, "TB_DeleteDiary")->trigger();
    EXPECT_EQ(seams.prompter.texts(), QStringList{"您确信要删除当前记录吗？"});
    EXPECT_TRUE(test::storedDiary().isEmpty());

    // Editing an empty list opens nothing.
    child<QAction>(&window, "TB_EditDiary")->trigger();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(CalendarWindowTest, ClosingTheEditorsFrameCancels) {
    TFm_Calendar window;
    window.show();
    onModal([&] { click(&window, "Btn_AddDiary"); },
            [](QDialog* editor) {
                test::typeText(child<ui::DBMemo>(editor, "DBMemo1"), QStringLiteral("不要了"));
                // Closing the frame counts as cancel: the pending insert is discarded, the dataset
                // returns to Browse and nothing is stored.
                editor->close();
            });
    EXPECT_TRUE(window.diary().dataSet().isEmpty());
    EXPECT_EQ(window.diary().dataSet().state(), Dataset::State::Browse);
    EXPECT_TRUE(test::storedDiary().isEmpty());
}

TEST_F(CalendarWindowTest, AnUnreadableDiaryLeavesTheCalendarWithoutDiaryCommands) {
    test::storeDiary({{1, QDate(2024, 2, 10), "过年"}});
    Dataset plain;
    ASSERT_TRUE(ui::LoadTable(plain, kDiaryTable, {}));
    // Rewriting the table through the container with false leaves it unreadable to the window's
    // loader.
    ASSERT_TRUE(storage::containerDataSet()->save(plain, kDiaryTable, false));  // unreadable now

    TFm_Calendar window;
    window.show();
    pelmora::test::expectDamagedTableWarnings(seams.prompter.texts(), {"日记信息表"});
    // All three add commands are disabled and the double click opens no editor, while date
    // navigation still works, from 10 February to 10 March.
    EXPECT_FALSE(child<QPushButton>(&window, "Btn_AddDiary")->isEnabled());
    EXPECT_FALSE(child<QAction>(&window, "N_AddDiary")->isEnabled());
    EXPECT_FALSE(child<QAction>(&window, "TB_AddDiary")->isEnabled());
    Q_EMIT window.calendar()->doubleClicked();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    click(&window, "Btn_NextMonth");
    EXPECT_EQ(window.calendar()->calendarDate(), QDate(2024, 3, 10));
}

}  // namespace
}  // namespace pelmora::tools
