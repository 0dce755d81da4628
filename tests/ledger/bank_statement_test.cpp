// The bank-statement import without windows: the heading search, the movements of a bank's GBK
// export, conversion failures that list nothing, and the movements posted to the ledger.

#include "ledger/bank_statement_import.h"

#include "base/gbk.h"
#include "ledger/account_balance.h"
#include "ledger/ledger_fixture.h"
#include "platform/sheets_test_support.h"
#include "ui/table_reports.h"

namespace pelmora::ledger::test {
namespace {

// Fixture for the statement tests; SetUp adds the catalogue tables AccountManage, TransferDetail
// and BalanceDetail to the ledger fixture's data file before any test body runs.
class BankStatementTest : public LedgerTest {
protected:
    void SetUp() override {
        // ASSERT_NO_FATAL_FAILURE stops SetUp here if the base fixture failed, so no tables are
        // created on a broken fixture.
        ASSERT_NO_FATAL_FAILURE(LedgerTest::SetUp());
        for (const char* t : {"AccountManage", "TransferDetail", "BalanceDetail"}) pelmora::test::createCatalogueTable(t);
    }

    // Writes the text as GBK bytes into the fixture's directory and returns the full path, so a
    // hand-built statement reaches ReadBankStatement in the same encoding as the bank's export.
    QString writeGbk(const char* name, const QString& text) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        sheets::testing::writeBytes(path, QByteArray::fromStdString(gbk::fromUnicode(text)));
        return path;
    }

