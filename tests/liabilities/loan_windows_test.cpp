// The loan windows inside the real program: the administrator of a new data file (with his
// default categories and terms) adds a loan through the editor, pays, marks and remarks its
// instalments, changes its rate and repays early, every step through the windows' own controls.

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTest>

#include "ledger/account_balance.h"
#include "ledger/linked_entry_dialog.h"
#include "ledger/widgets/category_drop_down.h"
#include "liabilities/loan_edit_dialog.h"
#include "liabilities/loan_manage_window.h"
#include "liabilities/loan_prepay_dialog.h"
#include "liabilities/loan_rate_dialog.h"
#include "liabilities/loan_term_dialog.h"
#include "platform/format.h"
#include "shell/group_bar.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"
#include "support/data_file_fixture.h"
#include "support/program_windows.h"
#include "support/table_rows.h"
#include "support/typing.h"
#include "ui/controls/date_edit.h"
#include "ui/controls/number_edit.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_column.h"

namespace pelmora::liabilities {
namespace {

using engine::Dataset;
using engine::Value;
using pelmora::test::child;
using pelmora::test::chooseByKeys;
using pelmora::test::typeText;
using pelmora::test::whenModal;
using platform::Answer;

// User number of the data file's administrator. The rows added in SetUp belong to it, and the
// filters below use UserNum=1 to match.
constexpr int kAdmin = 1;

// Starts the program on a new data file, then adds what a loan needs: a bank account to repay
// from, a family member as debtor, and a top-level expense category for the ledger entries.
class LoanWindowsTest : public pelmora::test::ProgramWindowTest {
protected:
    void SetUp() override {
        ProgramWindowTest::SetUp();
        // A failed base setup leaves no program to add rows to, so the rest is skipped.
        if (HasFatalFailure()) return;
        // The editor's Cmb_BankAccount is later chosen by this alias, and ledgerRows shows it as
        // AccountName.
        bank = pelmora::test::appendRow("AccountManage", [](Dataset& ds) {
            ds.field("AccountAlias").setAsString(QStringLiteral("工行卡"));
            ds.field("UserNum").setAsInteger(kAdmin);
            ds.field("OrderNum").setAsInteger(1);
        });
        member = pelmora::test::addFamilyMember(QStringLiteral("李四"), kAdmin);
        // Takes the record id of the first of user 1's top-level 支出 categories. The payment
        // dialogs are given this category, because they refuse to post without one.
        Dataset categories;
        ASSERT_TRUE(
            ui::LoadTable(categories, "HappenType",
                               QStringLiteral("UserNum=1 And Type='支出' And ParentNodeID=0")));
        ASSERT_FALSE(categories.isEmpty());
        category = categories.field("RecordID").asInteger();
    }

    // Triggers the menu action, then returns the loan window it opened, or null if none is open.
    TFm_OnLoanManage* openLoans() {
        main->findChild<QAction*>(QStringLiteral("N_OnLoan"))->trigger();
        return Fm_OnLoanManage();
    }

    // Types into an edit as a user does: focus, select all, the text, then Tab.
    static void typeInto(QWidget* edit, const QString& text) {
        edit->setFocus();
        // Only line edits get select-all, so the typed text replaces what was there. Other widgets
        // just receive the keys.
        if (auto* line = qobject_cast<QLineEdit*>(edit)) line->selectAll();
        typeText(edit, text);
    }

    // Adds the loan "房贷": 12,000 at 6 % over one year by `method`, from 2024-01-15; or the
    // amount, term and rate given.
    void addLoanThroughTheEditor(TFm_OnLoanManage* window,
                                 const QString& method = QStringLiteral("等额法"),
                                 const QString& amount = QStringLiteral("12000"),
                                 const QString& term = QStringLiteral("1年(12期)"),
                                 const QString& rate = QStringLiteral("6")) {
        // The editor runs modally once TB_Add is clicked, so the handler that fills it is
        // registered first and runs when it appears.
        whenModal<TFm_OnLoanManageEdit>([&](TFm_OnLoanManageEdit* editor) {
            typeInto(child<QLineEdit>(editor, "Edt_AcountName"), QStringLiteral("房贷"));
            typeInto(child<QComboBox>(editor, "Cmb_OnLoanType"), QStringLiteral("个人住房贷款"));
            chooseByKeys(child<QComboBox>(editor, "Cmb_AssetType"), QStringLiteral("不动产类"));
            typeInto(child<QLineEdit>(editor, "Edt_AssetMaybeValue"), QStringLiteral("500000"));
            typeInto(child<QLineEdit>(editor, "Edt_OnLoanMoney"), amount);
            typeInto(child<QLineEdit>(editor, "Edt_StartDate"), QStringLiteral("20240115"));
            chooseByKeys(child<QComboBox>(editor, "Cmb_Months"), term);
            typeInto(child<QLineEdit>(editor, "Edt_Rate"), rate);
            chooseByKeys(child<QComboBox>(editor, "Cmb_ReturnMode"), method);
            chooseByKeys(child<QComboBox>(editor, "Cmb_BankAccount"), QStringLiteral("工行卡"));
            chooseByKeys(child<QComboBox>(editor, "Cmb_Debtor"), QStringLiteral("李四"));
            child(editor, "BitBtn1")->click();
            // A refused save leaves the editor open. The messages are then reported and the editor
            // is cancelled, so the modal loop ends and the test goes on.
            if (editor->isVisible()) {
                ADD_FAILURE() << "refused: " << seams.prompter.texts().join(u',').toStdString();
                child(editor, "BitBtn2")->click();
            }
        });
        child(window, "TB_Add")->click();
    }

