// The insurance window inside the real program: a policy with its end of payment and two
// payments, each posted to the ledger on the account chosen for it.

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include "liabilities/claims_window.h"
#include "liabilities/insurance_edit_dialog.h"
#include "liabilities/insurance_window.h"
#include "liabilities/windows_fixture.h"
#include "ui/controls/date_edit.h"
#include "ui/controls/number_edit.h"
#include "ui/table_reports.h"

namespace pelmora::liabilities {
namespace {

using engine::Dataset;
using engine::Value;
using pelmora::test::child;
using pelmora::test::whenModal;
using platform::Answer;

// Drives the insurance window and its modal editors, finding every widget by object name.
class InsuranceWindowTest : public test::LiabilityWindowsTest {
protected:
    // The text a grid shows in a column of its row.
    static QString cell(ui::TdxDBGrid* grid, int row, const char* field) {
        // The column is looked up by field name, so the check holds whatever order the grid shows
        // its columns in.
        const int column = grid->columnByField(QString::fromLatin1(field))->index();
        // Reads the display text, so an end date shows as 2009-02-28 rather than as its stored day
        // number.
        return grid->model()->index(row, column).data().toString();
    }
    // Fills the policy editor: name, holder, the yearly rhythm, start, years, premium, account.
    void fillPolicy(TFM_InsuranceEdit* editor, const QString& name, const QDate& start, int years) {
        typeInto(editor, "DBEdit_Name", name);
        typeInto(editor, "DBCmb_Holder", QStringLiteral("张三"));
        // Chooses code 40 in the way-of-payment lookup, which the grid later shows as the yearly
        // name.
        chooseKey(editor, "DBLkCmb_Way", QStringLiteral("40"));
        // Dates are typed as yyyyMMdd digits.
        typeInto(editor, "DBDateEdit_Start", start.toString(QStringLiteral("yyyyMMdd")));
        auto* term = child<ui::SpinEdit>(editor, "DBSpinEdit_Years");
        // Focus and select-all make the typed digits replace the spin box's value instead of
        // adding to it. The check that follows confirms the value took.
        term->setFocus();
        term->selectAll();
        QTest::keyClicks(term, QString::number(years));
        EXPECT_EQ(term->value(), years);
        // The premium of 1200 typed here is the amount the payment editor later starts with.
        typeInto(editor, "DBCalcEdit1", QStringLiteral("1200"));
        chooseAccount(editor, bank);
    }
};

// Each whenModal handler is set up before the button that opens the editor is pressed, so the
// lambda runs while that editor is open.
TEST_F(InsuranceWindowTest, APolicyWithItsEndDateAndTwoPaymentsPostedToTheirAccounts) {
    auto* window = open<TFM_Insurance>("N_Insurance");
    ASSERT_NE(window, nullptr);
    // FM_Insurance() is expected to return the window just opened.
    EXPECT_EQ(FM_Insurance(), window);
    EXPECT_EQ(window->windowTitle(), "商业保险");
    EXPECT_EQ(captions(window->policyGrid()),
              (QStringList{"序号", "账户名称", "保险公司", "保单号", "投保人", "缴费方式",
                           "起缴日期", "缴费年限", "结束日期", "每期保费", "关联帐户", "备注"}));
    EXPECT_EQ(captions(window->paymentGrid()), (QStringList{"序号", "类别", "支出金额", "收入金额",
                                                            "发生日期", "所属帐户", "备注"}));
    EXPECT_EQ(child<QTabWidget>(window, "PageControl1")->tabText(0), "明细记录");

    whenModal<TFM_InsuranceEdit>([&](TFM_InsuranceEdit* editor) {
        EXPECT_EQ(editor->windowTitle(), "商业保险");
        EXPECT_EQ(child<QComboBox>(editor, "DBCmb_Company")->count(), 12);
        typeInto(editor, "DBEdit_Name", QStringLiteral("养老保险"));
        // Pressing OK with no holder shows the holder message and keeps the editor open, so it can
        // be filled and confirmed afterwards. The prompter check after the add shows this is the
        // only message.
        child(editor, "BitBtn1")->click();  // no holder
        fillPolicy(editor, QStringLiteral("养老保险"), QDate(2008, 2, 29), 1);
        // The end follows the start and the term at once.
        EXPECT_EQ(editor->endDate(), QDate(2009, 2, 28));
        // Changing only the start re-derives the end: 2008-01-31 plus one year gives 2009-01-31.
        // Typing the leap day back restores 2009-02-28 before saving.
        typeInto(editor, "DBDateEdit_Start", QStringLiteral("20080131"));
        EXPECT_EQ(editor->endDate(), QDate(2009, 1, 31));
        typeInto(editor, "DBDateEdit_Start", QStringLiteral("20080229"));
        child(editor, "BitBtn1")->click();
    });
    child(window, "TB_Add")->click();
    EXPECT_EQ(seams.prompter.texts(), QStringList{"投保人不能为空，请输入！"});
    Dataset policies;
    ASSERT_TRUE(ui::LoadTable(policies, "Insurance", QString()));
    ASSERT_EQ(policies.recordCount(), 1);
    const int policy = policies.field("RecordID").asInteger();
    // EndDate is stored as a day number, so it is compared through DayNumberOfDate, while the
    // grid's EndDay column shows it as a date.
    EXPECT_EQ(policies.field("EndDate").asInteger(), DayNumberOfDate(QDate(2009, 2, 28)));
    EXPECT_EQ(policies.field("WaysOfPayment").asInteger(), 40);
    EXPECT_EQ(policies.field("PreCharge").asFloat(), 1200);
    EXPECT_EQ(cell(window->policyGrid(), 0, "EndDay"), "2009-02-28");
    EXPECT_EQ(cell(window->policyGrid(), 0, "WayName"), "年缴");
    // AccountText shows the bank account chosen in fillPolicy.
    EXPECT_EQ(cell(window->policyGrid(), 0, "AccountText"), "工行帐号");

    // The premium, paid from the cash account chosen in the editor, is a payout of that account.
    QString entryCaption;
    // The payment editor opens with the policy's premium and the premium-paid kind. Only its
    // account is changed, to cash.
    whenModal<TFM_InsuranceDetailEdit>([&](TFM_InsuranceDetailEdit* editor) {
        EXPECT_EQ(editor->windowTitle(), "保险明细编辑");
        EXPECT_EQ(child<QLineEdit>(editor, "DBCalcEdit1")->text(), "1200");
        EXPECT_EQ(child<ui::DBLookupComboBox>(editor, "DBLkCmb_Kind")->currentText(), "商保缴费");
        chooseAccount(editor, cash);
        seams.prompter.answers = {Answer::Yes};
        // Answers the ledger dialog with the 支出 category and records its caption, which is checked
        // after the add.
        confirmLedgerEntry(categoryOf(QStringLiteral("支出")), &entryCaption);
        child(editor, "BitBtn1")->click();
    });
    // The ledger row lands on cash, the account chosen in the editor, not on the policy's bank
    // account.
    trigger(window, "PM_InsuranceDetail_Add");
    EXPECT_EQ(entryCaption, "添加保险明细");
    EXPECT_EQ(ledgerRows(), QStringList{QStringLiteral("支出 1200 %1").arg(cash)});

    // A refund is income.
    whenModal<TFM_InsuranceDetailEdit>([&](TFM_InsuranceDetailEdit* editor) {
        // Kind code 2 with 300 is the refund. Its account is left as prefilled, so its 收入 ledger
        // row goes to bank.
        chooseKey(editor, "DBLkCmb_Kind", QStringLiteral("2"));
        typeInto(editor, "DBCalcEdit1", QStringLiteral("300"));
        seams.prompter.answers = {Answer::Yes};
        confirmLedgerEntry(categoryOf(QStringLiteral("收入")), &entryCaption);
        child(editor, "BitBtn1")->click();
    });
    trigger(window, "PM_InsuranceDetail_Add");
    EXPECT_EQ(ledgerRows(), (QStringList{QStringLiteral("支出 1200 %1").arg(cash),
                                         QStringLiteral("收入 300 %1").arg(bank)}));
    ui::TdxDBGrid* payments = window->paymentGrid();
    // Footer sums are split by column: 1200 paid and 300 refunded. Row 1 of the grid is the
    // refund.
    EXPECT_EQ(payments->footerValue(payments->columnByField(QStringLiteral("PaidMoney"))), 1200);
    EXPECT_EQ(payments->footerValue(payments->columnByField(QStringLiteral("RefundMoney"))), 300);
    EXPECT_EQ(cell(payments, 1, "KindName"), "商保返还");

    // A second policy has no payments; going back to the first shows its two again.
    whenModal<TFM_InsuranceEdit>([&](TFM_InsuranceEdit* editor) {
        // The second policy becomes current with no payments. Moving the policy cursor back to the
        // first relists its two payments with no explicit follow call here.
        fillPolicy(editor, QStringLiteral("车险"), QDate(2024, 1, 1), 1);
        child(editor, "BitBtn1")->click();
    });
    child(window, "TB_Add")->click();
    EXPECT_TRUE(window->book().payments().isEmpty());
    window->book().policies().first();
    EXPECT_EQ(window->book().payments().recordCount(), 2);
    EXPECT_EQ(window->book().listedPolicyId(), policy);

    // Deleting the policy takes its payments; the ledger keeps its entries.
    seams.prompter.answers = {Answer::Yes};
    // Deletes the first policy after a Yes. The second policy had no payments, so an empty
    // InsuranceDetail shows both of the first's payments were removed, while the two ledger rows
    // remain.
    child(window, "TB_Delete")->click();
    Dataset details;
    ASSERT_TRUE(ui::LoadTable(details, "InsuranceDetail", QString()));
    EXPECT_TRUE(details.isEmpty());
    EXPECT_EQ(ledgerRows().size(), 2);
}

// Cancelling with BitBtn2 after typing a name leaves no policy, either in the book or in the
// table.
TEST_F(InsuranceWindowTest, CancellingANewPolicyLeavesNoRowBehind) {
    auto* window = open<TFM_Insurance>("N_Insurance");
    ASSERT_NE(window, nullptr);
    whenModal<TFM_InsuranceEdit>([](TFM_InsuranceEdit* editor) {
        typeInto(editor, "DBEdit_Name", QStringLiteral("寿险"));
        child(editor, "BitBtn2")->click();
    });
    child(window, "TB_Add")->click();
    EXPECT_TRUE(window->book().policies().isEmpty());
    // Adding a payment needs a policy.
    trigger(window, "PM_InsuranceDetail_Add");
    Dataset policies;
    ASSERT_TRUE(ui::LoadTable(policies, "Insurance", QString()));
    EXPECT_TRUE(policies.isEmpty());
}

}  // namespace
}  // namespace pelmora::liabilities
