// The entry editor inside the real program, opened from the ledger window and driven offscreen
// as a user would: defaults, the balance question, accounts, categories, 保存并添加, custom
// fields and typing a whole entry with the keyboard alone.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>

#include "ledger/account_balance.h"
#include "ledger/category_tree.h"
#include "ledger/custom_field_dialog.h"
#include "ledger/entry_editing.h"
#include "ledger/ledger_window.h"
#include "ledger/ledger_window_fixture.h"
#include "ledger/quorvex_edit_dialog.h"
#include "ledger/widgets/category_drop_down.h"
#include "platform/registry.h"
#include "storage/settings.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"
#include "support/table_rows.h"
#include "support/typing.h"
#include "ui/controls/date_edit.h"
#include "ui/controls/input_notes.h"
#include "ui/controls/number_edit.h"
#include "ui/grid/db_grid.h"

namespace pelmora::ledger::test {
namespace {

// Runs the program's main window through ProgramWindowTest and opens the entry editor from the
// ledger window's actions, as a user would. Every row it adds belongs to kUser.
class QuorvexEditTest : public ProgramWindowTest {
protected:
    // Matches the UserNum=1 filter that entryIds uses.
    static constexpr int kUser = 1;

    void SetUp() override {
        ProgramWindowTest::SetUp();
        // A payout category with a child, first in the tree.
        const int parent = addCategory(QStringLiteral("日常开支"), 0, -2);
        addCategory(QStringLiteral("早餐"), parent, -1);
    }
    // Every category made here is a payout category of kUser; returns the new row's id.
    static int addCategory(const QString& name, int parent, int order) {
        return pelmora::test::appendRow("HappenType", [&](Dataset& ds) {
            ds.field("TypeName").setAsString(name);
            ds.field("Type").setAsString(kPayout);
            ds.field("ParentNodeID").setAsInteger(parent);
            ds.field("UserNum").setAsInteger(kUser);
            ds.field("OrderNum").setAsInteger(order);
        });
    }

    // Opens the ledger window from the main window.
    TFm_Quorvex* openLedger() { return openLedgerWindow(main); }
    // Opens the editor through the ledger window's action and runs `act` in it.
    void inEditor(TFm_Quorvex* w, const char* action, std::function<void(TFm_QuorvexEdit*)> act) {
        // Set by the modal handler, so an action that opens no editor fails with the action's
        // name.
        bool ran = false;
        whenModal<TFm_QuorvexEdit>([&](TFm_QuorvexEdit* e) {
            ran = true;
            act(e);
            // A handler that left the editor open is closed with reject, so the modal loop ends
            // and the action returns.
            if (e->isVisible()) e->reject();
        });
        // The handler is armed before the trigger, since the action waits for the modal editor to
        // close.
        w->findChild<QAction*>(QString::fromLatin1(action))->trigger();
        EXPECT_TRUE(ran) << action;
    }
    // IsReCalcBalance starts at 0 so a test can see that a save set it to 1; closed sets IsLogout
    // to 1.
    static int addAccount(const QString& alias, double opening, bool closed = false) {
        return pelmora::test::appendRow(kAccountTable, [&](Dataset& ds) {
            ds.field("AccountAlias").setAsString(alias);
            ds.field("Money").setAsCurrency(opening);
            ds.field("UserNum").setAsInteger(kUser);
            ds.field("IsReCalcBalance").setAsInteger(0);
            if (closed) ds.field("IsLogout").setAsInteger(1);
        });
    }
    // A family member of kUser; returns its id.
    static int addMember(const QString& name) { return pelmora::test::addFamilyMember(name, kUser); }
    // A field of a stored row, read as the caller wants it.
    template <class F>
    static auto stored(const std::string& table, int id, const char* field, F read) {
        // Reads the stored table on each call, so it sees what was saved rather than the ledger
        // view; a missing id records a failure naming it.
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, table, QString()));
        EXPECT_TRUE(ds.locate("RecordID", engine::Value(id))) << id;
        return read(ds.field(field));
    }
    static QString textOf(const std::string& t, int id, const char* f) {
        // This reader and the two below take the field as text, as a number and as a date.
        return stored(t, id, f, [](engine::Field x) { return x.asString(); });
    }
    static double numberOf(const std::string& t, int id, const char* f) {
        return stored(t, id, f, [](engine::Field x) { return x.asFloat(); });
    }
    static QDate dateOf(const std::string& t, int id, const char* f) {
        return stored(t, id, f, [](engine::Field x) { return x.asDate(); });
    }
    // The user's ordinary entries in RecordID order.
    static std::vector<int> entryIds() {
        Dataset ds;
        // Only kUser's rows, leaving out those with RecordType 2.
        EXPECT_TRUE(ui::LoadTable(ds, kQuorvexTable, QStringLiteral("UserNum=1 And RecordType<>2")));
        ds.setIndexFieldNames("RecordID");
        std::vector<int> ids;
        for (ds.first(); !ds.eof(); ds.next()) ids.push_back(ds.field("RecordID").asInteger());
        return ids;
    }
    // The user's first payout category with children and its first child.
    static std::pair<const CategoryNode*, const CategoryNode*> parentAndLeaf(const std::vector<CategoryNode>& roots) {
        // Looks only under the first root and returns the first top-level category that has
        // children, together with its first child; both are null when none has a child.
        for (const CategoryNode& top : roots.front().children)
            if (!top.children.empty()) return {&top, &top.children.front()};
        return {nullptr, nullptr};
    }
    // The user's payout categories, loaded once per test.
    const std::vector<CategoryNode>& payoutTree() {
        // Loaded on the first call and kept in tree_ for the rest of the test, so the pointers
        // from parentAndLeaf stay valid while tree_ is left unchanged.
        if (tree_.empty()) {
            CategoryTreeOptions o;
            o.roots = {kPayout};
            tree_ = LoadCategoryTree(kUser, o);
        }
        return tree_;
    }
    std::vector<CategoryNode> tree_;
    // Picks the category with that text in the drop-down tree, as a user clicks it.
    static void pick(TFm_QuorvexEdit* e, const QString& text) {
        auto* box = child<CategoryDropDown>(e, "CB_HappenType");
        box->showPopup();
        // Searches the popup's tree at every depth for an item with exactly that text; a miss ends
        // the helper with a fatal failure.
        const QList<QTreeWidgetItem*> items = box->tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(items.isEmpty()) << text.toStdString();
        box->tree()->setCurrentItem(items.front());
        // Return on the tree commits its current item as the chosen category.
        QTest::keyClick(box->tree(), Qt::Key_Return);
    }
    static void type(TFm_QuorvexEdit* e, const QString& money) {
        ASSERT_NO_FATAL_FAILURE(pelmora::test::typeInto(e, "Edt_Money", money));
    }
    // BitBtn1 is the editor's OK button.
    static void ok(TFm_QuorvexEdit* e) { child(e, "BitBtn1")->click(); }
};