    // Returns the column captions in header order, so a grid's layout can be compared as a whole.
    static QStringList captions(ui::TdxDBGrid* grid) {
        QStringList out;
        for (ui::GridColumn* c : grid->headerColumns()) out << c->caption();
        return out;
    }
    // Reads the instalments back from the table through ScheduleFilter for user 1 and the loan.
    // Tests therefore check what was saved rather than what the grid shows.
    static std::vector<InstalmentRow> storedSchedule(int loanId) {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, kOnLoanDetailTable, ScheduleFilter(kAdmin, loanId)));
        return ReadInstalments(ds);
    }
    // Returns each of user 1's ledger rows whose RecordType is not 2, as "date money account
    // source". Money goes through asString, so 1,032.80 reads as 1032.8 and 4,045.00 as 4045.
    static QStringList ledgerRows() {
        Dataset ds;
        EXPECT_TRUE(
            ui::LoadTable(ds, "Quorvex", QStringLiteral("UserNum=1 And RecordType<>2")));
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next())
            out << ds.field("RecordDate").asString() + u' ' + ds.field("Money").asString() + u' ' +
                       ds.field("AccountName").asString() + u' ' + ds.field("Source").asString();
        return out;
    }
    // Makes the schedule row at the position (from 0) the current one, as a click on it does.
    static void pickRow(TFm_OnLoanManage* window, int row) {
        window->scheduleGrid()->selectRows({row});
        // recNo counts from 1, so row 0 must be record 1. A mismatch stops the test before a
        // command acts on the wrong instalment.
        ASSERT_EQ(window->book().schedule().recNo(), row + 1);
    }

    // Record ids set in SetUp: the repayment account, the debtor, and the category chosen in
    // payment dialogs.
    int bank = 0, member = 0, category = 0;
};

TEST_F(LoanWindowsTest, TheMenuToolButtonAndNavigatorOpenOneLoanWindow) {
    auto* toolButton = main->findChild<shell::ActionLink*>(QStringLiteral("TB_OnLoan"));
    auto* link = main->findChild<shell::ActionLink*>(QStringLiteral("NL_OnLoan"));
    ASSERT_NE(toolButton, nullptr);
    ASSERT_NE(link, nullptr);
    toolButton->click();
    TFm_OnLoanManage* window = Fm_OnLoanManage();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "个人贷款");
    // The tool button opened the window; the navigator link and the menu action then reuse it, so
    // only one sub-window exists.
    link->click();
    openLoans();
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(captions(window->loanGrid()),
              (QStringList{"序号", "帐户名称", "贷款机构", "债务人", "资产名称", "总金额",
                           "还款帐户", "贷款类型", "合同号", "贷款金额", "期限", "贷款日期",
                           "到期日期", "年利率(%)", "还款方式"}));
    EXPECT_EQ(captions(window->scheduleGrid()),
              (QStringList{"序号", "付款日期", "当期付款额", "本金", "利息", "剩余本金", "当期利率",
                           "是否归还", "备注"}));
    EXPECT_EQ(pelmora::test::shownToolButtons(window),
              (QStringList{" 添加(&A) ", "删除(&D)", "修改(&E)", "调整利率", "退出(&X)"}));
    // Every schedule command does nothing without a loan.
    for (const char* name : {"TB_Pay", "TB_Prepay", "TB_Mark", "TB_Unmark", "TB_Remark",
                             "TB_DeleteRow", "TB_Edit", "TB_Delete", "TB_AdjustRate"})
        child(window, name)->click();
    EXPECT_TRUE(seams.prompter.asked.empty());
    child(window, "TB_Exit")->click();
    // Delivers pending deferred deletions, so a window scheduled for deletion on exit is gone
    // before the accessor is asked for it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Fm_OnLoanManage(), nullptr);
}

