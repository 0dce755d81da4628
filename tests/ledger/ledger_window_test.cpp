// The ledger window inside the real program: opened from the main window's menu, tool button and
// navigator, and driven through its commands offscreen.

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTreeView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>
#include <QToolButton>
#include <tuple>

#include "ledger/account_balance.h"
#include "ledger/ledger_dialogs.h"
#include "ledger/ledger_report.h"
#include "ledger/ledger_window.h"
#include "ledger/ledger_window_fixture.h"
#include "ledger/quorvex_edit_dialog.h"
#include "ledger/widgets/category_drop_down.h"
#include "shell/group_bar.h"
#include "storage/app_state.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"
#include "support/data_file_fixture.h"
#include "support/failing_files.h"
#include "support/report_lines.h"
#include "support/typing.h"
#include "ui/controls/date_edit.h"
#include "ui/controls/input_notes.h"
#include "ui/controls/number_edit.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_model.h"

namespace pelmora::ledger::test {
namespace {

// Runs inside the real program window, where the clock, prompter and file seams come from
// ProgramWindowTest.
class LedgerWindowTest : public ProgramWindowTest {
protected:
    TFm_Quorvex* openLedger() { return openLedgerWindow(main); }
    static QStringList shown(TFm_Quorvex* w, const char* field) { return shownColumn(w, field); }
    // Looks actions up by object name, so a renamed action fails here instead of silently doing
    // nothing.
    static void trigger(QWidget* w, const char* action) {
        auto* a = w->findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
    }
    // Adds an entry through the editor, opened by the action.
    void addThroughEditor(TFm_Quorvex* w, const char* action, const QString& money, const QDate& date = {}) {
        whenModal<TFm_QuorvexEdit>([=](TFm_QuorvexEdit* e) {
            if (date.isValid())
                pelmora::test::typeInto(e, "DE_Date", date.toString(QStringLiteral("yyyyMMdd")));
            pelmora::test::typeInto(e, "Edt_Money", money);
            pickFirstCategory(e);
            child(e, "BitBtn1")->click();
        });
        trigger(w, action);
    }
    // Picks the first category the editor offers through its drop-down tree.
    static void pickFirstCategory(TFm_QuorvexEdit* e) {
        // Opening the popup and pressing Return on its tree picks the tree's current item, which
        // is the first category.
        auto* box = child<CategoryDropDown>(e, "CB_HappenType");
        box->showPopup();
        QTest::keyClick(box->tree(), Qt::Key_Return);
    }
    // Writes straight into the ledger table behind the window, so an open window only shows the
    // row after RecalcRunningBalance. Returns the new RecordID.
    static int addRow(const QString& type, double money, const QDate& date, std::optional<int> recordType = {},
                      const QString& remark = {}) {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, kQuorvexTable, QString()));
        ds.setFiltered(false);
        ds.append();
        ds.field("UserNum").setAsInteger(1);
        ds.field("Type").setAsString(type);
        ds.field("Money").setAsCurrency(money);
        ds.field("RecordDate").setAsDate(date);
        ds.field("Remark").setAsString(remark);
        if (recordType) ds.field("RecordType").setAsInteger(*recordType);
        ds.post();
        EXPECT_TRUE(ui::SaveTable(ds, kQuorvexTable));
        return ds.field("RecordID").asInteger();
    }
};

// The clock puts today in March 2024, so the view covers 03-01 to 03-31. The menu, tool button and
// navigator reuse one window. After closing and reopening, there is still exactly one opening row,
// which has RecordType 2.
TEST_F(LedgerWindowTest, OpensOnceFromMenuToolButtonAndNavigatorWithTheOpeningRow) {
    TFm_Quorvex* w = openLedger();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("个人收支管理"));
    EXPECT_EQ(shown(w, "Source"), QStringList{QStringLiteral("开户")});
    EXPECT_EQ(shown(w, "Money"), QStringList{QStringLiteral("0")});
    EXPECT_EQ(child<ui::DateEdit>(w, "DE_Begin")->text(), QStringLiteral("2024-03-01"));
    EXPECT_EQ(child<ui::DateEdit>(w, "DE_End")->text(), QStringLiteral("2024-03-31"));
    main->findChild<QToolButton*>(QStringLiteral("TB_Quorvex"))->click();
    openLedger();
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1);
    EXPECT_FALSE(w->findChild<QToolButton*>(QStringLiteral("TB_BankImport"))->isVisible());
    // Closing it and opening again keeps the single opening row.
    w->parentWidget()->close();
    // Lets the close finish before the window is looked up again.
    QApplication::processEvents();
    openLedger();
    EXPECT_EQ(shown(Fm_Quorvex(), "RecordType"), QStringList{QStringLiteral("2")});
}