TEST_F(QuorvexEditTest, ANewEntryTakesTheDefaultsAndKeepsTheDefaultCategoryWithItsId) {
    const auto [parent, leaf] = parentAndLeaf(payoutTree());
    ASSERT_NE(leaf, nullptr);
    const int account = addAccount(QStringLiteral("工资卡"), 300);
    const int member = addMember(QStringLiteral("老王"));
    // The defaults are user settings: the account and the member by id, and the payout category by
    // its text.
    storage::WriteUserSetting(QStringLiteral("DefaultAccount"), QString::number(account));
    storage::WriteUserSetting(QStringLiteral("DefaultMember"), QString::number(member));
    storage::WriteUserSetting(QStringLiteral("DefaultPayOutType"), leaf->text);
    TFm_Quorvex* w = openLedger();
    inEditor(w, "N_PAddPayout", [&](TFm_QuorvexEdit* e) {
        EXPECT_EQ(e->windowTitle(), QStringLiteral("信息编辑"));
        EXPECT_EQ(child<CategoryDropDown>(e, "CB_HappenType")->categoryText(), leaf->text);
        EXPECT_EQ(child<QComboBox>(e, "CB_Account")->currentText(), QStringLiteral("工资卡"));
        EXPECT_EQ(child<QComboBox>(e, "CB_Member")->currentText(), QStringLiteral("老王"));
        // The balance panel shows the default account's opening amount of 300 with two decimals.
        EXPECT_EQ(child<QLabel>(e, "Pnl_Balance")->text(), QStringLiteral("本帐户余额:300.00"));
        type(e, QStringLiteral("12.5"));
        ok(e);
    });
    ASSERT_EQ(entryIds().size(), 1u);
    const int id = entryIds().front();
    EXPECT_EQ(textOf(kQuorvexTable, id, "Source"), leaf->text);
    // The category is chosen by its text, yet the entry also stores the leaf's id in
    // HappenTypeNum.
    EXPECT_EQ(numberOf(kQuorvexTable, id, "HappenTypeNum"), leaf->id);
    EXPECT_EQ(textOf(kQuorvexTable, id, "AccountName"), QStringLiteral("工资卡"));
    EXPECT_EQ(textOf(kQuorvexTable, id, "FamilyMemberName"), QStringLiteral("老王"));
    EXPECT_EQ(numberOf(kQuorvexTable, id, "PayOut"), 12.5);
    // Saving a payout marks its account for balance recalculation.
    EXPECT_EQ(numberOf(kAccountTable, account, "IsReCalcBalance"), 1);
}