TEST_F(LoanWindowsTest, ALoanAddedInTheEditorShowsItsSchedule) {
    TFm_OnLoanManage* window = openLoans();
    ASSERT_NE(window, nullptr);
    // The first open shows the editor's defaults: a 240-period term at 6.12 %, with the term end
    // 240 months after the start date and not editable. OK with an empty name is refused, focus
    // returns to the name field, and Cancel closes the editor.
    whenModal<TFm_OnLoanManageEdit>([](TFm_OnLoanManageEdit* editor) {
        EXPECT_EQ(editor->windowTitle(), "个人贷款编辑");
        EXPECT_EQ(child<QComboBox>(editor, "Cmb_Months")->currentText(), "20年(240期)");
        EXPECT_EQ(child<QLineEdit>(editor, "Edt_Rate")->text(), "6.12");
        EXPECT_EQ(child<ui::DateEdit>(editor, "Edt_StartDate")->date(), QDate(2024, 3, 15));
        EXPECT_EQ(child<ui::DateEdit>(editor, "Edt_AtTermDate")->date(), QDate(2044, 3, 15));
        EXPECT_FALSE(child<QWidget>(editor, "Edt_AtTermDate")->isEnabled());
        child(editor, "BitBtn1")->click();
        EXPECT_TRUE(editor->isVisible()) << "a loan needs a name";
        EXPECT_EQ(editor->focusWidget(), child<QWidget>(editor, "Edt_AcountName"));
        child(editor, "BitBtn2")->click();
    });
    child(window, "TB_Add")->click();
    // The refusal was a single warning, and no loan row was added.
    EXPECT_EQ(seams.prompter.texts(), QStringList{"帐户名称不能为空,请输入!"});
    EXPECT_EQ(seams.prompter.asked.front().kind, platform::MessageKind::Warning);
    EXPECT_TRUE(window->book().loans().isEmpty());

    // This second open fills every field, and the new loan becomes the current one.
    addLoanThroughTheEditor(window);
    Dataset& loans = window->book().loans();
    ASSERT_EQ(loans.recordCount(), 1);
    EXPECT_EQ(loans.field("AcountName").asString(), "房贷");
    EXPECT_EQ(loans.field("OnLoanType").asString(), "个人住房贷款");
    EXPECT_EQ(loans.field("TermName").asString(), "1年(12期)");
    EXPECT_EQ(loans.field("AccountAlias").asString(), "工行卡");
    EXPECT_EQ(loans.field("DebtorName").asString(), "李四");
    EXPECT_EQ(loans.field("MethodName").asString(), "等额法");
    // The end date is the start, 2024-01-15, plus the chosen term's 12 months.
    EXPECT_EQ(loans.field("AtTermDate").asDate(), QDate(2025, 1, 15));
    ui::TdxDBGrid* schedule = window->scheduleGrid();
    // Worked footer: 12,000 at 0.5 % a month over 12 instalments gives 1,032.797 each, or
    // 12,393.57 in all. Interest therefore sums to 393.57 and principal to 12,000.00.
    EXPECT_EQ(schedule->rowCount(), 12);
    EXPECT_EQ(schedule->footerText(schedule->columnByField(QStringLiteral("Accrual"))), "393.57");
    EXPECT_EQ(schedule->footerText(schedule->columnByField(QStringLiteral("Corpus"))), "12,000.00");
    EXPECT_EQ(storedSchedule(loans.field("RecordID").asInteger()).size(), 12u);
}

TEST_F(LoanWindowsTest, ChangingALoanOffersOnlyItsDescription) {
    TFm_OnLoanManage* window = openLoans();
    ASSERT_NE(window, nullptr);
    addLoanThroughTheEditor(window);
    const int loanId = window->book().currentLoanId();
    const std::vector<InstalmentRow> schedule = storedSchedule(loanId);
    // Once a loan has a schedule, the fields it was computed from are disabled, while the name and
    // contract number can still be changed.
    whenModal<TFm_OnLoanManageEdit>([](TFm_OnLoanManageEdit* editor) {
        for (const char* name : {"Edt_AssetMaybeValue", "Edt_OnLoanMoney", "Edt_StartDate",
                                 "Cmb_Months", "Btn_Months", "Edt_Rate", "Cmb_ReturnMode"})
            EXPECT_FALSE(child<QWidget>(editor, name)->isEnabled()) << name;
        EXPECT_EQ(child<QLineEdit>(editor, "Edt_OnLoanMoney")->text(), "12000");
        typeInto(child<QLineEdit>(editor, "Edt_AcountName"), QStringLiteral("车贷"));
        typeInto(child<QLineEdit>(editor, "Edt_BargainNo"), QStringLiteral("HT-7"));
        child(editor, "BitBtn1")->click();
    });
    child(window, "TB_Edit")->click();
    EXPECT_EQ(window->book().loans().field("AcountName").asString(), "车贷");
    EXPECT_EQ(window->book().loans().field("BargainNo").asString(), "HT-7");
    // The stored instalments match the earlier read row for row, so changing the description did
    // not rebuild the schedule.
    EXPECT_EQ(storedSchedule(loanId), schedule);
}

