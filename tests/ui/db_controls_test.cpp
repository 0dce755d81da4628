#include "ui/controls/db_controls.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

#include "platform/dates.h"
#include "storage/app_state.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"
#include "support/data_file_fixture.h"
#include "support/scripted_seams.h"
#include "support/typing.h"
#include "ui/controls/input_notes.h"

namespace pelmora::ui {
namespace {

using engine::Dataset;
using engine::FieldType;
using State = engine::Dataset::State;

// An entry table like the ones the editors edit, with two rows, shown by a window that holds
// the controls under test and a plain edit to move the focus to.
class DBControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ds.setFieldDefs({{"RecordID", FieldType::AutoInc, 0},
                         {"Name", FieldType::String, 10},
                         {"Remark", FieldType::String, 8},
                         {"Money", FieldType::Currency, 0},
                         {"Day", FieldType::Date, 0},
                         {"Days", FieldType::Integer, 0},
                         {"Flag", FieldType::Integer, 0},
                         {"Done", FieldType::Boolean, 0},
                         {"Type", FieldType::String, 10},
                         {"Account", FieldType::Integer, 0},
                         {"Note", FieldType::Memo, 0}});
        ds.createDataSet();
        addRow({{"Name", "工商银行"},
                {"Remark", "第一"},
                {"Money", "100.5"},
                {"Day", "2024-03-01"},
                {"Days", "5"},
                {"Flag", "1"},
                {"Done", "True"},
                {"Type", "收入"},
                {"Account", "2"},
                {"Note", "一\r\n二"}});
        addRow({{"Name", "现金"}});
        ds.first();
        source.setDataSet(&ds);

        accounts.setFieldDefs(
            {{"RecordID", FieldType::AutoInc, 0}, {"AccountAlias", FieldType::String, 20}});
        accounts.createDataSet();
        for (const char* alias : {"现金", "工行卡", "建行"}) {
            accounts.append();
            accounts.field("AccountAlias").setAsString(QString::fromUtf8(alias));
            accounts.post();
        }

        layout = new QVBoxLayout(&window);
        other = add(new QLineEdit);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void addRow(std::initializer_list<std::pair<const char*, const char*>> values) {
        ds.append();
        for (const auto& [field, text] : values)
            ds.field(field).setAsString(QString::fromUtf8(text));
        ds.post();
    }

    template <class W>
    W* add(W* w) {
        layout->addWidget(w);
        w->show();  // the window is shown already; a hidden control takes no focus
        return w;
    }

    // Gives the control the focus and types, over its whole text when `replace` is set.
    void typeInto(QWidget* control, const QString& text, bool replace = false) {
        control->setFocus();
        if (replace) {
            if (auto* edit = qobject_cast<QLineEdit*>(control))
                edit->selectAll();
            else if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
                memo->selectAll();
            else if (auto* spin = qobject_cast<QAbstractSpinBox*>(control))
                spin->selectAll();
        }
        test::typeText(control, text);
    }
    // Moves the focus out of the control being typed in.
    void leave() { other->setFocus(); }

    QString fieldText(const char* name) { return ds.field(name).asString(); }