TEST_F(QuorvexEditTest, TheDefaultButtonsStoreAndClearTheDefaultsAndTheRegistryAccountIsAFallback) {
    const auto [parent, leaf] = parentAndLeaf(payoutTree());
    const int a = addAccount(QStringLiteral("A"), 0);
    const int b = addAccount(QStringLiteral("B"), 50);
    const int member = addMember(QStringLiteral("老王"));
    // Only the registry holds a default here, and both ReadDefaultAccount and ReadUserSetting
    // return it.
    platform::WriteRegSetting(QStringLiteral("DefaultAccount"), QString::number(a));
    EXPECT_EQ(ReadDefaultAccount(), QString::number(a));
    EXPECT_EQ(storage::ReadUserSetting(QStringLiteral("DefaultAccount")), QString::number(a));
    TFm_Quorvex* w = openLedger();
    inEditor(w, "N_PAddPayout", [&](TFm_QuorvexEdit* e) {
        auto* accounts = child<QComboBox>(e, "CB_Account");
        EXPECT_EQ(accounts->currentText(), QStringLiteral("A"));
        ASSERT_NO_FATAL_FAILURE(pelmora::test::chooseByKeys(accounts, QStringLiteral("B")));
        // Choosing B shows its opening 50 in the balance panel.
        EXPECT_EQ(child<QLabel>(e, "Pnl_Balance")->text(), QStringLiteral("本帐户余额:50.00"));
        // Each of the three default buttons stores the current choice and shows kDefaultSet.
        child(e, "Btn_DefaultAccount")->click();
        pick(e, leaf->text);
        child(e, "Btn_DefaultCategory")->click();
        auto* members = child<QComboBox>(e, "CB_Member");
        ASSERT_NO_FATAL_FAILURE(pelmora::test::chooseByKeys(members, members->findData(member)));
        child(e, "Btn_DefaultMember")->click();
        EXPECT_EQ(seams.prompter.texts(), (QStringList{kDefaultSet, kDefaultSet, kDefaultSet}));
        // Shift+Del empties the account choice.
        QTest::keyClick(accounts, Qt::Key_Delete, Qt::ShiftModifier);
        // Clearing the choice does not touch the stored default, which is still B after the editor
        // closes.
        EXPECT_EQ(accounts->currentIndex(), -1);
    });
    EXPECT_EQ(storage::ReadUserSetting(QStringLiteral("DefaultAccount")), QString::number(b));
    EXPECT_EQ(storage::ReadUserSetting(QStringLiteral("DefaultPayOutType")), leaf->text);
    EXPECT_EQ(storage::ReadUserSetting(QStringLiteral("DefaultMember")), QString::number(member));
    seams.prompter.asked.clear();
    inEditor(w, "N_PAddPayout", [&](TFm_QuorvexEdit* e) {
        // The next editor opens on B, now stored as the user's setting.
        EXPECT_EQ(child<QComboBox>(e, "CB_Account")->currentText(), QStringLiteral("B"));
        // The two clear actions remove the stored account and member defaults, with one
        // kDefaultCleared each.
        e->findChild<QAction*>(QStringLiteral("N_ClearDefaultAccount"))->trigger();
        e->findChild<QAction*>(QStringLiteral("N_ClearDefaultMember"))->trigger();
    });
    EXPECT_EQ(seams.prompter.texts(), (QStringList{kDefaultCleared, kDefaultCleared}));
    EXPECT_EQ(storage::ReadUserSetting(QStringLiteral("DefaultMember")), QString());
    // An empty user setting falls back to the registry value again.
    EXPECT_EQ(ReadDefaultAccount(), QString::number(a));
}