TEST_F(LoanWindowsTest, AnInstalmentIsPaidThroughTheLinkedEntryDialogOnce) {
    TFm_OnLoanManage* window = openLoans();
    ASSERT_NE(window, nullptr);
    addLoanThroughTheEditor(window);
    const int loanId = window->book().currentLoanId();
    pickRow(window, 0);
    QString caption;
    // Paying opens the linked entry dialog; a category is chosen so that OK is accepted.
    whenModal<ledger::TFm_AddPayOut>([&](ledger::TFm_AddPayOut* dialog) {
        caption = dialog->windowTitle();
        ASSERT_TRUE(dialog->categoryBox()->choose(category));
        child(dialog, "BitBtn1")->click();
    });
    child(window, "TB_Pay")->click();
    EXPECT_EQ(caption, "还贷");
    ASSERT_EQ(ledgerRows().size(), 1);
    // 1,032.79715648499 as scheduled, paid in whole cents.
    EXPECT_TRUE(ledgerRows().front().startsWith("2024-02-15 1032.8 工行卡"));
    // The instalment is marked repaid both in the table and in the window's current row.
    EXPECT_TRUE(storedSchedule(loanId)[0].repaid);
    EXPECT_EQ(window->book().schedule().recNo(), 1) << "the paid row stays current";
    EXPECT_EQ(window->book().schedule().field("BGiveBack").asInteger(), 1);

    // Paying it again is asked about first; No leaves it.
    seams.prompter.answers = {Answer::No};
    child(window, "TB_Pay")->click();
    EXPECT_EQ(seams.prompter.texts(), QStringList{kPayAgainQuestion});
    EXPECT_EQ(ledgerRows().size(), 1);
}

TEST_F(LoanWindowsTest, APaymentWhoseMarkCannotBeSavedPostsNothing) {
    TFm_OnLoanManage* window = openLoans();
    ASSERT_NE(window, nullptr);
    addLoanThroughTheEditor(window);
    pickRow(window, 2);
    // Saves of the schedule table are made to fail, so marking the third instalment repaid cannot
    // be written.
    pelmora::test::failSavesOf("OnLoanDetail");
    whenModal<ledger::TFm_AddPayOut>([&](ledger::TFm_AddPayOut* dialog) {
        ASSERT_TRUE(dialog->categoryBox()->choose(category));
        child(dialog, "BitBtn1")->click();
        // When the mark cannot be saved, OK does not close the dialog; Cancel then ends it without
        // posting anything.
        EXPECT_TRUE(dialog->isVisible()) << "stays open to be retried";
        child(dialog, "BitBtn2")->click();
    });
    child(window, "TB_Pay")->click();
    // Saving is allowed again before the stored state is read back.
    pelmora::test::allowSaves();
    EXPECT_TRUE(ledgerRows().isEmpty());
    EXPECT_FALSE(storedSchedule(window->book().currentLoanId())[2].repaid);
    ASSERT_EQ(seams.prompter.asked.size(), 1u);
    // The failed save was reported once, as an error.
    EXPECT_EQ(seams.prompter.asked.front().kind, platform::MessageKind::Error);
}

TEST_F(LoanWindowsTest, InstalmentsAreMarkedRemarkedAndDeleted) {
    TFm_OnLoanManage* window = openLoans();
    ASSERT_NE(window, nullptr);
    addLoanThroughTheEditor(window);
    const int loanId = window->book().currentLoanId();
    // Mark and Unmark act on the current row and are written at once, as the stored schedule shows
    // after each click.
    pickRow(window, 1);
    child(window, "TB_Mark")->click();
    EXPECT_TRUE(storedSchedule(loanId)[1].repaid);
    child(window, "TB_Unmark")->click();
    EXPECT_FALSE(storedSchedule(loanId)[1].repaid);

    // The remark is asked for in a query dialog, identified here by its object name.
    whenModal<QDialog>([](QDialog* query) {
        EXPECT_EQ(query->objectName(), "InputQueryEx");
        EXPECT_EQ(query->windowTitle(), "请输入备注信息");
        // A character the data file cannot hold is left out and named.
        typeText(child<QLineEdit>(query, "Edit"), QStringLiteral("银行扣款😀"));
        QCoreApplication::processEvents();
        child(query, "OKButton")->click();
    });
    child(window, "TB_Remark")->click();
    EXPECT_EQ(window->book().schedule().field("Remark").asString(), "银行扣款");
    EXPECT_EQ(seams.prompter.texts(), QStringList{"数据文件存不下这些字符，已将它们略去：😀"});
    // Cleared so that the next check sees only the delete question.
    seams.prompter.asked.clear();

    // Yes is queued as the answer to the confirmation that deleting a row asks for.
    seams.prompter.answers = {Answer::Yes};
    child(window, "TB_DeleteRow")->click();
    EXPECT_EQ(seams.prompter.texts(), QStringList{"您确信要删除当前记录吗？"});
    EXPECT_EQ(storedSchedule(loanId).size(), 11u);
    // Deleting the record at position 2 leaves 11 rows, and the row that followed takes position
    // 2.
    EXPECT_EQ(window->book().schedule().recNo(), 2) << "the next row becomes current";
}