    test::ScopedSeams seams;
    Dataset ds;
    Dataset accounts;
    DataSource source;
    QWidget window;
    QVBoxLayout* layout = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(DBControlsTest, TypingPutsTheRowIntoEditAndPostingKeepsWhatWasTyped) {
    auto* name = add(new DBEdit(&source, "Name"));
    EXPECT_EQ(name->text(), "工商银行");
    typeInto(name, QStringLiteral("招商"), true);
    EXPECT_EQ(ds.state(), State::Edit);
    leave();
    EXPECT_EQ(fieldText("Name"), "招商");
    EXPECT_EQ(name->text(), "招商");

    ds.post();
    EXPECT_EQ(ds.state(), State::Browse);
    ds.next();
    ds.prior();
    EXPECT_EQ(fieldText("Name"), "招商");
    EXPECT_EQ(name->text(), "招商");

    // With the focus still in the edit (a shortcut pressed OK), the post sees the text too.
    typeInto(name, QStringLiteral("行"));
    ds.post();
    EXPECT_EQ(fieldText("Name"), "招商行");
}

TEST_F(DBControlsTest, CancellingTheRowRestoresEveryControl) {
    auto* name = add(new DBEdit(&source, "Name"));
    auto* money = add(new CalcEdit(&source, "Money"));
    auto* day = add(new DateEdit(&source, "Day"));
    auto* flag = add(new DBCheckBox(QStringLiteral("是否提醒"), &source, "Flag"));
    flag->setValues("1", "0");

    typeInto(name, QStringLiteral("X"));
    typeInto(money, "7", true);
    typeInto(day, "", true);
    QTest::keyClick(day, Qt::Key_Delete);
    flag->click();
    leave();
    EXPECT_EQ(fieldText("Name"), "工商银行X");
    EXPECT_EQ(fieldText("Money"), "7");
    EXPECT_TRUE(ds.field("Day").isNull());
    EXPECT_EQ(fieldText("Flag"), "0");

    ds.cancel();
    EXPECT_EQ(ds.state(), State::Browse);
    EXPECT_EQ(name->text(), "工商银行");
    EXPECT_EQ(money->text(), "100.5");
    EXPECT_EQ(day->text(), "2024-03-01");
    EXPECT_TRUE(flag->isChecked());
}

TEST_F(DBControlsTest, ControlsFollowTheCurrentRow) {
    auto* name = add(new DBEdit(&source, "Name"));
    auto* label = add(new DBLabel(&source, "Remark"));
    auto* note = add(new DBMemo(&source, "Note"));
    auto* money = add(new CalcEdit(&source, "Money"));
    auto* day = add(new DateEdit(&source, "Day"));
    auto* days = add(new SpinEdit(&source, "Days"));
    auto* flag = add(new DBCheckBox(QString(), &source, "Flag"));
    flag->setValues("1", "0");
    auto* type = add(new DBRadioGroup(QStringLiteral("类型"), &source, "Type"));
    type->setItems({QStringLiteral("收入"), QStringLiteral("支出")});
    auto* kind = add(new DBComboBox(&source, "Type"));
    kind->addItems({QStringLiteral("收入"), QStringLiteral("支出")});
    kind->refresh();
    auto* account = add(new DBLookupComboBox(&source, "Account"));
    account->setListSource(&accounts, "RecordID", "AccountAlias");

    auto shown = [&] {
        return QStringList{name->text(),
                           label->text(),
                           note->toPlainText(),
                           money->text(),
                           day->text(),
                           days->text(),
                           flag->isChecked() ? "ticked" : "clear",
                           QString::number(type->itemIndex()),
                           kind->currentText(),
                           account->currentText()};
    };
    const QStringList first{"工商银行", "第一",   "一\n二", "100.5", "2024-03-01",
                            "5",        "ticked", "0",      "收入",  "工行卡"};
    const QStringList second{"现金", "", "", "", "    -  -  ", "", "clear", "-1", "", ""};
    EXPECT_EQ(shown(), first);
    ds.next();
    EXPECT_EQ(shown(), second);
    ds.prior();
    EXPECT_EQ(shown(), first);

    // Closing the dataset empties them; reopening it shows the row again.
    source.setDataSet(nullptr);
    EXPECT_EQ(name->text(), "");
    EXPECT_EQ(account->currentIndex(), -1);
    source.setDataSet(&ds);
    EXPECT_EQ(shown(), first);
}

TEST_F(DBControlsTest, TextLengthIsLimitedInGbkBytes) {
    const struct {
        int limit;
        const char* start;
        int cursor;
        const char* typed;
        const char* expected;
    } cases[] = {
        {10, "", 0, "工商银行ABCDE", "工商银行AB"},
        {10, "", 0, "工商银行A工", "工商银行A"},    // a two-byte character never half fits
        {10, "ABCDEFGH", 2, "工商", "AB工CDEFGH"},  // what was typed is dropped, not the end
        {5, "", 0, "ab工商", "ab工"},
        {-1, "", 0, "工商银行工商银行", "工商银行工商银行"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        DBEdit edit;
        edit.setMaxBytes(c.limit);
        edit.setText(QString::fromUtf8(c.start));
        edit.setCursorPosition(c.cursor);
        test::typeText(&edit, QString::fromUtf8(c.typed));
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.expected));
    }