TEST_F(QuorvexEditTest, AnOverdrawingPayoutIsAskedAboutOnceNeverAnEqualOneAnIncomeOrAChange) {
    const auto [parent, leaf] = parentAndLeaf(payoutTree());
    const int account = addAccount(QStringLiteral("A"), 100);
    storage::WriteUserSetting(QStringLiteral("DefaultAccount"), QString::number(account));
    TFm_Quorvex* w = openLedger();
    // Each queued answer is pushed just before one OK click, so each click can use one answer;
    // with no answers, OK is clicked once.
    auto payout = [&](const QString& money, std::vector<Answer> answers) {
        seams.prompter.asked.clear();
        inEditor(w, "N_PAddPayout", [&](TFm_QuorvexEdit* e) {
            pick(e, leaf->text);
            type(e, money);
            for (Answer a : answers) {
                seams.prompter.answers.push_back(a);
                ok(e);
            }
            if (answers.empty()) ok(e);
        });
        return seams.prompter.texts();
    };
    EXPECT_EQ(payout(QStringLiteral("100"), {}), QStringList());  // equal to the balance of 100
    // The payout equal to the balance was saved without a question.
    EXPECT_EQ(entryIds().size(), 1u);
    // Balance now 0: No keeps the dialog and the entry unsaved; asked again once per 确定.
    EXPECT_EQ(payout(QStringLiteral("0.01"), {Answer::No, Answer::Yes}), (QStringList{kOverBalance, kOverBalance}));
    // No kept the entry unsaved and Yes saved it, so there is one entry more.
    EXPECT_EQ(entryIds().size(), 2u);
    seams.prompter.asked.clear();
    inEditor(w, "N_PAddIncome", [&](TFm_QuorvexEdit* e) {
        child<CategoryDropDown>(e, "CB_HappenType")->showPopup();
        // Return on the freshly opened tree takes its current item. An income of 5000 brings no
        // question.
        QTest::keyClick(child<CategoryDropDown>(e, "CB_HappenType")->tree(), Qt::Key_Return);
        type(e, QStringLiteral("5000"));
        ok(e);
    });
    EXPECT_EQ(seams.prompter.texts(), QStringList());
    EXPECT_EQ(entryIds().size(), 3u);
    // A change is never asked about.
    w->entries().locate("RecordID", engine::Value(entryIds().front()));
    inEditor(w, "N_PEdit", [&](TFm_QuorvexEdit* e) {
        // The balance panel is hidden while an entry is being changed.
        EXPECT_FALSE(child<QLabel>(e, "Pnl_Balance")->isVisible());
        type(e, QStringLiteral("99999"));
        ok(e);
    });
    EXPECT_EQ(seams.prompter.texts(), QStringList());
    EXPECT_EQ(numberOf(kQuorvexTable, entryIds().front(), "Money"), 99999);
    // The change is saved with the balances it changes, and the ledger shows them.
    EXPECT_EQ(numberOf(kQuorvexTable, entryIds().front(), "RealBalance"), -99999);
    // The ledger view's row is checked too, so the window must show the new balance after the
    // change.
    ASSERT_TRUE(w->entries().locate("RecordID", engine::Value(entryIds().front())));
    EXPECT_EQ(w->entries().field("RealBalance").asFloat(), -99999);
}

TEST_F(QuorvexEditTest, ChangingTheAccountMarksBothAndAClosedAccountIsKeptWithItsStoredName) {
    const auto [parent, leaf] = parentAndLeaf(payoutTree());
    const int a = addAccount(QStringLiteral("A"), 0);
    const int b = addAccount(QStringLiteral("B"), 0);
    const int closed = addAccount(QStringLiteral("旧卡"), 0, true);
    LedgerEntry entry;
    entry.date = QDate(2024, 3, 1);
    entry.type = kPayout;
    entry.money = 10;
    entry.source = leaf->text;
    entry.happenTypeNum = leaf->id;
    entry.account = a;
    // Two payouts of 10 on A. The second is then moved to the closed account, whose name is stored
    // with it.
    const std::vector<int> ids = AddLedgerEntries(kUser, {entry, entry});
    ASSERT_EQ(ids.size(), 2u);
    entry.account = closed;
    ASSERT_TRUE(ChangeLedgerEntry(kUser, ids[1], entry));
    ASSERT_EQ(textOf(kQuorvexTable, ids[1], "AccountName"), QStringLiteral("旧卡"));
    // The closed account leaves the user's accounts; his old entry still names it.
    {
        Dataset ds;
        ASSERT_TRUE(ui::LoadTable(ds, kAccountTable, QString()));
        ASSERT_TRUE(ds.locate("RecordID", engine::Value(closed)));
        // After this the entry ids[1] holds an account id that no account row has.
        ds.del();
        ASSERT_TRUE(ui::SaveTable(ds, kAccountTable));
    }
    for (int id : {a, b})
        pelmora::test::editRow(kAccountTable, id, [](Dataset& ds) { ds.field("IsReCalcBalance").setAsInteger(0); });

    TFm_Quorvex* w = openLedger();
    w->showAllRecords();
    ASSERT_TRUE(w->entries().locate("RecordID", engine::Value(ids[0])));
    inEditor(w, "N_PEdit", [&](TFm_QuorvexEdit* e) {
        auto* accounts = child<QComboBox>(e, "CB_Account");
        ASSERT_NO_FATAL_FAILURE(pelmora::test::chooseByKeys(accounts, QStringLiteral("B")));
        ok(e);
    });
    EXPECT_EQ(textOf(kQuorvexTable, ids[0], "Account"), QString::number(b));
    EXPECT_EQ(textOf(kQuorvexTable, ids[0], "AccountName"), QStringLiteral("B"));
    // Moving an entry between accounts marks both the old and the new account.
    EXPECT_EQ(numberOf(kAccountTable, a, "IsReCalcBalance"), 1);
    EXPECT_EQ(numberOf(kAccountTable, b, "IsReCalcBalance"), 1);

    ASSERT_TRUE(w->entries().locate("RecordID", engine::Value(ids[1])));
    inEditor(w, "N_PEdit", [&](TFm_QuorvexEdit* e) {
        // The deleted account is not in the list, so nothing is selected. A save that leaves the
        // account alone keeps its stored id and name.
        EXPECT_EQ(child<QComboBox>(e, "CB_Account")->currentIndex(), -1);
        child<QPlainTextEdit>(e, "Memo_Remark")->setPlainText(QStringLiteral("改了说明"));
        ok(e);
    });
    EXPECT_EQ(textOf(kQuorvexTable, ids[1], "Remark"), QStringLiteral("改了说明"));
    EXPECT_EQ(textOf(kQuorvexTable, ids[1], "Account"), QString::number(closed));
    EXPECT_EQ(textOf(kQuorvexTable, ids[1], "AccountName"), QStringLiteral("旧卡"));

    // An imported entry whose account and member names link none of the user's keeps them
    // through a change that leaves them alone.
    entry.account = 0;
    entry.unlinkedAccountName = QStringLiteral("招商银行");
    entry.unlinkedMemberName = QStringLiteral("外婆");
    const std::vector<int> imported = AddLedgerEntries(kUser, {entry});
    ASSERT_EQ(imported.size(), 1u);
    // Brings the entry added outside the window into the ledger view, so it can be located.
    ReloadLedgerView();
    ASSERT_TRUE(w->entries().locate("RecordID", engine::Value(imported[0])));
    inEditor(w, "N_PEdit", [&](TFm_QuorvexEdit* e) {
        child<QPlainTextEdit>(e, "Memo_Remark")->setPlainText(QStringLiteral("导入的"));
        ok(e);
    });
    EXPECT_EQ(textOf(kQuorvexTable, imported[0], "Remark"), QStringLiteral("导入的"));
    EXPECT_EQ(textOf(kQuorvexTable, imported[0], "AccountName"), QStringLiteral("招商银行"));
    EXPECT_EQ(textOf(kQuorvexTable, imported[0], "FamilyMemberName"), QStringLiteral("外婆"));
}

