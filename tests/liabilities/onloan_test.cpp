// The older borrow/lend register: the direction rule, the editor's checks, the upgrade of a table
// from before users existed, the printed list, and its window inside the real program.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include "liabilities/claims_rules.h"
#include "liabilities/onloan_register.h"
#include "liabilities/onloan_window.h"
#include "liabilities/windows_fixture.h"
#include "reports/print_preview_window.h"
#include "support/data_file_fixture.h"
#include "support/report_lines.h"
#include "support/scripted_seams.h"
#include "support/typing.h"
#include "ui/table_reports.h"

namespace pelmora::liabilities {
namespace {

using engine::Dataset;
using engine::FieldDef;
using engine::FieldType;
using pelmora::test::child;
using pelmora::test::whenModal;
using platform::Answer;

// A direction counts as borrowed only when the text, trimmed of blanks at either end, is exactly
// 借入. So "借入 " and " 借入" count, while the lent direction, the empty text, the lone first character
// and the longer 借入款 do not.
TEST(OnloanRulesTest, OnlyBorrowedRowsCountAsBorrowed) {
    struct Case {
        const char* type;
        bool borrowed;
    };
    const Case cases[] = {{"借入", true}, {"借入 ", true}, {" 借入", true},  {"借出", false},
                          {"", false},    {"借", false},   {"借入款", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsBorrowed(QString::fromUtf8(c.type)), c.borrowed) << c.type;
}

TEST(OnloanRulesTest, AnyDirectionTextAndAPositiveAmount) {
    struct Case {
        const char* type;
        const char* amount;
        QString message;
    };
    // Traced row by row: an empty or blank-only direction gives kChooseOnloanType. Any other text
    // passes, even 还款, which is neither direction. After that, an empty amount gives
    // kOnloanAmountEmpty, 0 and -3 give kAmountNotPositive, and 0.5 is enough. An empty QString
    // stands for no complaint.
    const Case cases[] = {
        {"", "100", kChooseOnloanType},     {"  ", "100", kChooseOnloanType},
        {"借入 ", "100", QString()},        {"还款", "100", QString()},
        {"借出", "", kOnloanAmountEmpty},   {"借出", "0", kAmountNotPositive},
        {"借入", "-3", kAmountNotPositive}, {"借入", "500", QString()},
        {"借出", "0.5", QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckOnloan(QString::fromUtf8(c.type), QString::fromUtf8(c.amount)), c.message)
            << c.type << '/' << c.amount;
}

// seams holds the scripted prompter, whose questions the tests read and whose answers they set.
class OnloanTableTest : public pelmora::test::DataFileTest {
protected:
    // An Onloan table of the layout before users existed, with two rows.
    void writeOldTable() {
        // The field list has no UserNum, which the upgrade must add. RecordID is AutoInc, so the
        // two rows get ids 1 and 2, as the upgrade test expects.
        Dataset old;
        old.setFieldDefs({{"RecordID", FieldType::AutoInc, 0, false},
                          {"HappenDate", FieldType::DateTime, 0, false},
                          {"Type", FieldType::String, 10, false},
                          {"Money", FieldType::Currency, 0, false},
                          {"Actor", FieldType::String, 20, false},
                          {"Source", FieldType::String, 100, false},
                          {"Remark", FieldType::String, 500, false}});
        // This creates the table with the same title that AMissingTableIsCreatedEmpty expects
        // PrepareOnloanTable to give.
        ui::EnsureTable(old, kOnloanTable, QStringLiteral("个人借贷管理"));
        ASSERT_TRUE(ui::LoadTable(old, kOnloanTable, QString()));
        const std::tuple<QDate, const char*, double, const char*> rows[] = {
            {QDate(2006, 5, 1), "借入", 500, "王五"}, {QDate(2006, 7, 9), "借出", 200, "赵六"}};
        for (const auto& [date, type, money, actor] : rows) {
            old.append();
            old.field("HappenDate").setAsDate(date);
            old.field("Type").setAsString(QString::fromUtf8(type));
            old.field("Money").setAsCurrency(money);
            old.field("Actor").setAsString(QString::fromUtf8(actor));
            old.field("Source").setAsString(QStringLiteral("周转"));
            old.post();
        }
        ASSERT_TRUE(ui::SaveTable(old, kOnloanTable));
    }
    // Turns each stored row into one space-joined line of id, UserNum, date, direction, amount,
    // person and cause, so that whole rows are compared at once. It reads UserNum, so it suits
    // only an upgraded table.
    static QStringList stored() {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, kOnloanTable, QString()));
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next())
            out << QStringList{ds.field("RecordID").asString(),   ds.field("UserNum").asString(),
                               ds.field("HappenDate").asString(), ds.field("Type").asString(),
                               ds.field("Money").asString(),      ds.field("Actor").asString(),
                               ds.field("Source").asString()}
                       .join(' ');
        return out;
    }