// The opening row sums all of user 1's accounts, the closed one included: 100 + 23.5 = 123.5. User
// 2's 1000 is left out, and the row is dated today.
TEST_F(LedgerWindowTest, AfterTheLedgerWasEmptiedTheFirstOpeningStartsFromTheAccountSums) {
    {
        // The year-end carry-over empties the ledger and carries the balances into the accounts.
        Dataset ledger;
        ASSERT_TRUE(ui::LoadTable(ledger, kQuorvexTable, QString()));
        while (!ledger.isEmpty()) {
            ledger.first();
            // Deletes from the front until nothing is left.
            ledger.del();
        }
        ASSERT_TRUE(ui::SaveTable(ledger, kQuorvexTable));
        Dataset accounts;
        ASSERT_TRUE(ui::LoadTable(accounts, kAccountTable, QString()));
        for (auto [user, money, closed] : {std::tuple{1, 100.0, 0}, std::tuple{1, 23.5, 1}, std::tuple{2, 1000.0, 0}}) {
            accounts.append();
            accounts.field("UserNum").setAsInteger(user);
            accounts.field("AccountAlias").setAsString(QStringLiteral("帐户%1").arg(money));
            accounts.field("Money").setAsCurrency(money);
            accounts.field("IsLogout").setAsInteger(closed);
            accounts.post();
        }
        ASSERT_TRUE(ui::SaveTable(accounts, kAccountTable));
    }
    TFm_Quorvex* w = openLedger();
    EXPECT_EQ(shown(w, "Source"), QStringList{kOpeningSource});
    EXPECT_EQ(shown(w, "RecordDate"), QStringList{QStringLiteral("2024-03-15")});
    EXPECT_EQ(shown(w, "Money"), QStringList{QStringLiteral("123.5")});
    EXPECT_EQ(shown(w, "RealBalance"), QStringList{QStringLiteral("123.5")});
}

// Balances run over all dates: -30.5 after the January payout, -70.5 after February, -70.5 at the
// opening row, then 29.5 after the income of 100. The month view shows only the last two. ShowAll
// widens the begin date to the earliest row and blanks the end date.
TEST_F(LedgerWindowTest, AddingRecomputesUpdatesMonthTotalsAndTheViewShowsTheMonthOnly) {
    addRow(kPayout, 40, QDate(2024, 2, 10));  // last month: outside the view
    TFm_Quorvex* w = openLedger();
    addThroughEditor(w, "N_AddIncome", QStringLiteral("100"));
    addThroughEditor(w, "N_PAddPayout", QStringLiteral("30.5"), QDate(2024, 1, 5));
    EXPECT_EQ(shown(w, "RealBalance"), (QStringList{QStringLiteral("-70.5"), QStringLiteral("29.5")}));
    EXPECT_EQ(shown(w, "Income"), (QStringList{QString(), QStringLiteral("100")}));
    auto* totals = main->findChild<QLabel*>(QStringLiteral("RzMarqueeStatus1"));
    EXPECT_TRUE(totals->text().contains(QStringLiteral("本月累计收入：100.00"))) << totals->text().toStdString();
    trigger(w, "N_ShowAll");
    EXPECT_EQ(shown(w, "RealBalance"),
              (QStringList{QStringLiteral("-30.5"), QStringLiteral("-70.5"), QStringLiteral("-70.5"), QStringLiteral("29.5")}));
    EXPECT_EQ(child<ui::DateEdit>(w, "DE_Begin")->text(), QStringLiteral("2024-01-05"));
    EXPECT_TRUE(child<ui::DateEdit>(w, "DE_End")->isBlank());
}