TEST_F(QuorvexEditTest, ATopLevelCategoryIsAcceptedWithAdviceAndSaveAndAddStartsTheNextEntry) {
    const auto [parent, leaf] = parentAndLeaf(payoutTree());
    TFm_Quorvex* w = openLedger();
    // The program's clock gives the date the editor fills in, so the expected dates match it.
    const QDate today = platform::clock().today();
    inEditor(w, "N_PAddPayout", [&](TFm_QuorvexEdit* e) {
        // The date is typed as eight digits without separators, three days back.
        ASSERT_NO_FATAL_FAILURE(pelmora::test::typeInto(
            e, "DE_Date", today.addDays(-3).toString(QStringLiteral("yyyyMMdd"))));
        pick(e, parent->text);
        // The top-level parent gets one kPreferLeafCategory advice but stays chosen.
        EXPECT_EQ(seams.prompter.texts(), QStringList{kPreferLeafCategory});
        for (const char* money : {"1", "2", "3"}) {
            type(e, QString::fromLatin1(money));
            // BitBtn3 saves and starts the next entry in the same dialog.
            child(e, "BitBtn3")->click();
            // The next entry: the same direction and category, today, no amount.
            EXPECT_EQ(child<CategoryDropDown>(e, "CB_HappenType")->categoryText(), parent->text);
            EXPECT_EQ(child<QComboBox>(e, "CB_Type")->currentText(), kPayout);
            EXPECT_EQ(child<ui::DateEdit>(e, "DE_Date")->date(), today);
            EXPECT_TRUE(child<ui::CalcEdit>(e, "Edt_Money")->text().isEmpty());
        }
        type(e, QStringLiteral("4"));
        // BitBtn2 cancels, so the fourth amount is never saved and three entries remain.
        child(e, "BitBtn2")->click();
    });
    const std::vector<int> ids = entryIds();
    ASSERT_EQ(ids.size(), 3u);
    // Only the first entry has the typed date; each entry after save-and-add takes today.
    EXPECT_EQ(dateOf(kQuorvexTable, ids[0], "RecordDate"), today.addDays(-3));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(numberOf(kQuorvexTable, ids[size_t(i)], "Money"), i + 1);
        EXPECT_EQ(numberOf(kQuorvexTable, ids[size_t(i)], "HappenTypeNum"), parent->id);
    }
    EXPECT_EQ(dateOf(kQuorvexTable, ids[1], "RecordDate"), today);
}