TEST_F(LoanWindowsTest, ARemarkThatCannotBeSavedIsAskedForAgainWithWhatWasTyped) {
    TFm_OnLoanManage* window = openLoans();
    ASSERT_NE(window, nullptr);
    addLoanThroughTheEditor(window);
    const int loanId = window->book().currentLoanId();
    pickRow(window, 2);
    int asked = 0;
    // Held in a std::function so that the lambda can register itself again for the second query.
    std::function<void(QDialog*)> answer = [&](QDialog* query) {
        auto* edit = child<QLineEdit>(query, "Edit");
        if (++asked == 1) {
            typeText(edit, QStringLiteral("银行扣款"));
            // Saves are made to fail after typing, so this OK cannot store the remark.
            pelmora::test::failSavesOf(kOnLoanDetailTable);
        } else {
            EXPECT_EQ(edit->text(), "银行扣款") << "shown again with what was typed";
            pelmora::test::allowSaves();
        }
        // A refused save shows the query again, so the handler is re-registered before OK while
        // the first query is still open.
        if (asked == 1) whenModal<QDialog>(answer);
        child(query, "OKButton")->click();
    };
    whenModal<QDialog>(answer);
    child(window, "TB_Remark")->click();
    // The query appeared twice, and one error message reported the failed save. The second OK then
    // stored the remark on the third row, which is recNo 3.
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(seams.prompter.asked.size(), 1u);
    EXPECT_EQ(seams.prompter.asked.front().kind, platform::MessageKind::Error);
    Dataset rows;
    ASSERT_TRUE(ui::LoadTable(rows, kOnLoanDetailTable, ScheduleFilter(kAdmin, loanId)));
    rows.setRecNo(3);
    EXPECT_EQ(rows.field("Remark").asString(), "银行扣款");
}

TEST_F(LoanWindowsTest, ARateAdjustmentRecomputesTheOpenInstalments) {
    TFm_OnLoanManage* window = openLoans();
    ASSERT_NE(window, nullptr);
    addLoanThroughTheEditor(window);
    const int loanId = window->book().currentLoanId();
    // Six instalments are marked repaid, so the new rate is applied from the seventh on and the
    // sixth keeps its old rate.
    for (int row = 0; row < 6; ++row) {
        pickRow(window, row);
        child(window, "TB_Mark")->click();
    }
    // The rate list starts with one row, the opening rate, and gains a second through the entry
    // dialog.
    whenModal<TFm_AdjustRate>([](TFm_AdjustRate* list) {
        EXPECT_EQ(list->windowTitle(), "调整利率");
        ASSERT_EQ(list->rates().recordCount(), 1);
        EXPECT_EQ(list->rates().field("Remark").asString(), "开户利率");
        whenModal<TFm_AddRate>([](TFm_AddRate* entry) {
            EXPECT_EQ(entry->windowTitle(), "调整税率");
            // OK with no rate is refused with a message, the first of the two checked after the
            // window closes.
            child(entry, "BitBtn1")->click();
            EXPECT_TRUE(entry->isVisible());
            typeInto(child<QLineEdit>(entry, "Edt_Rate"), QStringLiteral("7.2"));
            typeInto(child<QLineEdit>(entry, "Edt_AdjustDate"), QStringLiteral("20240815"));
            // The remark stops at its field's 100 bytes as it is typed, and the user is told.
            auto* remark = child<QPlainTextEdit>(entry, "Memo_Remark");
            remark->setFocus();
            // Sixty characters of two bytes each are typed. The memo keeps 50 of them, which is
            // the 100-byte limit, and the second message says so.
            typeText(remark, QString(60, QChar(0x8C03)));  // 调
            EXPECT_EQ(remark->toPlainText(), QString(50, QChar(0x8C03)));
            QCoreApplication::processEvents();
            child(entry, "BitBtn1")->click();
        });
        child(list, "Btn_AddRate")->click();
        EXPECT_EQ(list->rates().recordCount(), 2);
        list->rates().last();
        EXPECT_EQ(list->rates().field("Remark").asString(), QString(50, QChar(0x8C03)));
        child(list, "Btn_Exit")->click();
    });
    child(window, "TB_AdjustRate")->click();
    EXPECT_EQ(seams.prompter.texts(),
              (QStringList{"请输入贷款利率!", "此处最多可存100个字节（50个汉字），超出的部分已截去。"}));
    EXPECT_DOUBLE_EQ(window->book().loans().field("Rate").asFloat(), 7.2);
    const std::vector<InstalmentRow> rows = storedSchedule(loanId);
    // Worked number: after six instalments of 1,032.797 at 0.5 %, about 6,089.77 is still owed. At
    // 7.2 % a year, or 0.6 % a month, the seventh instalment's interest is 6,089.77 × 0.006 =
    // 36.5386.
    EXPECT_NEAR(rows[6].accrual, 36.5386, 1e-4);
    // The sixth instalment, already repaid, keeps its monthly rate of 6 % / 12.
    EXPECT_NEAR(rows[5].rate, 0.005, 1e-12);
    // recNo 7 is row index 6; the window's dataset holds the recomputed interest too.
    window->book().schedule().setRecNo(7);
    EXPECT_DOUBLE_EQ(window->book().schedule().field("Accrual").asFloat(), rows[6].accrual)
        << "shown again";
}