// An entry whose save fails as on a full disk or in a folder that may not be written: one error,
// the editor stays open with the amount typed, the ledger window and the file show what is
// stored; OK again once the fault is gone stores the entry once.
TEST_F(LedgerWindowTest, AFailedSaveKeepsTheEditorAndTheRetryStoresTheEntryOnce) {
    struct Case {
        const char* name;
        storage::FileFaults faults;
        const char* money;
    };
    const Case cases[] = {{"ENOSPC", pelmora::test::DiskFull(), "12.5"},
                          {"EACCES", pelmora::test::FolderReadOnly(), "7"}};
    TFm_Quorvex* w = openLedger();
    const auto tables = {"Quorvex", "AccountManage"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = pelmora::test::storedTables(tables);
        const QStringList shownBefore = shown(w, "Income");
        seams.prompter.asked.clear();
        whenModal<TFm_QuorvexEdit>([&](TFm_QuorvexEdit* e) {
            pelmora::test::typeInto(e, "Edt_Money", QString::fromLatin1(c.money));
            pickFirstCategory(e);
            {
                pelmora::test::FailingFiles failing(c.faults);
                child(e, "BitBtn1")->click();
            }
            EXPECT_TRUE(e->isVisible()) << "the editor stays open";
            EXPECT_EQ(child<ui::CalcEdit>(e, "Edt_Money")->text(), QString::fromLatin1(c.money));
            EXPECT_EQ(pelmora::test::storedTables(tables), before);
            EXPECT_EQ(shown(w, "Income"), shownBefore);
            ASSERT_EQ(seams.prompter.asked.size(), 1u);
            EXPECT_EQ(seams.prompter.asked[0].kind, platform::MessageKind::Error);
            child(e, "BitBtn1")->click();
            EXPECT_FALSE(e->isVisible());
        });
        trigger(w, "N_AddIncome");
        Dataset stored;
        // Money is compared with the typed text, so exactly one stored row shows that the retry
        // did not store the entry twice.
        ASSERT_TRUE(ui::LoadTable(stored, kQuorvexTable, QStringLiteral("Money=") + c.money));
        EXPECT_EQ(stored.recordCount(), 1);
        EXPECT_EQ(shown(w, "Income").count(QString::fromLatin1(c.money)), 1);
    }
}

// The two written rows sort before the opening row of 03-15, so the opening row is grid row 2. Row
// 0 has RecordType 3, which the edit command refuses as an adjustment.
TEST_F(LedgerWindowTest, DeletesSkipTheOpeningRowAndChangesRefuseAdjustmentsAndSelections) {
    TFm_Quorvex* w = openLedger();
    addRow(kPayout, 5, QDate(2024, 3, 2), 3);
    addRow(kIncome, 9, QDate(2024, 3, 3));
    // Needed so the window sees the rows written straight into the table.
    w->RecalcRunningBalance();
    ui::TdxDBGrid* grid = w->grid();
    ASSERT_EQ(grid->rowCount(), 3);

    // Only the opening row selected: nothing goes.
    grid->selectRows({2});
    seams.prompter.answers = {Answer::Yes};
    trigger(w, "N_PDelete");
    EXPECT_EQ(grid->rowCount(), 3);

    grid->selectRows({0});
    trigger(w, "N_PEdit");
    EXPECT_EQ(seams.prompter.texts().last(), QStringLiteral("对帐记录不能修改，您可删除后再重新调整余额！"));
    grid->selectRows({0, 1});
    trigger(w, "N_PEdit");
    EXPECT_EQ(seams.prompter.texts().last(), QStringLiteral("请选择单条记录进行修改!"));

    seams.prompter.answers = {Answer::Yes};
    // The selection of rows 0 and 1 is still in place, so after the confirmation only the opening
    // row is left.
    child<QToolButton>(w, "TB_Delete")->click();
    EXPECT_EQ(seams.prompter.texts().last(), QStringLiteral("您确定删除所选记录吗？"));
    EXPECT_EQ(shown(w, "RecordType"), QStringList{QStringLiteral("2")});
}

// On Sunday 2024-03-03, ThisWeek moves only the begin date, to Monday 02-26, and the end stays at
// the month's last day.
TEST_F(LedgerWindowTest, PresetsOnASundayAndTheAdjustmentDialog) {
    seams.clock.set(QDate(2024, 3, 3));  // a Sunday
    TFm_Quorvex* w = openLedger();
    trigger(w, "N_ThisWeek");
    EXPECT_EQ(child<ui::DateEdit>(w, "DE_Begin")->text(), QStringLiteral("2024-02-26"));
    EXPECT_EQ(w->entries().filter(),
              "RecordDate >= '2024-02-26' And RecordDate <= '2024-03-31' And  UserNum=1");

    addRow(kIncome, 50, QDate(2024, 3, 1));
    w->RecalcRunningBalance();
    // The book balance is the running balance of 50. A first OK with "-." is refused with one
    // message, and 50 is then accepted. The adjustment row holds the difference of 0 as a payout,
    // with today's date in its remark.
    whenModal<TFm_RegulateBalance>([](TFm_RegulateBalance* d) {
        EXPECT_EQ(child<QLineEdit>(d, "Edt_BookBalance")->text(), QStringLiteral("50.00"));
        // The box takes only digits, a sign and a point: what it lets through may still be no number.
        pelmora::test::typeInto(d, "Edt_Actual", QStringLiteral("-."));
        child(d, "BitBtn1")->click();
        pelmora::test::typeInto(d, "Edt_Actual", QStringLiteral("50"));
        child(d, "BitBtn1")->click();
    });
    trigger(w, "N_Regulate");
    EXPECT_EQ(seams.prompter.texts(), QStringList{QStringLiteral("实际余额输入有误！")});
    Dataset& ds = w->entries();
    ASSERT_TRUE(ds.locate("Source", kAdjustSource));
    EXPECT_EQ(ds.field("Remark").asString(), QStringLiteral("2024-03-03调整余额"));
    EXPECT_EQ(ds.field("Type").asString(), kPayout);
    EXPECT_EQ(ds.field("Money").asFloat(), 0);
}