TEST_F(QuorvexEditTest, AnEntryWithoutDirectionTakesTheDirectionOfTheCategoryPicked) {
    // A top-level income category, found although the entry has no direction of its own.
    const int salary = pelmora::test::appendRow("HappenType", [&](Dataset& ds) {
        ds.field("TypeName").setAsString(QStringLiteral("彩票中奖"));
        ds.field("Type").setAsString(kIncome);
        ds.field("ParentNodeID").setAsInteger(0);
        ds.field("UserNum").setAsInteger(kUser);
        ds.field("OrderNum").setAsInteger(1);
    });
    // No type is set, so the entry starts without a direction.
    LedgerEntry entry;
    entry.date = QDate(2024, 3, 1);
    entry.money = 80;
    entry.source = QStringLiteral("其它");
    const std::vector<int> ids = AddLedgerEntries(kUser, {entry});
    ASSERT_EQ(ids.size(), 1u);
    TFm_Quorvex* w = openLedger();
    w->showAllRecords();
    ASSERT_TRUE(w->entries().locate("RecordID", engine::Value(ids[0])));
    inEditor(w, "N_PEdit", [&](TFm_QuorvexEdit* e) {
        // Without a direction the tree offers the categories of both.
        pick(e, QStringLiteral("彩票中奖"));
        EXPECT_EQ(child<QComboBox>(e, "CB_Type")->currentText(), kIncome);
        ok(e);
    });
    // Picking an income category sets the direction, so the 80 is stored as Income and in
    // banlance.
    EXPECT_EQ(textOf(kQuorvexTable, ids[0], "Type"), kIncome);
    EXPECT_EQ(numberOf(kQuorvexTable, ids[0], "HappenTypeNum"), salary);
    EXPECT_EQ(numberOf(kQuorvexTable, ids[0], "Income"), 80);
    EXPECT_EQ(numberOf(kQuorvexTable, ids[0], "banlance"), 80);
}

TEST_F(QuorvexEditTest, CustomFieldsFollowTheSettingsWindowInTheEditorAndTheLedgerAtOnce) {
    TFm_Quorvex* w = openLedger();
    const auto [parent, leaf] = parentAndLeaf(payoutTree());
    // No CustomSet row: no button, no custom values.
    inEditor(w, "N_PAddPayout", [&](TFm_QuorvexEdit* e) {
        EXPECT_FALSE(child(e, "Btn_Custom")->isVisible());
        EXPECT_FALSE(child<QWidget>(e, "Pnl_Custom")->isVisible());
        EXPECT_FALSE(child<QLineEdit>(e, "Edt_Custom1")->isEnabled());
    });
    // The settings from the main menu: two fields shown, the second a number.
    whenModal<TFm_CustomField>([](TFm_CustomField* d) {
        ASSERT_NO_FATAL_FAILURE(pelmora::test::typeInto(d, "Edt_FieldName1", QStringLiteral("地点")));
        ASSERT_NO_FATAL_FAILURE(pelmora::test::tickBox(child(d, "CB_Visible1"), true));
        ASSERT_NO_FATAL_FAILURE(pelmora::test::typeInto(d, "Edt_FieldName2", QStringLiteral("数量")));
        ASSERT_NO_FATAL_FAILURE(pelmora::test::tickBox(child(d, "CB_Visible2"), true));
        // Index 1 makes the second field a number, and that gives its grid column a Sum footer.
        ASSERT_NO_FATAL_FAILURE(pelmora::test::chooseByKeys(child<QComboBox>(d, "CB_Type2"), 1));
        child(d, "BitBtn1")->click();
    });
    main->findChild<QAction*>(QStringLiteral("N_CustomField"))->trigger();
    // The open ledger grid follows the settings at once, without the window being reopened.
    ui::TdxDBGrid* grid = w->grid();
    ui::GridColumn* place = grid->columnByField(QStringLiteral("CustomField1"));
    ui::GridColumn* count = grid->columnByField(QStringLiteral("CustomField2"));
    EXPECT_TRUE(place->isVisible());
    EXPECT_EQ(place->caption(), QStringLiteral("地点"));
    // A text column gets no footer summary.
    EXPECT_EQ(place->footer().kind, ui::SummaryKind::None);
    EXPECT_EQ(count->caption(), QStringLiteral("数量"));
    EXPECT_EQ(count->footer().kind, ui::SummaryKind::Sum);

    // The editor opens with the panel expanded; a number field holding text is stored as typed.
    for (const char* value : {"2.5", "abc", "4"}) {
        inEditor(w, "N_PAddPayout", [&](TFm_QuorvexEdit* e) {
            // With visible custom fields the editor opens with the panel expanded, and the remark
            // box is hidden.
            EXPECT_TRUE(e->customPanelExpanded());
            EXPECT_EQ(child<QLabel>(e, "Lbl_Custom2")->text(), QStringLiteral("数量"));
            EXPECT_FALSE(child<QWidget>(e, "Memo_Remark")->isVisible());
            const int expanded = e->height();
            // Btn_Custom toggles the panel. Collapsed, the dialog is shorter and the custom edits
            // are disabled; expanded again, it returns to the same height.
            child(e, "Btn_Custom")->click();
            EXPECT_EQ(child(e, "Btn_Custom")->text(), QStringLiteral("自定义字段↓"));
            EXPECT_LT(e->height(), expanded);
            EXPECT_FALSE(child<QLineEdit>(e, "Edt_Custom2")->isEnabled());
            child(e, "Btn_Custom")->click();
            EXPECT_EQ(e->height(), expanded);
            ASSERT_NO_FATAL_FAILURE(pelmora::test::typeInto(e, "Edt_Custom2", QString::fromLatin1(value)));
            pick(e, leaf->text);
            type(e, QStringLiteral("1"));
            ok(e);
        });
    }
    Dataset ds;
    ASSERT_TRUE(ui::LoadTable(ds, kQuorvexTable, QStringLiteral("UserNum=1 And RecordType<>2")));
    QStringList stored;
    for (ds.first(); !ds.eof(); ds.next()) stored << ds.field("CustomField2").asString();
    EXPECT_EQ(stored, (QStringList{QStringLiteral("2.5"), QStringLiteral("abc"), QStringLiteral("4")}));
    // The footer adds the numbers up; the text counts as nothing.
    EXPECT_EQ(grid->footerText(count), QStringLiteral("6.50"));

    // Nothing ticked 显示: every custom column hidden again.
    whenModal<TFm_CustomField>([](TFm_CustomField* d) {
        ASSERT_NO_FATAL_FAILURE(pelmora::test::tickBox(child(d, "CB_Visible1"), false));
        ASSERT_NO_FATAL_FAILURE(pelmora::test::tickBox(child(d, "CB_Visible2"), false));
        child(d, "BitBtn1")->click();
    });
    main->findChild<QAction*>(QStringLiteral("N_CustomField"))->trigger();
    // Unticking both hides both grid columns and the editor's custom button.
    EXPECT_FALSE(place->isVisible());
    EXPECT_FALSE(count->isVisible());
    inEditor(w, "N_PAddPayout", [&](TFm_QuorvexEdit* e) { EXPECT_FALSE(child(e, "Btn_Custom")->isVisible()); });
}