    // Bound, the limit is the string field's size; pasting is cut the same way.
    auto* name = add(new DBEdit(&source, "Name"));
    EXPECT_EQ(name->maxBytes(), 10);
    name->clear();
    name->insert(QStringLiteral("中华人民共和国"));
    EXPECT_EQ(name->text(), "中华人民共");

    // A memo counts each line break as the two bytes it is stored as.
    auto* remark = add(new DBMemo(&source, "Remark"));
    typeInto(remark, "ab", true);
    QTest::keyClick(remark, Qt::Key_Return);
    test::typeText(remark, "cdefgh");
    EXPECT_EQ(remark->toPlainText(), "ab\ncdef");
    EXPECT_EQ(fieldText("Remark"), "ab\r\ncdef");
}

// Typing at the limit stops there and is told once in the edit; a paste beyond it is cut and
// told; characters the data file cannot hold are left out of every edit and memo, and named.
// Each is told once the key or the paste has been handled, never from inside the control's
// handling of it.
TEST_F(DBControlsTest, TheUserIsToldOfCutsAndCharactersTheFileCannotHold) {
    const QString limit = QStringLiteral("此处最多可存10个字节（5个汉字），超出的部分已截去。");
    auto* name = add(new DBEdit(&source, "Name"));  // 10 bytes
    typeInto(name, "工商银行建设", true);
    EXPECT_EQ(name->text(), "工商银行建");
    EXPECT_TRUE(seams.prompter.asked.empty()) << "not from inside the edit's handling";
    QCoreApplication::processEvents();
    EXPECT_EQ(seams.prompter.texts(), QStringList{limit});
    test::typeText(name, "工");
    QCoreApplication::processEvents();
    EXPECT_EQ(seams.prompter.texts(), QStringList{limit}) << "once in the edit";
    name->selectAll();
    name->insert(QStringLiteral("中华人民共和国"));
    QCoreApplication::processEvents();
    EXPECT_EQ(seams.prompter.texts(), (QStringList{limit, limit}));
    EXPECT_EQ(fieldText("Name"), "中华人民共");
    // A new edit is told again.
    leave();
    seams.prompter.asked.clear();
    typeInto(name, "建", false);
    QCoreApplication::processEvents();
    EXPECT_EQ(seams.prompter.texts(), QStringList{limit});

    const QString remarkTyped = QStringLiteral("早😀饭𠀀");
    auto* remark = add(new DBMemo(&source, "Note"));
    for (QWidget* control : std::initializer_list<QWidget*>{name, remark}) {
        seams.prompter.asked.clear();
        typeInto(control, remarkTyped, true);
        QCoreApplication::processEvents();
        EXPECT_EQ(seams.prompter.texts(),
                  QStringList{QStringLiteral("数据文件存不下这些字符，已将它们略去：😀𠀀")});
    }
    EXPECT_EQ(name->text(), "早饭");
    EXPECT_EQ(fieldText("Name"), "早饭");
    EXPECT_EQ(remark->toPlainText(), "早饭");
    EXPECT_EQ(fieldText("Note"), "早饭");

    // A paste into the memo names every such character once.
    seams.prompter.asked.clear();
    remark->insertPlainText(QStringLiteral("😀a😀b한"));
    QCoreApplication::processEvents();
    EXPECT_EQ(seams.prompter.texts(),
              QStringList{QStringLiteral("数据文件存不下这些字符，已将它们略去：😀한")});
    EXPECT_EQ(fieldText("Note"), "早饭ab");
}

TEST_F(DBControlsTest, ABlankDateEditStoresNullAndNullShowsTheBareMask) {
    auto* day = add(new DateEdit(&source, "Day"));
    ds.next();  // Day is null
    EXPECT_EQ(day->text(), "    -  -  ");
    EXPECT_TRUE(IsBlankMaskedDate(day->text()));
    EXPECT_TRUE(day->isBlank());
    EXPECT_FALSE(day->date().isValid());

    day->setFocus();
    day->setCursorPosition(0);
    test::typeText(day, "20240315");
    EXPECT_EQ(ds.state(), State::Edit);
    EXPECT_EQ(fieldText("Day"), "2024-03-15");
    EXPECT_FALSE(IsBlankMaskedDate(day->text()));

    day->selectAll();
    QTest::keyClick(day, Qt::Key_Delete);
    EXPECT_TRUE(ds.field("Day").isNull());
    EXPECT_TRUE(IsBlankMaskedDate(day->text()));
    EXPECT_EQ(day->text(), "    -  -  ");

    // Typed with the separators and single digits, it reads as the date and is tidied up.
    day->setCursorPosition(0);
    test::typeText(day, "2024-3-9");
    leave();
    EXPECT_EQ(fieldText("Day"), "2024-03-09");
    EXPECT_EQ(day->text(), "2024-03-09");

    // A text that is no date is not written, and leaving it is refused: the message names it,
    // the focus stays and the text stays as typed until the user mends it.
    day->setFocus();
    day->setCursorPosition(0);
    test::typeText(day, "20241301");
    EXPECT_EQ(fieldText("Day"), "2024-03-09");
    leave();
    EXPECT_EQ(seams.prompter.texts(), QStringList{QStringLiteral("“2024-13-01”不是有效的日期。")});
    EXPECT_EQ(QApplication::focusWidget(), day);
    EXPECT_EQ(day->text(), "2024-13-01");
    EXPECT_EQ(fieldText("Day"), "2024-03-09");
    day->setCursorPosition(5);
    test::typeText(day, "12");
    leave();
    EXPECT_EQ(fieldText("Day"), "2024-12-01");
    EXPECT_EQ(seams.prompter.asked.size(), 1u);

    // Nor is a day past the month's end, although the digits typed on the way made dates
    // (2025-02-03 before 2025-02-30): the field keeps the value it had before the typing, over a
    // date as over a blank edit, leaving is refused, and the date the user mends it to is taken.
    for (const bool overADate : {true, false}) {
        SCOPED_TRACE(overADate);
        seams.prompter.asked.clear();
        if (!overADate) day->clearDate();
        const QString before = fieldText("Day");
        day->setFocus();
        day->setCursorPosition(0);
        test::typeText(day, "20250230");
        EXPECT_EQ(fieldText("Day"), before);
        leave();
        EXPECT_EQ(seams.prompter.texts(),
                  QStringList{QStringLiteral("“2025-02-30”不是有效的日期。")});
        EXPECT_EQ(QApplication::focusWidget(), day);
        EXPECT_EQ(fieldText("Day"), before);
        day->setCursorPosition(8);
        test::typeText(day, "28");
        leave();
        EXPECT_EQ(fieldText("Day"), "2025-02-28");
    }
    day->setDate(QDate(2024, 3, 9));

    // Set in code, and through the drop-down calendar.
    day->clearDate();
    EXPECT_TRUE(ds.field("Day").isNull());
    day->showPopup();
    ASSERT_TRUE(day->calendar()->isVisible());
    Q_EMIT day->calendar()->clicked(QDate(2023, 12, 31));
    EXPECT_FALSE(day->calendar()->isVisible());
    EXPECT_EQ(fieldText("Day"), "2023-12-31");
    ds.post();
    EXPECT_EQ(fieldText("Day"), "2023-12-31");
}

// Typed over a stored date, an impossible date is refused with a message and the focus stays;
// the field never takes a date the user did not type, not even one the typing passed through.
TEST_F(DBControlsTest, AnImpossibleDateIsRefusedAndTheFieldKeepsItsDate) {
    auto* day = add(new DateEdit(&source, "Day"));
    ASSERT_EQ(fieldText("Day"), "2024-03-01");
    struct Case {
        const char* name;
        bool selectAll;
    } cases[] = {{"over the whole text", true}, {"typed over from the start", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seams.prompter.asked.clear();
        day->setFocus();
        if (c.selectAll)
            day->selectAll();
        else
            day->setCursorPosition(0);
        test::typeText(day, "20260231");
        EXPECT_EQ(day->text(), "2026-02-31");
        EXPECT_EQ(fieldText("Day"), "2024-03-01") << "2026-02-01 was passed on the way";
        QTest::keyClick(day, Qt::Key_Tab);
        EXPECT_EQ(seams.prompter.texts(),
                  QStringList{QStringLiteral("“2026-02-31”不是有效的日期。")});
        EXPECT_EQ(QApplication::focusWidget(), day);
        EXPECT_EQ(day->text(), "2026-02-31");
        EXPECT_EQ(fieldText("Day"), "2024-03-01");
        QTest::keyClick(day, Qt::Key_Return);
        EXPECT_EQ(seams.prompter.asked.size(), 2u) << "Enter is refused too";
        day->setCursorPosition(8);
        test::typeText(day, "28");
        leave();
        EXPECT_EQ(fieldText("Day"), "2026-02-28");
        EXPECT_EQ(QApplication::focusWidget(), other);
        ds.cancel();
    }
}

TEST_F(DBControlsTest, AnUnboundDateEditStartsBlankAndReportsItsChanges) {
    auto* day = add(new DateEdit);
    QList<QDate> changes;
    QObject::connect(day, &DateEdit::dateChanged, [&](const QDate& d) { changes << d; });
    EXPECT_TRUE(IsBlankMaskedDate(day->text()));
    day->setDate(QDate(2009, 3, 1));
    EXPECT_EQ(day->text(), "2009-03-01");
    EXPECT_EQ(TextToDate(day->text()), QDate(2009, 3, 1));
    typeInto(day, "2009", true);  // half typed: no change, and leaving it is refused
    EXPECT_FALSE(day->date().isValid());
    leave();
    EXPECT_EQ(seams.prompter.texts(), QStringList{QStringLiteral("“2009-  -”不是有效的日期。")});
    EXPECT_EQ(QApplication::focusWidget(), day);
    day->clearDate();
    EXPECT_TRUE(day->isBlank());
    EXPECT_EQ(changes, (QList<QDate>{QDate(2009, 3, 1), QDate()}));
}

// A window of many date edits makes no calendar until one drops down (F4 here), and the edits
// share one picture for their drop-down button.
TEST_F(DBControlsTest, ADateEditMakesItsCalendarWhenItFirstDropsDown) {
    auto* from = add(new DateEdit);
    auto* to = add(new DateEdit(&source, "Day"));
    EXPECT_EQ(from->calendar(), nullptr);
    EXPECT_EQ(to->calendar(), nullptr);
    EXPECT_TRUE(from->findChildren<QCalendarWidget*>().isEmpty());
    ASSERT_EQ(from->actions().size(), 1);
    ASSERT_EQ(to->actions().size(), 1);
    EXPECT_EQ(from->actions().front()->icon().cacheKey(), to->actions().front()->icon().cacheKey());
    EXPECT_FALSE(from->actions().front()->icon().isNull());

    to->hidePopup();  // nothing to hide yet
    to->setFocus();
    QTest::keyClick(to, Qt::Key_F4);
    ASSERT_NE(to->calendar(), nullptr);
    EXPECT_TRUE(to->calendar()->isVisible());
    EXPECT_EQ(to->calendar()->selectedDate(), QDate(2024, 3, 1));
    EXPECT_EQ(from->calendar(), nullptr);
    QCalendarWidget* made = to->calendar();
    Q_EMIT made->clicked(QDate(2024, 5, 6));
    EXPECT_FALSE(made->isVisible());
    EXPECT_EQ(fieldText("Day"), "2024-05-06");
    to->showPopup();
    EXPECT_EQ(to->calendar(), made) << "made once";
    to->hidePopup();
}

TEST_F(DBControlsTest, NumberEditsHoldNoValueAsNull) {
    auto* money = add(new CalcEdit(&source, "Money"));
    const struct {
        const char* typed;
        const char* stored;  // "" for null
    } amounts[] = {{"12.5", "12.5"}, {"-3", "-3"},  {"0.125", "0.125"},
                   {"1a2", "12"},    {"－２", "-2"}, {"", ""}};
    for (const auto& a : amounts) {
        SCOPED_TRACE(a.typed);
        typeInto(money, "", true);
        QTest::keyClick(money, Qt::Key_Delete);
        test::typeText(money, a.typed);
        leave();
        EXPECT_EQ(fieldText("Money"), a.stored);
        EXPECT_EQ(ds.field("Money").isNull(), QString(a.stored).isEmpty());
        EXPECT_EQ(money->text(), a.stored);
    }
    ds.post();
    EXPECT_TRUE(ds.field("Money").isNull());

    // A whole-number field refuses a fraction: nothing is written and the edit goes back.
    auto* flag = add(new CalcEdit(&source, "Flag"));
    typeInto(flag, "1.5", true);
    EXPECT_EQ(fieldText("Flag"), "1");
    leave();
    EXPECT_EQ(flag->text(), "1");

    auto* days = add(new SpinEdit(&source, "Days"));
    days->setRange(1, 31);
    const QString range = QStringLiteral("此处只能输入1到31之间的整数。");
    typeInto(days, "45", true);  // the key past the range is refused aloud
    QCoreApplication::processEvents();
    EXPECT_EQ(days->text(), "4");
    EXPECT_EQ(InputNoteOf(days), range);
    EXPECT_EQ(fieldText("Days"), "4");
    typeInto(days, "0", true);  // short of the range: not stored, the value stays, told
    EXPECT_EQ(fieldText("Days"), "4");
    leave();
    QCoreApplication::processEvents();
    EXPECT_EQ(fieldText("Days"), "4");
    EXPECT_EQ(days->value(), 4);
    EXPECT_EQ(days->text(), "4");
    EXPECT_EQ(InputNoteOf(days), range);
    EXPECT_TRUE(seams.prompter.asked.empty()) << "no box for a key";
    typeInto(days, "", true);
    QTest::keyClick(days, Qt::Key_Backspace);
    EXPECT_TRUE(ds.field("Days").isNull());
    EXPECT_EQ(days->value(), std::nullopt);
    QTest::keyClick(days, Qt::Key_Up);  // stepping from no value starts at 0, here 1
    EXPECT_EQ(fieldText("Days"), "1");
    QTest::keyClick(days, Qt::Key_Up);
    EXPECT_EQ(fieldText("Days"), "2");

    ds.next();
    EXPECT_EQ(days->text(), "");
    EXPECT_EQ(money->text(), "");
    EXPECT_EQ(money->value(), std::nullopt);

    CalcEdit plain;
    EXPECT_TRUE(plain.isBlank());
    plain.setValue(2.5);
    EXPECT_EQ(plain.text(), "2.5");
    EXPECT_EQ(plain.value(), 2.5);
}

TEST_F(DBControlsTest, ALookupComboShowsTheListTextOfTheKeyAndChoosingWritesTheKey) {
    auto* account = add(new DBLookupComboBox(&source, "Account"));
    account->setListSource(&accounts, "RecordID", "AccountAlias");
    ASSERT_EQ(account->count(), 3);
    EXPECT_EQ(account->currentText(), "工行卡");
    EXPECT_EQ(account->keyValue(), "2");

    account->setFocus();
    QTest::keyClick(account, Qt::Key_Down);
    EXPECT_EQ(ds.state(), State::Edit);
    EXPECT_EQ(fieldText("Account"), "3");
    EXPECT_EQ(account->currentText(), "建行");

    // Shift+Del empties the choice.
    QTest::keyClick(account, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_TRUE(ds.field("Account").isNull());
    EXPECT_EQ(account->currentIndex(), -1);

    // A key that no row of the list has (a closed account) shows nothing.
    ds.field("Account").setAsInteger(99);
    EXPECT_EQ(account->currentText(), "");
    ds.post();

    // The list follows its dataset.
    accounts.append();
    accounts.field("AccountAlias").setAsString(QStringLiteral("信用卡"));
    accounts.post();
    accounts.first();
    accounts.edit();
    accounts.field("AccountAlias").setAsString(QStringLiteral("零钱"));
    accounts.post();
    EXPECT_EQ(account->count(), 4);
    EXPECT_EQ(account->itemText(0), "零钱");
    ds.edit();
    ds.field("Account").setAsInteger(4);
    EXPECT_EQ(account->currentText(), "信用卡");
}

TEST_F(DBControlsTest, FitLookupDropDownWidensTheListForTheLongestText) {
    DBLookupComboBox narrow(&source, "Account");
    narrow.setListSource(&accounts, "RecordID", "AccountAlias");
    narrow.resize(40, 20);
    const int zero = QFontMetrics(narrow.font()).horizontalAdvance(QLatin1Char('0'));
    accounts.last();
    FitLookupDropDown(&narrow);
    EXPECT_EQ(narrow.dropDownWidth(), 6 * zero + 25);  // "工行卡" is six bytes
    EXPECT_GE(narrow.view()->minimumWidth(), 6 * zero + 25);
    EXPECT_EQ(accounts.recNo(), 3);  // the list's cursor stays

    // A box wider than that keeps its width.
    DBLookupComboBox wide;
    wide.setListSource(&accounts, "RecordID", "AccountAlias");
    wide.resize(6 * zero + 25, 20);
    FitLookupDropDown(&wide);
    EXPECT_EQ(wide.dropDownWidth(), 0);
}

TEST_F(DBControlsTest, CheckBoxesAndRadioGroupsWriteTheirValues) {
    auto* flag = add(new DBCheckBox(QStringLiteral("是否提醒"), &source, "Flag"));
    flag->setValues("1", "0");
    auto* done = add(new DBCheckBox(QStringLiteral("完成"), &source, "Done"));
    auto* type = add(new DBRadioGroup(QStringLiteral("类型"), &source, "Type"));
    type->setItems({QStringLiteral("收入(&I)"), QStringLiteral("支出(&P)")},
                   {QStringLiteral("收入"), QStringLiteral("支出")});
    EXPECT_TRUE(flag->isChecked());
    EXPECT_TRUE(done->isChecked());
    EXPECT_EQ(type->itemIndex(), 0);

    flag->click();
    done->click();
    type->button(1)->click();
    EXPECT_EQ(ds.state(), State::Edit);
    EXPECT_EQ(fieldText("Flag"), "0");
    EXPECT_EQ(fieldText("Done"), "False");
    EXPECT_EQ(fieldText("Type"), "支出");
    flag->click();
    EXPECT_EQ(fieldText("Flag"), "1");

    // A value the group does not offer selects no item; a flag that is not "1" is clear.
    ds.field("Type").setAsString(QStringLiteral("转帐"));
    ds.field("Flag").setAsInteger(2);
    EXPECT_EQ(type->itemIndex(), -1);
    EXPECT_FALSE(flag->isChecked());

    // Unbound, the group is read by its index.
    DBRadioGroup plain;
    plain.setItems({QStringLiteral("本月"), QStringLiteral("本年"), QStringLiteral("全部")});
    plain.setColumns(3);
    QList<int> picked;
    QObject::connect(&plain, &DBRadioGroup::itemChanged, [&](int i) { picked << i; });
    plain.setItemIndex(0);
    plain.button(2)->click();
    EXPECT_EQ(plain.itemIndex(), 2);
    EXPECT_EQ(picked, (QList<int>{0, 2}));
}

TEST_F(DBControlsTest, AComboBoxWritesTheChosenOrTypedTextAndAMaskedEditItsMaskedText) {
    auto* kind = add(new DBComboBox(&source, "Name"));
    kind->addItems({QStringLiteral("工商银行"), QStringLiteral("建设银行")});
    kind->refresh();
    EXPECT_EQ(kind->currentIndex(), 0);
    kind->setFocus();
    QTest::keyClick(kind, Qt::Key_Down);
    EXPECT_EQ(fieldText("Name"), "建设银行");
    kind->lineEdit()->selectAll();
    test::typeText(kind, QStringLiteral("农业银行股份有限公司"));
    EXPECT_EQ(kind->currentText(), "农业银行股");  // ten bytes
    leave();
    EXPECT_EQ(fieldText("Name"), "农业银行股");
    EXPECT_EQ(kind->count(), 2);  // typed texts are not added to the list

    auto* code = add(new DBMaskEdit(&source, "Remark", "999999;_"));
    EXPECT_EQ(code->text(), "");  // "第一" does not fit the mask
    code->setFocus();
    code->setCursorPosition(0);
    test::typeText(code, "0100");
    EXPECT_EQ(fieldText("Remark"), "0100");
    code->selectAll();
    QTest::keyClick(code, Qt::Key_Delete);
    EXPECT_TRUE(ds.field("Remark").isNull());
}

// FillDBComboFromTable over a data file holding the user's family members.
class FillDBComboTest : public test::DataFileTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DataFileTest::SetUp());
        test::createCatalogueTable("FamilyMember");
        Dataset members;
        ASSERT_TRUE(ui::LoadTable(members, "FamilyMember", {}));
        for (const auto& [user, name] : {std::pair{1, "王五"}, {2, "赵六"}, {1, "张三"}}) {
            members.append();
            members.field("UserNum").setAsInteger(user);
            members.field("MemberName").setAsString(QString::fromUtf8(name));
            members.post();
        }
        ASSERT_TRUE(ui::SaveTable(members, "FamilyMember"));
    }