// Both remarks share the bytes of 饭 in GBK, so the search must match by character to return only
// 吃饭.
TEST_F(LedgerWindowTest, MarksColourTheRowAndSearchFiltersTheView) {
    addRow(kPayout, 5, QDate(2024, 3, 2), {}, QStringLiteral("吃饭"));
    addRow(kPayout, 5, QDate(2024, 3, 3), {}, QStringLiteral("贰肮"));
    TFm_Quorvex* w = openLedger();
    ui::TdxDBGrid* grid = w->grid();
    grid->selectRows({0});
    auto* colours = w->findChild<QMenu*>(QStringLiteral("N_Mark"));
    // Opening and hiding the submenu is what marks the selected row.
    auto openColours = [&] {
        colours->popup(grid->mapToGlobal(QPoint(10, 10)));
        ASSERT_TRUE(colours->isVisible());
        colours->hide();
    };
    openColours();                // opening the submenu marks the row
    trigger(w, "N_Colour6");      // 红色
    Dataset& ds = w->entries();
    ds.first();
    EXPECT_EQ(ds.field("Flag").asInteger(), 1);
    EXPECT_EQ(ds.field("RecordColor").asString(), QStringLiteral("clRed"));
    const QModelIndex cell = grid->model()->index(0, 2);
    // Cell column 2 is painted with the row's colour.
    EXPECT_EQ(grid->model()->data(cell, Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::red));
    // Opened again, the submenu ticks the row's colour and no other.
    openColours();
    QStringList ticked;
    for (QAction* a : colours->actions())
        if (a->isChecked()) ticked << a->objectName();
    EXPECT_EQ(ticked, QStringList{QStringLiteral("N_Colour6")});
    trigger(w, "N_Unmark");
    ds.first();
    EXPECT_EQ(ds.field("Flag").asInteger(), 0);

    // The handler is registered before the tool button opens the modal search dialog. Refused keys
    // leave a note beside the edit and raise no box, and the box takes at most nine characters.
    whenModal<TFm_FinanceSearch>([this](TFm_FinanceSearch* d) {
        // A key that no amount takes is refused beside the edit, not dropped without a word.
        const size_t boxes = seams.prompter.asked.size();
        const struct {
            QString typed, shown, note;
        } keys[] = {
            {QStringLiteral("1e5"), QStringLiteral("15"), QStringLiteral("“1e”不是有效的数值。")},
            {QStringLiteral("1234567890"), QStringLiteral("123456789"),
             QStringLiteral("此处最多可输入9个字符。")},
        };
        for (const auto& k : keys) {
            pelmora::test::typeInto(d, "Edt_MoreThan", k.typed);
            EXPECT_EQ(child<QLineEdit>(d, "Edt_MoreThan")->text(), k.shown);
            EXPECT_EQ(ui::InputNoteOf(child<QLineEdit>(d, "Edt_MoreThan")), k.note);
        }
        EXPECT_EQ(seams.prompter.asked.size(), boxes) << "no box for a key";
        // An amount the filter cannot take is refused, and the dialog stays for the user to mend.
        pelmora::test::typeInto(d, "Edt_MoreThan", QStringLiteral("-."));
        child(d, "BitBtn1")->click();
        EXPECT_EQ(seams.prompter.texts().last(), QStringLiteral("金额输入有误！"));
        EXPECT_TRUE(d->isVisible());
        pelmora::test::typeInto(d, "Edt_MoreThan", QStringLiteral("0"));
        pelmora::test::typeInto(d, "Edt_Remark", QStringLiteral("饭"));
        // With the amount bound mended to 0, the remark 饭 alone decides which row is kept.
        child(d, "BitBtn1")->click();
    });
    child<QToolButton>(w, "TB_Search")->click();
    EXPECT_EQ(shown(w, "Remark"), QStringList{QStringLiteral("吃饭")});
}