// What the user types into the editor is what is stored, or he is told why not: an impossible
// date is refused and keeps the focus; a remark stops at its field's 500 bytes (250 Chinese
// characters) as it is typed, told once, a longer paste is cut with a message, and a character
// the data file cannot hold is left out and named; a key the amount does not take is told
// beside it.
TEST_F(QuorvexEditTest, WhatIsTypedIsStoredOrTheUserIsToldWhyNot) {
    const auto [parent, leaf] = parentAndLeaf(payoutTree());
    addAccount(QStringLiteral("现金"), 0);
    addAccount(QStringLiteral("已注销卡"), 0, true);
    TFm_Quorvex* w = openLedger();
    // 1000 copies of one Chinese character, four times the 250 characters the remark keeps.
    const QString rice(1000, QChar(0x996D));  // 饭
    inEditor(w, "N_PAddPayout", [&](TFm_QuorvexEdit* e) {
        // The editor is made the active window so that focus and key events reach it offscreen.
        QApplication::setActiveWindow(e);
        // The account list offers open accounts only.
        auto* accounts = child<QComboBox>(e, "CB_Account");
        EXPECT_GE(accounts->findText(QStringLiteral("现金")), 0);
        EXPECT_EQ(accounts->findText(QStringLiteral("已注销卡")), -1);
        auto* date = child<ui::DateEdit>(e, "DE_Date");
        date->setFocus();
        date->selectAll();
        // February 31 does not exist: Tab brings the invalid-date message and the focus stays in
        // the date edit.
        pelmora::test::typeText(date, QStringLiteral("20260231"));
        QTest::keyClick(date, Qt::Key_Tab);
        EXPECT_EQ(seams.prompter.texts(),
                  QStringList{QStringLiteral("“2026-02-31”不是有效的日期。")});
        EXPECT_EQ(QApplication::focusWidget(), date);
        // Position 8 is where the day digits begin in 2026-02-31, so typing 28 there makes the
        // stored date 2026-02-28.
        date->setCursorPosition(8);
        pelmora::test::typeText(date, QStringLiteral("28"));
        QTest::keyClick(date, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), date);

        auto* remark = child<QPlainTextEdit>(e, "Memo_Remark");
        remark->setFocus();
        const QString limit = QStringLiteral("此处最多可存500个字节（250个汉字），超出的部分已截去。");
        pelmora::test::typeText(remark, rice);
        // Pending events are run before the remark's text is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(remark->toPlainText(), rice.left(250));
        // mid(1) skips the date message kept from above.
        EXPECT_EQ(seams.prompter.texts().mid(1), QStringList{limit})
            << "typing stops at the limit, told once";
        remark->selectAll();
        // Pasting over the whole text is cut back to 250 as well, with a second message.
        remark->insertPlainText(rice);
        QCoreApplication::processEvents();
        EXPECT_EQ(remark->toPlainText(), rice.left(250));
        EXPECT_EQ(seams.prompter.texts().mid(1), (QStringList{limit, limit}));
        pick(e, leaf->text);
        type(e, QStringLiteral("8"));
        ok(e);
    });
    ASSERT_EQ(entryIds().size(), 1u);
    EXPECT_EQ(dateOf(kQuorvexTable, entryIds().front(), "RecordDate"), QDate(2026, 2, 28));
    EXPECT_EQ(textOf(kQuorvexTable, entryIds().front(), "Remark"), rice.left(250));

    seams.prompter.asked.clear();
    inEditor(w, "N_PAddPayout", [&](TFm_QuorvexEdit* e) {
        QApplication::setActiveWindow(e);
        auto* remark = child<QPlainTextEdit>(e, "Memo_Remark");
        remark->setFocus();
        // The emoji cannot be held by the data file, so it is dropped and named in a single
        // message.
        pelmora::test::typeText(remark, QStringLiteral("午饭😀"));
        QCoreApplication::processEvents();
        EXPECT_EQ(seams.prompter.texts(),
                  QStringList{QStringLiteral("数据文件存不下这些字符，已将它们略去：😀")});
        EXPECT_EQ(remark->toPlainText(), QStringLiteral("午饭"));
        pick(e, leaf->text);
        type(e, QStringLiteral("abc12.5x"));
        // The note beside the amount quotes 12.5x as not a number, with no message box, yet the
        // amount saved is 12.5.
        EXPECT_EQ(ui::InputNoteOf(child<QLineEdit>(e, "Edt_Money")), QStringLiteral("“12.5x”不是有效的数值。"));
        EXPECT_EQ(seams.prompter.asked.size(), 1u) << "no box for the keys of the amount";
        ok(e);
    });
    ASSERT_EQ(entryIds().size(), 2u);
    EXPECT_EQ(textOf(kQuorvexTable, entryIds().back(), "Remark"), QStringLiteral("午饭"));
    EXPECT_EQ(numberOf(kQuorvexTable, entryIds().back(), "Money"), 12.5);
}