    test::ScopedSeams seams;
};

TEST_F(FillDBComboTest, FillsTheListAndKeepsShowingTheFieldsText) {
    Dataset account;
    account.setFieldDefs({{"PersonName", FieldType::String, 20}});
    account.createDataSet();
    account.append();
    account.field("PersonName").setAsString(QStringLiteral("李四"));
    DataSource source;
    source.setDataSet(&account);

    DBComboBox box(&source, "PersonName");
    box.addItem(QStringLiteral("旧的"));
    FillDBComboFromTable(&box, "FamilyMember", QStringLiteral("UserNum=1"), "MemberName");
    QStringList items;
    for (int i = 0; i < box.count(); ++i) items << box.itemText(i);
    EXPECT_EQ(items, (QStringList{QStringLiteral("王五"), QStringLiteral("张三")}));
    EXPECT_EQ(box.currentText(), "李四");
    EXPECT_EQ(account.field("PersonName").asString(), "李四");

    // A table the data file does not hold leaves the list empty.
    FillDBComboFromTable(&box, "BankInfo", QStringLiteral("UserNum=1"), "BankName");
    EXPECT_EQ(box.count(), 0);
    EXPECT_EQ(box.currentText(), "李四");
    EXPECT_TRUE(seams.prompter.asked.empty());
}

}  // namespace
}  // namespace pelmora::ui