    pelmora::test::ScopedSeams seams;
};

// The upgrade hands both old rows to user 1 and keeps their ids and values. A second
// PrepareOnloanTable leaves the stored bytes identical. The register shows each amount in its
// direction's column: the borrowed row has borrow 500 and a null Loan, and the lent row of 200
// shows banlance -200. User 2 sees no rows, and the user is asked nothing on the way.
TEST_F(OnloanTableTest, ATableFromBeforeUsersBecomesTheAdministratorsOnceOnly) {
    writeOldTable();
    ASSERT_TRUE(PrepareOnloanTable());
    EXPECT_EQ(stored(), (QStringList{"1 1 2006-05-01 借入 500 王五 周转",
                                     "2 1 2006-07-09 借出 200 赵六 周转"}));
    const std::string upgraded = pelmora::test::storedTables({kOnloanTable});
    ASSERT_TRUE(PrepareOnloanTable());
    EXPECT_EQ(pelmora::test::storedTables({kOnloanTable}), upgraded);

    OnloanRegister admin(1), other(2);
    ASSERT_TRUE(admin.load());
    EXPECT_EQ(admin.rows().recordCount(), 2);
    EXPECT_EQ(admin.rows().field("borrow").asCurrency(), 500);
    EXPECT_TRUE(admin.rows().field("Loan").isNull());
    admin.rows().last();
    EXPECT_EQ(admin.rows().field("banlance").asCurrency(), -200);
    ASSERT_TRUE(other.load());
    EXPECT_TRUE(other.rows().isEmpty());
    EXPECT_TRUE(seams.prompter.asked.empty());
}

// With no table at all, preparing creates it with its title, and the table loads empty.
TEST_F(OnloanTableTest, AMissingTableIsCreatedEmpty) {
    ASSERT_FALSE(storage::containerDataSet()->hasTable(kOnloanTable));
    ASSERT_TRUE(PrepareOnloanTable());
    EXPECT_EQ(storage::containerDataSet()->titleOf(kOnloanTable), "个人借贷管理");
    OnloanRegister list(1);
    ASSERT_TRUE(list.load());
    EXPECT_TRUE(list.rows().isEmpty());
}

// PrepareOnloanTable is never called here, yet load succeeds on the table written in the old
// layout. The four printed lines are the header, the two rows and a totals line, where 500
// borrowed less 200 lent gives a difference of 300.
TEST_F(OnloanTableTest, ThePrintedListTotalsBorrowedLentAndTheDifference) {
    writeOldTable();
    OnloanRegister list(1);
    ASSERT_TRUE(list.load());
    const reports::Report report = OnloanReport(list.rows());
    EXPECT_EQ(report.title, "个人借贷明细");
    const QStringList lines = pelmora::test::PrintedLines(report);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "序 号|日  期|借贷类型|姓  名|金  额|原因|备注");
    EXPECT_EQ(lines[1], "1|2006-05-01|借入|王五|500.00|周转");
    EXPECT_EQ(lines[3], "借入总计：|￥500.00|借出总计：|￥200.00|差额总计：|￥300.00");
}

class OnloanWindowTest : public test::LiabilityWindowsTest {};