TEST_F(LoanWindowsTest, AnEarlyRepaymentIsBookedAndTheRestComputedAnew) {
    TFm_OnLoanManage* window = openLoans();
    ASSERT_NE(window, nullptr);
    // With 递减法 each instalment repays an equal 1,000 of principal (12,000 / 12), which makes the
    // figures below easy to trace.
    addLoanThroughTheEditor(window, QStringLiteral("递减法"));
    const int loanId = window->book().currentLoanId();
    for (int row = 0; row < 3; ++row) {
        pickRow(window, row);
        child(window, "TB_Mark")->click();
    }
    // After three repaid instalments, 9,000 is owed. The next instalment has 1,000 principal and
    // 9,000 × 0.5 % = 45 interest, leaving 8,000 over 8 further months. The last paid date is
    // 2024-04-15, and the repayment falls on 2024-05-15.
    whenModal<TFm_AheadGiveBack>([&](TFm_AheadGiveBack* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "提前还贷");
        EXPECT_EQ(child<QLineEdit>(dialog, "Edt_Corpus")->text(), "1000.00");
        EXPECT_EQ(child<QLineEdit>(dialog, "Edt_Accrual")->text(), "45.00");
        EXPECT_EQ(child<QLineEdit>(dialog, "Edt_LastRemain")->text(), "9000.00");
        EXPECT_EQ(child<QLineEdit>(dialog, "Edt_RemainCorpus")->text(), "8000.00");
        EXPECT_EQ(child<QLineEdit>(dialog, "Edt_Rate")->text(), "6");
        EXPECT_EQ(child<ui::SpinEdit>(dialog, "Edt_Months")->value(), 8);
        EXPECT_EQ(child<ui::DateEdit>(dialog, "Edt_LastDate")->date(), QDate(2024, 4, 15));
        EXPECT_EQ(child<ui::DateEdit>(dialog, "Edt_StartDate")->date(), QDate(2024, 5, 15));
        // Typing the principal updates the total at once: 9,500 + 45 = 9,545.00.
        typeInto(child<QLineEdit>(dialog, "Edt_Corpus"), QStringLiteral("9500"));
        EXPECT_EQ(child<QLineEdit>(dialog, "Edt_Money")->text(), "9545.00");
        // OK is refused first for lacking a category, then because 9,500 exceeds the 9,000 owed.
        // An amount of 4,000 leaves 5,000 and is accepted.
        child(dialog, "BitBtn1")->click();
        EXPECT_TRUE(dialog->isVisible()) << "no category yet";
        ASSERT_TRUE(dialog->categoryBox()->choose(category));
        child(dialog, "BitBtn1")->click();
        EXPECT_TRUE(dialog->isVisible()) << "more than is owed";
        typeInto(child<QLineEdit>(dialog, "Edt_Corpus"), QStringLiteral("4000"));
        EXPECT_EQ(child<QLineEdit>(dialog, "Edt_RemainCorpus")->text(), "5000.00");
        child(dialog, "BitBtn1")->click();
    });
    child(window, "TB_Prepay")->click();
    EXPECT_EQ(seams.prompter.texts(), (QStringList{"请选择收支分类！", kCorpusTooLarge}));
    ASSERT_EQ(ledgerRows().size(), 1);
    // The posted amount is 4,000 + 45 = 4,045, dated on the repayment date.
    EXPECT_TRUE(ledgerRows().front().startsWith("2024-05-15 4045 工行卡"));
    const std::vector<InstalmentRow> rows = storedSchedule(loanId);
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_TRUE(rows[3].repaid);
    // The fourth row becomes the repayment, with 5,000 left. The rest is recomputed at 5,000 / 8 =
    // 625 principal per remaining instalment, and the row count stays at 12.
    EXPECT_DOUBLE_EQ(rows[3].remainCorpus, 5000);
    EXPECT_DOUBLE_EQ(rows[4].corpus, 625);
    EXPECT_EQ(window->scheduleGrid()->rowCount(), 12);
}