// The list takes the window's rows, so the February entry is out. Rows are numbered in date order,
// with the opening row last on 03-15. The difference is 1234.50 - 34.25 = 1200.25.
TEST_F(LedgerWindowTest, ThePrintedListHoldsTheViewsRowsInItsOrderAndTheirTotals) {
    auto entry = [](const QString& type, double money, const QDate& date, const QString& remark) {
        LedgerEntry e;
        e.type = type;
        e.money = money;
        e.date = date;
        e.remark = remark;
        e.source = type == kIncome ? QStringLiteral("工资") : QStringLiteral("餐饮");
        return e;
    };
    ASSERT_EQ(AddLedgerEntries(1, {entry(kPayout, 34.25, QDate(2024, 3, 5), QStringLiteral("午饭")),
                                   entry(kIncome, 1234.5, QDate(2024, 3, 2), QStringLiteral("三月")),
                                   entry(kPayout, 8, QDate(2024, 2, 20), QStringLiteral("上月"))})
                  .size(),
              3u);
    TFm_Quorvex* w = openLedger();
    const QStringList lines =
        pelmora::test::PrintedLines(LedgerReport(w->entries(), QStringLiteral("张三")));
    // The opening row counts in no total: it carries no stored copies.
    EXPECT_EQ(lines.mid(1), (QStringList{QStringLiteral("1|2024-03-02|收入|三月|1234.50|工资"),
                                         QStringLiteral("2|2024-03-05|支出|午饭|34.25|餐饮"),
                                         QStringLiteral("3|2024-03-15|收入|开户时初始结余额|0.00|开户"),
                                         QStringLiteral("收入总计：|￥1,234.50|支出总计：|￥34.25|差额总计：|￥1,200.25")}));
}

// Visible2 and FieldName2 show CustomField2 under its own caption, and with Type2 of 2 its footer
// sums. Money stays hidden and cannot be shown by the user.
TEST_F(LedgerWindowTest, CustomFieldColumnsFollowCustomSetAndTheLayoutIsKept) {
    {
        Dataset set;
        ASSERT_TRUE(ui::LoadTable(set, kCustomSetTable, QString()));
        set.append();
        set.field("UserNum").setAsInteger(1);
        set.field("Visible2").setAsInteger(1);
        set.field("FieldName2").setAsString(QStringLiteral("发票号"));
        set.field("Type2").setAsInteger(2);
        set.post();
        ASSERT_TRUE(ui::SaveTable(set, kCustomSetTable));
    }
    TFm_Quorvex* w = openLedger();
    ui::TdxDBGrid* grid = w->grid();
    ui::GridColumn* second = grid->columnByField(QStringLiteral("CustomField2"));
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(second->caption(), QStringLiteral("发票号"));
    EXPECT_EQ(second->footer().kind, ui::SummaryKind::Sum);
    for (const char* hidden : {"CustomField1", "CustomField3", "RecordID", "Money", "Flag"})
        EXPECT_FALSE(grid->columnByField(QString::fromLatin1(hidden))->isVisible()) << hidden;
    EXPECT_FALSE(grid->columnByField(QStringLiteral("Money"))->isCustomizable());
    EXPECT_EQ(grid->columnByField(QStringLiteral("Source"))->footer().text, QStringLiteral("合计："));

    // F5 opens the editor for an income entry.
    bool opened = false;
    whenModal<TFm_QuorvexEdit>([&](TFm_QuorvexEdit* e) {
        opened = child<QComboBox>(e, "CB_Type")->currentText() == kIncome;
        e->reject();
    });
    // The main window must be active and the grid focused, or F5 would not reach the grid's view.
    QApplication::setActiveWindow(main);
    grid->setFocus();
    QTest::keyClick(grid->view(), Qt::Key_F5);
    EXPECT_TRUE(opened);

    w->parentWidget()->close();
    // Deleting the closed window runs here, so the window lookup returns null afterwards, and
    // closing has written the layout file under SysCfgPath.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Fm_Quorvex(), nullptr);
    EXPECT_TRUE(QFile::exists(appState().SysCfgPath + QStringLiteral("QuorvexCfg.Ini")));
}

}  // namespace
}  // namespace pelmora::ledger::test