// The editor is modal, so each whenModal handler is in place before the TB_Add click that shows
// it, and each handler fills one row. The first handler clicks BitBtn1 twice before the row is
// complete, and each of those clicks gives one prompt: the direction prompt first, then the amount
// prompt.
TEST_F(OnloanWindowTest, TheMenuOpensTheRegisterWhoseRowsNeedADirectionAndAnAmount) {
    auto* window = open<TFm_Onloan>("M_Onloan");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Fm_Onloan(), window);
    EXPECT_EQ(window->windowTitle(), "个人借贷管理");
    EXPECT_EQ(captions(window->grid()),
              (QStringList{"序号", "时间", "姓名", "原因", "备注", "借入", "借出"}));

    whenModal<TFm_OnloanEdit>([](TFm_OnloanEdit* editor) {
        EXPECT_EQ(editor->windowTitle(), "借贷信息维护");
        auto* type = child<QComboBox>(editor, "DBCmb_Type");
        // Only two items are offered, yet the box is editable, so a typed direction has to get
        // past the checks.
        EXPECT_EQ(type->count(), 2);
        EXPECT_TRUE(type->isEditable()) << "any direction may be typed";
        child(editor, "BitBtn1")->click();  // no direction
        ASSERT_NO_FATAL_FAILURE(pelmora::test::chooseByKeys(type, QStringLiteral("借入")));
        child(editor, "BitBtn1")->click();  // no amount
        typeInto(editor, "DBCalcEdit1", QStringLiteral("500"));
        typeInto(editor, "DBEdit_Actor", QStringLiteral("王五"));
        child(editor, "BitBtn1")->click();
    });
    child(window, "TB_Add")->click();
    whenModal<TFm_OnloanEdit>([](TFm_OnloanEdit* editor) {
        ASSERT_NO_FATAL_FAILURE(pelmora::test::chooseByKeys(child<QComboBox>(editor, "DBCmb_Type"),
                                                            QStringLiteral("借出")));
        typeInto(editor, "DBCalcEdit1", QStringLiteral("200"));
        child(editor, "BitBtn1")->click();
    });
    child(window, "TB_Add")->click();
    // A direction of the user's own, typed with blanks around it, is stored trimmed and counts
    // as lent.
    whenModal<TFm_OnloanEdit>([](TFm_OnloanEdit* editor) {
        auto* type = child<QComboBox>(editor, "DBCmb_Type");
        type->setFocus();
        pelmora::test::typeText(type->lineEdit(), QStringLiteral(" 转借 "));
        typeInto(editor, "DBCalcEdit1", QStringLiteral("50"));
        child(editor, "BitBtn1")->click();
    });
    child(window, "TB_Add")->click();
    // Both prompts come from the first row; the second and third rows were accepted at their first
    // click.
    EXPECT_EQ(seams.prompter.texts(), (QStringList{kChooseOnloanType, kOnloanAmountEmpty}));
    ui::TdxDBGrid* grid = window->grid();
    EXPECT_EQ(grid->footerText(grid->columnByField(QStringLiteral("borrow"))), "￥500.00");
    // The Loan footer of 250 is the 200 lent plus the 50 of the typed direction. That direction is
    // not 借入, so it counts as lent.
    EXPECT_EQ(grid->footerText(grid->columnByField(QStringLiteral("Loan"))), "￥250.00");
    EXPECT_EQ(grid->footerText(grid->columnByField(QStringLiteral("Remark"))), "合计：");
    Dataset stored;
    ASSERT_TRUE(ui::LoadTable(stored, kOnloanTable, QString()));
    EXPECT_EQ(stored.recordCount(), 3);
    EXPECT_EQ(stored.field("UserNum").asInteger(), 1);
    stored.last();
    EXPECT_EQ(stored.field("Type").asString(), QStringLiteral("转借"));

    QString title;
    // The preview is modal too, so the handler closes it itself and keeps only its report title
    // for the check.
    whenModal<reports::TrbPrintPreview>([&title](reports::TrbPrintPreview* preview) {
        title = preview->report().title;
        preview->close();
    });
    child(window, "TB_Print")->click();
    EXPECT_EQ(title, "个人借贷明细");

    // Deletion asks for confirmation first; the scripted Yes lets it go through, leaving 2 of the
    // 3 stored rows.
    seams.prompter.answers = {Answer::Yes};
    child(window, "TB_Delete")->click();
    ASSERT_TRUE(ui::LoadTable(stored, kOnloanTable, QString()));
    EXPECT_EQ(stored.recordCount(), 2);
}

}  // namespace
}  // namespace pelmora::liabilities