// 300,000 at 4.9 % over 360 months: the instalment is 1,592.18016186842 as scheduled and
// 1,592.18 as paid. Twelve instalments post twelve entries of 1,592.18 = 19,106.16, and the account
// falls from 1,000,000.00 by exactly that to 980,893.84. Then 50,000 of principal repaid early
// with row 13 (上次余本 295,493.52, 当期利息 1,206.60): 51,206.60 posted and stored as the
// repayment row's amount, 剩余本金 shown as 245,493.52. The balance sheet then shows the current
// account at 1,000,000 − 19,106.16 − 51,206.60 = 929,687.24 and the loan at 245,493.52, and nets
// the rows as shown: 684,193.72.
TEST_F(LoanWindowsTest, InstalmentsAndAnEarlyRepaymentReachTheLedgerInWholeCents) {
    // The account gets an opening 1,000,000 and the type 活期, the current account that the balance
    // sheet later shows.
    pelmora::test::editRow("AccountManage", bank, [](Dataset& ds) {
        ds.field("Money").setAsCurrency(1000000);
        ds.field("AccountType").setAsString(QStringLiteral("活期"));
    });
    TFm_OnLoanManage* window = openLoans();
    ASSERT_NE(window, nullptr);
    addLoanThroughTheEditor(window, QStringLiteral("等额法"), QStringLiteral("300000"),
                            QStringLiteral("30年(360期)"), QStringLiteral("4.9"));
    const int loanId = window->book().currentLoanId();
    ASSERT_EQ(storedSchedule(loanId).size(), 360u);
    // The stored instalment keeps full precision; only the paid amount is rounded to cents.
    EXPECT_EQ(FormatPrintf("%.11f", storedSchedule(loanId)[0].payMoney), "1592.18016186842");
    for (int row = 0; row < 12; ++row) {
        pickRow(window, row);
        whenModal<ledger::TFm_AddPayOut>([&](ledger::TFm_AddPayOut* dialog) {
            // The payment dialog proposes the instalment already rounded to 1,592.18.
            EXPECT_EQ(child<QLineEdit>(dialog, "DBEdit1")->text().toDouble(), 1592.18);
            ASSERT_TRUE(dialog->categoryBox()->choose(category));
            child(dialog, "BitBtn1")->click();
        });
        child(window, "TB_Pay")->click();
    }
    Dataset entries;
    ASSERT_TRUE(
        ui::LoadTable(entries, "Quorvex", QStringLiteral("UserNum=1 And RecordType<>2")));
    ASSERT_EQ(entries.recordCount(), 12);
    // Each amount is summed as cents taken from its two-decimal text, so the total is an exact
    // integer rather than a float sum.
    int64_t shownCents = 0;
    for (entries.first(); !entries.eof(); entries.next()) {
        EXPECT_EQ(entries.field("Money").asFloat(), 1592.18);
        shownCents +=
            FormatFloat("0.00", entries.field("Money").asFloat()).remove('.').toLongLong();
    }
    EXPECT_EQ(shownCents, 1910616);
    const ledger::AccountFigures figures =
        ledger::ComputeAccountBalance(kAdmin, bank, 1000000, QDate(2024, 12, 31));
    // The balance is compared both in money units and as text, so neither a rounding drift nor a
    // formatting difference can pass.
    EXPECT_EQ(MoneyUnits(figures.balance), MoneyUnits(980893.84));
    EXPECT_EQ(FormatFloat("0.00", figures.balance), "980893.84");

    whenModal<TFm_AheadGiveBack>([&](TFm_AheadGiveBack* dialog) {
        // Worked: 295,493.52 × 4.9 % / 12 = 1,206.60 interest. That gives 50,000 + 1,206.60 =
        // 51,206.60 to pay, and 295,493.52 − 50,000 = 245,493.52 left.
        EXPECT_EQ(child<QLineEdit>(dialog, "Edt_LastRemain")->text(), "295493.52");
        EXPECT_EQ(child<QLineEdit>(dialog, "Edt_Accrual")->text(), "1206.60");
        typeInto(child<QLineEdit>(dialog, "Edt_Corpus"), QStringLiteral("50000"));
        EXPECT_EQ(child<QLineEdit>(dialog, "Edt_Money")->text(), "51206.60");
        EXPECT_EQ(child<QLineEdit>(dialog, "Edt_RemainCorpus")->text(), "245493.52");
        ASSERT_TRUE(dialog->categoryBox()->choose(category));
        child(dialog, "BitBtn1")->click();
    });
    child(window, "TB_Prepay")->click();
    ASSERT_TRUE(
        ui::LoadTable(entries, "Quorvex", QStringLiteral("UserNum=1 And RecordType<>2")));
    ASSERT_EQ(entries.recordCount(), 13);
    entries.last();
    EXPECT_EQ(entries.field("Money").asFloat(), 51206.6);
    const std::vector<InstalmentRow> rows = storedSchedule(loanId);
    ASSERT_GT(rows.size(), 12u);
    EXPECT_TRUE(rows[12].repaid);
    // The repayment row stores the rounded amount that was posted, not a full-precision figure.
    EXPECT_EQ(rows[12].payMoney, 51206.6) << "what the ledger holds";
    EXPECT_EQ(FormatFloat("0.00", rows[12].remainCorpus), "245493.52");

    QStringList sheet;
    // The balance sheet opens modally from the menu, so its handler is registered before the
    // action is triggered.
    whenModal<QDialog>([&](QDialog* w) {
        auto panel = [w](const char* name) { return child<QLabel>(w, name)->text(); };
        // The panels can be filled after the window shows, so the test waits up to 5 s for the net
        // figure before reading all four.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !panel("Pnl_NetAssets").isEmpty(); }, 5000));
        sheet << panel("Pnl_TotalAssets") << panel("Pnl_TotalLiabilities") << panel("Pnl_NetAssets")
              << panel("Lbl_QuoteNote");
        w->close();
    });
    main->findChild<QAction*>(QStringLiteral("N_BalanceSheet"))->trigger();
    // Besides the three totals, the quote note must be empty.
    EXPECT_EQ(sheet, QStringList({"929687.24", "245493.52", "684193.72", ""}));
}