TEST_F(QuorvexEditTest, AWholeEntryIsTypedWithTheKeyboardAlone) {
    const auto [parent, leaf] = parentAndLeaf(payoutTree());
    addAccount(QStringLiteral("现金"), 1000);
    addMember(QStringLiteral("小李"));
    TFm_Quorvex* w = openLedger();
    // Sends a key to whichever widget has the focus, as a keyboard user would.
    auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, k, m);
    };
    // Names the focused widget, or returns an empty string when no widget has focus.
    auto focusName = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
    inEditor(w, "N_PAddPayout", [&](TFm_QuorvexEdit* e) {
        QApplication::setActiveWindow(e);
        // No account chosen yet: the balance panel shows its caption.
        EXPECT_EQ(child<QLabel>(e, "Pnl_Balance")->text(), QStringLiteral("本帐户余额"));
        // The editor opens with the focus in the date.
        ASSERT_EQ(focusName(), QStringLiteral("DE_Date"));
        // Ctrl+A selects the date text so the typed date replaces it; each Return then moves on to
        // the next field.
        key(Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2024-03-10"));
        key(Qt::Key_Return);
        ASSERT_EQ(focusName(), QStringLiteral("Edt_Money"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12.5"));
        key(Qt::Key_Return);
        ASSERT_EQ(focusName(), QStringLiteral("CB_HappenType"));
        key(Qt::Key_Space);  // drops the tree down on the first category
        ASSERT_EQ(focusName(), QStringLiteral("TV_Category"));
        key(Qt::Key_Down);  // its first child
        // Return picks the child and gives the focus back to the category box.
        key(Qt::Key_Return);
        ASSERT_EQ(focusName(), QStringLiteral("CB_HappenType"));
        key(Qt::Key_Return);
        ASSERT_EQ(focusName(), QStringLiteral("CB_Account"));
        // Down then Return chooses an account, then a member; the stored names below show these
        // were 现金 and 小李.
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        ASSERT_EQ(focusName(), QStringLiteral("CB_Member"));
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        ASSERT_EQ(focusName(), QStringLiteral("Memo_Remark"));
        pelmora::test::typeText(QApplication::focusWidget(), QStringLiteral("午饭"));
        // The button's shortcut clicks it a moment later.
        key(Qt::Key_O, Qt::AltModifier);
        // Waits for the delayed click to close the editor.
        QTRY_VERIFY(!e->isVisible());
        EXPECT_EQ(seams.prompter.texts(), QStringList());
    });
    ASSERT_EQ(entryIds().size(), 1u);
    const int id = entryIds().front();
    EXPECT_EQ(dateOf(kQuorvexTable, id, "RecordDate"), QDate(2024, 3, 10));
    EXPECT_EQ(numberOf(kQuorvexTable, id, "Money"), 12.5);
    // Source equals leaf's text, so Down from the first category reached that child.
    EXPECT_EQ(textOf(kQuorvexTable, id, "Source"), leaf->text);
    EXPECT_EQ(textOf(kQuorvexTable, id, "AccountName"), QStringLiteral("现金"));
    EXPECT_EQ(textOf(kQuorvexTable, id, "FamilyMemberName"), QStringLiteral("小李"));
    EXPECT_EQ(textOf(kQuorvexTable, id, "Remark"), QStringLiteral("午饭"));
}

}  // namespace
}  // namespace pelmora::ledger::test