    // Each row as "date|remark|income|payout|type|money".
    static QStringList listed(const std::vector<StatementRow>& rows) {
        // An empty optional becomes an empty field, so an income row shows "||" where its payout
        // would be; two decimals make 8500 print as 8500.00 and 12.35 stay 12.35.
        const auto amount = [](const std::optional<double>& v) { return v ? QString::number(*v, 'f', 2) : QString(); };
        QStringList out;
        for (const StatementRow& r : rows)
            out << QStringList{r.date.toString(Qt::ISODate), r.remark, amount(r.income), amount(r.payout), r.type,
                               amount(r.money)}
                       .join(u'|');
        return out;
    }
};

TEST_F(BankStatementTest, TheBanksExportIsReadFromTwoRowsBelowItsHeading) {
    std::vector<StatementRow> rows;
    const StatementReadResult read =
        ReadBankStatement(QStringLiteral(PELMORA_FIXTURES_DIR "/sheets/statement-gbk.csv"), rows);
    // On failure the reader's status message is printed, showing which cell stopped the read.
    ASSERT_TRUE(read.ok()) << read.status.message();
    // The heading is in row 3, so row 5 is the first movement; the blank row 9 ends the list
    // before the totals row.
    EXPECT_EQ(listed(rows), (QStringList{"2024-03-01|工资|8500.00||收入|8500.00",
                                         "2024-03-02|消费||326.40|支出|326.40",
                                         "2024-03-05|转账||1000.00|支出|1000.00",
                                         "2024-03-06|利息|12.35||收入|12.35"}));
}

TEST_F(BankStatementTest, WithoutTheHeadingRowTwoIsTheFirstMovement) {
    // Row 1 holds the headings, so reading starts at row 2; "2,000.00" in quotes parses to
    // 2000.00, a date with a time keeps only the date, a row with no amounts is still listed with
    // empty fields, and the blank date of the last row ends the list before its totals.
    const QString path = writeGbk("plain.csv",
                                  "日期,摘要,,,收入,支出\n"
                                  "2024-04-01,房租,,,,\"2,000.00\"\n"
                                  "2024-04-02 08:30:00,退款,,,15,\n"
                                  "2024-04-03,说明行,,,,\n"
                                  " ,合计,,,15,2000\n");
    std::vector<StatementRow> rows;
    ASSERT_TRUE(ReadBankStatement(path, rows).ok());
    EXPECT_EQ(listed(rows), (QStringList{"2024-04-01|房租||2000.00|支出|2000.00", "2024-04-02|退款|15.00||收入|15.00",
                                         "2024-04-03|说明行||||"}));
}

// Each case puts the heading in row 1, a blank row 2, a good movement in row 3 and the bad line in
// row 4; columns count from 1, so the date is column 1, income column 5 and payout column 6.
TEST_F(BankStatementTest, ACellThatDoesNotConvertListsNothingAndNamesRowAndCell) {
    const struct {
        const char* line;
        int column;
        const char* message;
    } cases[] = {
        {"2024-13-01,错日期,,,5,", 1, "“2024-13-01”不是有效的日期"},
        {"2024-04-02 25:00:00,错时间,,,5,", 1, "“2024-04-02 25:00:00”不是有效的日期"},
        {"2024-04-02,错金额,,,五元,", 5, "“五元”不是有效的金额"},
        {"2024-04-02,错金额,,,,1.2.3", 6, "“1.2.3”不是有效的金额"},
        {"2024-04-02,错金额,,,nan,", 5, "“nan”不是有效的金额"},
        {"2024-04-02,错金额,,,,-inf", 6, "“-inf”不是有效的金额"},
        {"2024-04-02,错金额,,,1e20,", 5, "“1e20”超出金额范围"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Every case rewrites the same bad.csv, so no earlier case's content is left in the file.
        const QString path = writeGbk("bad.csv", QStringLiteral("交易日期\n\n2024-04-01,好的,,,1,\n") +
                                                     QString::fromUtf8(c.line) + "\n");
        std::vector<StatementRow> rows;
        const StatementReadResult read = ReadBankStatement(path, rows);
        EXPECT_FALSE(read.ok());
        // Row 3 converted before row 4 failed, yet nothing is kept: a failed read lists no rows at
        // all.
        EXPECT_TRUE(rows.empty());
        EXPECT_EQ(read.row, 4);
        EXPECT_EQ(read.column, c.column);
        EXPECT_EQ(read.status.message(), c.message);
        EXPECT_EQ(StatementFailureText(path, read), QStringLiteral("数据文件“%1”第4行第%2列的%3。没有列出任何记录。")
                                                        .arg(path)
                                                        .arg(c.column)
                                                        .arg(QString::fromUtf8(c.message)));
    }
    // A missing file has no cell to name, so row stays 0 and the failure text switches to the
    // cannot-read form without row or column.
    std::vector<StatementRow> rows;
    const QString missing = dir.filePath(QStringLiteral("无.csv"));
    const StatementReadResult read = ReadBankStatement(missing, rows);
    EXPECT_EQ(read.row, 0);
    EXPECT_EQ(StatementFailureText(missing, read), QStringLiteral("无法读取数据文件“%1”：文件不存在。").arg(missing));
}

TEST_F(BankStatementTest, MovementsBecomeEntriesOfTheAccountAndMemberWithTheirBalance) {
    Dataset accounts;
    ASSERT_TRUE(ui::LoadTable(accounts, kAccountTable, QString()));
    // Both accounts start with IsReCalcBalance 0, so the last check shows that only the account
    // the movements were posted to was flagged.
    for (const char* alias : {"工行卡", "现金"}) {
        accounts.append();
        accounts.field("UserNum").setAsInteger(kUser);
        accounts.field("AccountAlias").setAsString(QString::fromUtf8(alias));
        accounts.field("IsReCalcBalance").setAsInteger(0);
        accounts.post();
    }
    ASSERT_TRUE(ui::SaveTable(accounts, kAccountTable));
    accounts.first();
    // card is the RecordID of the first account row, the one the AccountName check expects to be
    // 工行卡.
    const int card = accounts.field("RecordID").asInteger();

    std::vector<StatementRow> rows;
    ASSERT_TRUE(ReadBankStatement(QStringLiteral(PELMORA_FIXTURES_DIR "/sheets/statement-gbk.csv"), rows).ok());
    ASSERT_TRUE(ImportBankStatement(kUser, rows, card, 0));
    EXPECT_EQ(column(kQuorvexTable, "UserNum=1", "Source"), (QStringList{"工资", "消费", "转账", "利息"}));
    EXPECT_EQ(column(kQuorvexTable, "UserNum=1", "Remark"), (QStringList{"工资", "消费", "转账", "利息"}));
    EXPECT_EQ(column(kQuorvexTable, "UserNum=1", "Account"), QStringList(4, QString::number(card)));
    EXPECT_EQ(column(kQuorvexTable, "UserNum=1", "AccountName"), QStringList(4, QStringLiteral("工行卡")));
    // The running balance after each movement: 8500, 8500 − 326.40 = 8173.6, 8173.6 − 1000 =
    // 7173.6, then 7173.6 + 12.35 = 7185.95.
    EXPECT_EQ(column(kQuorvexTable, "UserNum=1", "RealBalance"), (QStringList{"8500", "8173.6", "7173.6", "7185.95"}));
    EXPECT_EQ(column(kAccountTable, "IsReCalcBalance=1", "AccountAlias"), QStringList{"工行卡"});
}

}  // namespace
}  // namespace pelmora::ledger::test