TEST_F(LoanWindowsTest, ALoanIsDeletedWithItsScheduleAndRates) {
    TFm_OnLoanManage* window = openLoans();
    ASSERT_NE(window, nullptr);
    addLoanThroughTheEditor(window);
    const int loanId = window->book().currentLoanId();
    // The rate list is opened and closed once before deleting. Afterwards the whole rate table,
    // not just this loan's rows, must be empty.
    whenModal<TFm_AdjustRate>([](TFm_AdjustRate* list) { child(list, "Btn_Exit")->click(); });
    child(window, "TB_AdjustRate")->click();
    seams.prompter.answers = {Answer::Yes};
    child(window, "TB_Delete")->click();
    // The only confirmation asked is kDeleteLoanQuestion, answered Yes.
    EXPECT_EQ(seams.prompter.texts(), QStringList{kDeleteLoanQuestion});
    EXPECT_TRUE(window->book().loans().isEmpty());
    EXPECT_EQ(window->scheduleGrid()->rowCount(), 0);
    EXPECT_TRUE(storedSchedule(loanId).empty());
    Dataset rates;
    ASSERT_TRUE(ui::LoadTable(rates, kAdjustRateTable, QString()));
    EXPECT_TRUE(rates.isEmpty());
}

TEST_F(LoanWindowsTest, ATermAddedFromTheEditorCanBeChosenAtOnce) {
    TFm_OnLoanManage* window = openLoans();
    ASSERT_NE(window, nullptr);
    // The term list opens from the editor's Btn_Months; a row added there must then be selectable
    // in Cmb_Months.
    whenModal<TFm_OnLoanManageEdit>([](TFm_OnLoanManageEdit* editor) {
        whenModal<TFM_MonthManage>([](TFM_MonthManage* terms) {
            EXPECT_EQ(terms->windowTitle(), "期限维护");
            EXPECT_EQ(terms->terms().terms().recordCount(), 12);
            whenModal<TFm_MonthsManageEdit>([](TFm_MonthsManageEdit* row) {
                EXPECT_EQ(row->windowTitle(), "期数维护");
                // With twelve terms listed, the new term is offered code 13.
                EXPECT_EQ(child<QLineEdit>(row, "Edt_MonthsType")->text(), "13");
                typeInto(child<QLineEdit>(row, "Edt_MonthsName"), QStringLiteral("18个月"));
                typeInto(child<QWidget>(row, "Edt_Months"), QStringLiteral("18"));
                child(row, "BitBtn1")->click();
            });
            child(terms, "TB_Add")->click();
            terms->terms().terms().first();
            // Deleting the first term is refused with kSystemTermNoDelete, so the list keeps 13
            // rows.
            child(terms, "TB_Delete")->click();
            child(terms, "TB_Exit")->click();
        });
        child(editor, "Btn_Months")->click();
        chooseByKeys(child<QComboBox>(editor, "Cmb_Months"), QStringLiteral("18个月"));
        // 18 months after the default start of 2024-03-15 gives 2025-09-15.
        EXPECT_EQ(child<ui::DateEdit>(editor, "Edt_AtTermDate")->date(), QDate(2025, 9, 15));
        child(editor, "BitBtn2")->click();
    });
    child(window, "TB_Add")->click();
    EXPECT_EQ(seams.prompter.texts(), QStringList{kSystemTermNoDelete});
    // The loan window's own term list also holds the new term.
    EXPECT_EQ(window->book().terms().recordCount(), 13);
}

}  // namespace
}  // namespace pelmora::liabilities
