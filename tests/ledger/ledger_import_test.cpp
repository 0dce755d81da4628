// The mapped ledger import without windows: the field lists, the date and amount rules, the
// look-ups, and all-or-nothing on files written by other programs.

#include "ledger/ledger_import.h"

#include <cmath>

#include "ledger/account_balance.h"
#include "ledger/ledger_fixture.h"
#include "platform/sheets_test_support.h"
#include "support/table_rows.h"
#include "ui/table_reports.h"

namespace pelmora::ledger::test {
namespace {

using spreadsheets::ImportResult;
using spreadsheets::MappedSheetImport;

// A fixed today is passed both to the date rule and to the run, so every fallback date in the
// expected rows is 2024-03-15.
const QDate kToday(2024, 3, 15);

QString fixture(const char* name) { return QStringLiteral(PELMORA_FIXTURES_DIR "/sheets/") + QString::fromUtf8(name); }

// Adds the tables the import reads and marks, plus three accounts of the user. 备用金 is never named
// in any sheet, so it checks that the import marks only the accounts it touched.
class LedgerImportTest : public LedgerTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LedgerTest::SetUp());
        for (const char* t : {"AccountManage", "CustomSet", "TransferDetail", "BalanceDetail"})
            pelmora::test::createCatalogueTable(t);
        bank = addAccount(QStringLiteral("工商银行"));
        cash = addAccount(QStringLiteral("现金"));
        other = addAccount(QStringLiteral("备用金"));
    }

    // IsReCalcBalance starts at 0, so staleAccounts lists only accounts the import marked.
    static int addAccount(const QString& alias, int user = kUser) {
        return pelmora::test::appendRow(kAccountTable, [&](Dataset& ds) {
            ds.field("UserNum").setAsInteger(user);
            ds.field("AccountAlias").setAsString(alias);
            ds.field("IsReCalcBalance").setAsInteger(0);
        });
    }

    static int addMember(const QString& name) { return pelmora::test::addFamilyMember(name, kUser); }

    // Field number n fills slot n-1 of the five, and the slots left out stay default-constructed.
    static void showCustomFields(std::initializer_list<std::pair<int, const char*>> shown) {
        std::array<pelmora::test::StoredCustomField, 5> fields;
        for (const auto& [number, name] : shown) fields[size_t(number - 1)] = {1, {}, QString::fromUtf8(name)};
        pelmora::test::writeCustomSet(kUser, fields);
    }

    QString writeCsv(const char* name, const QByteArray& utf8) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        sheets::testing::writeBytes(path, utf8);
        return path;
    }

    // Opens the sheet with the user's field list and runs the import.
    ImportResult importFile(const QString& path, const LedgerImportDefaults& defaults = {},
                            const std::function<void(MappedSheetImport&)>& remap = {}) {
        // The sheet is opened with the same field list the import uses, so the heads map
        // automatically; the remap hook can change that mapping before run reads the rows.
        const LedgerSheetImport ledger(kUser);
        MappedSheetImport sheet(ledger.fields());
        EXPECT_TRUE(sheet.open(path));
        if (remap) remap(sheet);
        ui::NoProgress quiet;
        return ledger.run(sheet, defaults, kToday, quiet);
    }

    // The user's rows, in date order, as "date|Type|Money|Income|PayOut|Source|HappenTypeNum|
    // Account|AccountName|FamilyMemberName|Remark|RealBalance".
    static QStringList ledgerRows() {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, kQuorvexTable, QStringLiteral("UserNum=1")));
        // Sorting by RecordDate and then RecordID keeps rows of the same date in the order they
        // were stored.
        ds.setIndexFieldNames("RecordDate;RecordID");
        QStringList rows;
        for (ds.first(); !ds.eof(); ds.next()) {
            QStringList f;
            for (const char* name : {"RecordDate", "Type", "Money", "Income", "PayOut", "Source", "HappenTypeNum",
                                     "Account", "AccountName", "FamilyMemberName", "Remark", "RealBalance"})
                f << ds.field(name).asString();
            rows << f.join(u'|');
        }
        return rows;
    }

    static QString row(const QStringList& fields) { return fields.join(u'|'); }

    static QStringList staleAccounts() {
        return column(kAccountTable, QStringLiteral("IsReCalcBalance=1"), "AccountAlias");
    }

    int bank = 0, cash = 0, other = 0;
};

// Dashes, slashes, dots, eight digits, surrounding spaces and a trailing time are all read. Blank,
// non-date and impossible dates such as month 13 or 2024-02-30 fall back to today rather than
// failing.
TEST(LedgerImportRules, DatesTakeSlashesEightDigitsAndFallBackToToday) {
    const struct {
        const char* cell;
        QDate date;
    } cases[] = {
        {"2024-03-05", {2024, 3, 5}},  {"2024/3/6", {2024, 3, 6}},   {"20240307", {2024, 3, 7}},
        {" 2024-3-8 ", {2024, 3, 8}},  {"2024.03.09", {2024, 3, 9}}, {"2024-03-10 13:45:30", {2024, 3, 10}},
        {"", kToday},                  {"   ", kToday},              {"明天", kToday},
        {"20241332", kToday},          {"2024-02-30", kToday},
    };
    for (const auto& c : cases) EXPECT_EQ(ImportedDate(QString::fromUtf8(c.cell), kToday), c.date) << c.cell;
}

// Blank cells are accepted as 0, and commas are dropped before parsing. 922337203685477 is
// accepted while -1e15 is refused as out of range.
TEST(LedgerImportRules, AmountsLoseThousandsSeparatorsAndRefuseWhatIsNoAmount) {
    const struct {
        const char* cell;
        double amount;
        bool refused;
    } cases[] = {
        {"1,234.50", 1234.5, false},
        {" 12 ", 12, false},
        {"-0.1", -0.1, false},
        {"", 0, false},
        {"  ", 0, false},
        {"abc", 0, true},
        {"nan", 0, true},
        {"inf", 0, true},
        {"12元", 0, true},
        {"1e20", 0, true},
        {"-1e15", 0, true},
        {"922337203685477", 922337203685477, false},
    };
    for (const auto& c : cases) {
        // The amount starts at -1, and every case expects its listed value, so a refused cell
        // still leaves the output at 0.
        double amount = -1;
        const Status s = ImportedAmount(QString::fromUtf8(c.cell), amount);
        EXPECT_EQ(!s.isOk(), c.refused) << c.cell;
        EXPECT_EQ(amount, c.amount) << c.cell;
    }
    double amount = 0;
    // The messages quote the trimmed cell and tell an out-of-range number apart from text that is
    // not an amount.
    EXPECT_EQ(ImportedAmount(QStringLiteral(" 1e20 "), amount).message(), "“1e20”超出金额范围");
    EXPECT_EQ(ImportedAmount(QStringLiteral(" abc "), amount).message(), "“abc”不是有效的金额");
}

// Seven fields are fixed. Each custom field shown in CustomSet is added after them in its number's
// order, both for import and for export.
TEST_F(LedgerImportTest, FieldListsCarryTheShownCustomFields) {
    const auto captions = [](const std::vector<spreadsheets::ImportField>& fields) {
        QStringList out;
        for (const auto& f : fields) out << f.InnerEnFieldName + "=" + f.InnerFieldName;
        return out;
    };
    const QStringList fixed = {"RecordDate=发生日期", "Source=收支分类", "Income=收入", "Payout=支出",
                               "Remark=说明", "FamilyMemberName=收支人员", "AccountName=所属帐户"};
    EXPECT_EQ(captions(LedgerSheetImport(kUser).fields()), fixed);
    // Without custom fields the export list has ten columns: nine fixed ones, then
    // FamilyMemberName at index 9, with the custom columns after it.
    EXPECT_EQ(LedgerExportFields({}).captions.size(), 10);

    showCustomFields({{2, "发票号"}, {4, "地点"}});
    EXPECT_EQ(captions(LedgerSheetImport(kUser).fields()),
              (fixed + QStringList{"CustomField2=发票号", "CustomField4=地点"}));
    const ExportFieldList exported = LedgerExportFields(ShownCustomFields(kUser));
    EXPECT_EQ(exported.names.mid(9), (QStringList{"FamilyMemberName", "CustomField2", "CustomField4"}));
    EXPECT_EQ(exported.captions.mid(10), (QStringList{"发票号", "地点"}));
    EXPECT_EQ(exported.names.mid(0, 9), (QStringList{"RecID", "RecordDate", "Source", "AccountName", "Type",
                                                      "Income", "Payout", "RealBalance", "Remark"}));

    // Custom columns map by their names and land in their own fields.
    ASSERT_TRUE(importFile(writeCsv("custom.csv", "发票号,地点,支出\nNo.7,北京,5\n")).ok());
    Dataset ds;
    ASSERT_TRUE(ui::LoadTable(ds, kQuorvexTable, QStringLiteral("UserNum=1")));
    ds.first();
    EXPECT_EQ(ds.field("CustomField2").asString(), QStringLiteral("No.7"));
    EXPECT_EQ(ds.field("CustomField4").asString(), QStringLiteral("北京"));
    EXPECT_EQ(ds.field("RecordDate").asDate(), kToday);  // no date column: today
}

// The ledger sheets of other programs: heads 发生日期, 收支分类, 收入, 支出, 帐户, 备注.
class LedgerImportFixtureTest : public LedgerImportTest, public ::testing::WithParamInterface<const char*> {};

// Runs once per file that another program wrote. A category is looked up by name under the root
// matching the row's type, so the income 工资 wins over the payout one that was added first.
// Balances run over the rows: 1234.5, then 0 after paying 1234.5, -12.3, 87.69 after 99.99 income,
// -112.31, and -112.31 again after the payout of 0.
TEST_P(LedgerImportFixtureTest, MapsByHeadsAndImportsEveryRowWithLookUpsAndBalances) {
    // 工资 exists under both roots, the payout one first.
    addCategory(QStringLiteral("工资"), kPayout);
    const int incomeSalary = addCategory(QStringLiteral("工资"), kIncome);
    const int dining = addCategory(QStringLiteral("外出就餐"), kPayout);

    const ImportResult result = importFile(fixture(GetParam()), {}, [](MappedSheetImport& sheet) {
        QList<int> automatic;
        for (const spreadsheets::MapRow& m : sheet.map()) automatic << m.InnerFieldNum;
        // The four heads that are captions of the list map by themselves, 帐户 and 备注 do not.
        EXPECT_EQ(automatic, (QList<int>{1, 2, 3, 4, 0, 0}));
        sheet.setEntry(5, 7);  // 帐户 -> 所属帐户
        sheet.setEntry(6, 5);  // 备注 -> 说明
    });
    ASSERT_TRUE(result.ok()) << result.status.message();
    // All six data rows are imported, including the one with an empty date cell.
    EXPECT_EQ(result.rowsImported, 6);
    const QString salary = QString::number(incomeSalary), diningId = QString::number(dining);
    const QString bankId = QString::number(bank), cashId = QString::number(cash);
    EXPECT_EQ(ledgerRows(),
              (QStringList{
                  row({"2024-03-05", "收入", "1234.5", "1234.5", "", "工资", salary, bankId, "工商银行", "", "三月工资", "1234.5"}),
                  row({"2024-03-06", "支出", "1234.5", "", "1234.5", "外出就餐", diningId, cashId, "现金", "", "朋友聚餐，AA制", "0"}),
                  row({"2024-03-07", "支出", "12.3", "", "12.3", "交通费", "", cashId, "现金", "", "010010", "-12.3"}),
                  // An account that names none of the user's links none but keeps its name.
                  row({"2024-03-08", "收入", "99.99", "99.99", "", "利息收入", "", "", "招商银行", "", "6222021234567890123", "87.69"}),
                  row({"2024-03-09", "支出", "200", "", "200", "服装", "", "", "信用卡", "", "冬装 外套", "-112.31"}),
                  // The empty date cell takes today; 收入 0 with no 支出 is a payout of 0.
                  row({"2024-03-15", "支出", "0", "", "0", "其他收入", "", cashId, "现金", "", "", "-112.31"}),
              }));
    // Only the two accounts that received rows are marked for recalculation.
    EXPECT_EQ(staleAccounts(), (QStringList{"工商银行", "现金"}));
}

INSTANTIATE_TEST_SUITE_P(OtherPrograms, LedgerImportFixtureTest,
                         ::testing::Values("ledger-xlwt.xls", "ledger-openpyxl.xlsx", "ledger-gbk.csv"));

// A row with both amounts becomes an income of 100 and its 30 is dropped. The default account and
// member fill only empty cells: row two keeps 现金 and 李四, and row three keeps its unknown names
// without ids. Balances: 100, then 100 after the payout of 0, then 1100 after the quoted "1,000".
TEST_F(LedgerImportTest, IncomeWinsOverPayoutAndDefaultsFillOnlyEmptyCells) {
    const int zhang = addMember(QStringLiteral("张三"));
    addMember(QStringLiteral("李四"));
    const QString path = writeCsv("both.csv",
                                  "发生日期,收入,支出,所属帐户,收支人员\n"
                                  "2024-03-01,100,30,,\n"
                                  "2024-03-02,,,现金,李四\n"
                                  "2024-03-03,\"1,000\",,无此帐户,无此人\n");
    ASSERT_TRUE(importFile(path, {bank, zhang}).ok());
    const QString bankId = QString::number(bank), cashId = QString::number(cash);
    EXPECT_EQ(ledgerRows(), (QStringList{
                                row({"2024-03-01", "收入", "100", "100", "", "", "", bankId, "工商银行", "张三", "", "100"}),
                                row({"2024-03-02", "支出", "0", "", "0", "", "", cashId, "现金", "李四", "", "100"}),
                                row({"2024-03-03", "收入", "1000", "1000", "", "", "", "", "无此帐户", "无此人", "", "1100"}),
                            }));
    EXPECT_EQ(staleAccounts(), (QStringList{"工商银行", "现金"}));
}

// Each value of r is the file row, with the head as row 1, so the bad cell sits on row 500.
TEST_F(LedgerImportTest, AFailingRowInTheMiddleOfAThousandLeavesLedgerAndAccountsUnchanged) {
    addLedgerRow(0, QStringLiteral("早餐"));
    // The stored bytes of both tables are taken before the run and must be unchanged after it.
    const std::string before = pelmora::test::storedTables({"Quorvex", "AccountManage"});
    QByteArray rows = "发生日期,收支分类,收入,支出,所属帐户\n";
    for (int r = 2; r <= 1001; ++r)
        rows += "2024-03-01,餐饮,," + QByteArray(r == 500 ? "1e20" : "12.5") + ",现金\n";
    const ImportResult result = importFile(writeCsv("thousand.csv", rows));
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.failedRow, 500);
    EXPECT_EQ(spreadsheets::ImportFailureText(result),
              "导入出错：第500行，支出：“1e20”超出金额范围。\n没有导入任何数据。");
    EXPECT_EQ(pelmora::test::storedTables({"Quorvex", "AccountManage"}), before);
    // The failure comes back in the result only, and no message box is asked.
    EXPECT_TRUE(seams.prompter.asked.empty());
}

TEST_F(LedgerImportTest, AnAmountThatIsNoNumberRefusesTheImportAtItsRow) {
    const std::string before = pelmora::test::storedTables({"Quorvex", "AccountManage"});
    const ImportResult result = importFile(writeCsv(
        "abc.csv",
        "发生日期,收支分类,支出,所属帐户\n2024-03-01,餐饮,12,现金\n2024-03-02,餐饮,abc,现金\n"));
    EXPECT_FALSE(result.ok());
    // Row 3 is the second data row. The first row, which was valid, is not stored either.
    EXPECT_EQ(result.failedRow, 3);
    EXPECT_EQ(spreadsheets::ImportFailureText(result),
              "导入出错：第3行，支出：“abc”不是有效的金额。\n没有导入任何数据。");
    // A failed import has no summary text.
    EXPECT_TRUE(spreadsheets::ImportSummaryText(result).isEmpty());
    EXPECT_EQ(pelmora::test::storedTables({"Quorvex", "AccountManage"}), before);
}

// A payout of 0 (a row without amounts) is a zero everywhere: its signed copy and the running
// balance are +0, so no list or sheet shows "-0.00".
TEST_F(LedgerImportTest, AZeroPayoutLeavesNoNegativeZero) {
    ASSERT_TRUE(
        importFile(
            writeCsv("zero.csv", "发生日期,收支分类,支出\n2024-03-01,餐饮,\n2024-03-02,餐饮,0\n"))
            .ok());
    Dataset ds;
    ASSERT_TRUE(ui::LoadTable(ds, kQuorvexTable, QStringLiteral("UserNum=1")));
    ASSERT_EQ(ds.recordCount(), 2);
    for (ds.first(); !ds.eof(); ds.next()) {
        for (const char* name : {"Money", "PayOut", "banlance", "RealBalance"}) {
            EXPECT_EQ(ds.field(name).asFloat(), 0) << name;
            // A negative zero compares equal to 0, so the sign bit is checked separately.
            EXPECT_FALSE(std::signbit(ds.field(name).asFloat())) << name;
        }
    }
}

// €, 😀 and a remark of 300 Chinese characters: the euro sign is GBK, the emoji is not and
// becomes "?", the remark is cut to the 500 bytes of its field; all are stored, and the summary
// says which rows changed.
TEST_F(LedgerImportTest, TextsTheLedgerCannotHoldAreStoredChangedAndListedInTheSummary) {
    // Cut to a field of 500 bytes, 300 of these two-byte characters keep 250.
    const QString remark = QString(300, QChar(0x8D26));  // 账 ×300
    QByteArray rows = "发生日期,收支分类,支出,说明\n";
    rows += "2024-03-01,餐饮,5,€5 早餐\n";
    rows += "2024-03-02,餐饮,6,晚饭😀\n";
    rows += "2024-03-03,餐饮,7," + remark.toUtf8() + "\n";
    rows += "2024-03-04,😀,8," + remark.toUtf8() + "\n";
    const ImportResult result = importFile(writeCsv("texts.csv", rows));
    ASSERT_TRUE(result.ok()) << result.status.message();
    EXPECT_EQ(result.rowsImported, 4);
    // Row numbers count the head as row 1. Row 5 has both an emoji in Source and an over-long
    // remark, so it appears in both lists.
    EXPECT_EQ(result.textChanges.replacedRows(), (std::vector<int>{3, 5}));
    EXPECT_EQ(result.textChanges.cutRows(), (std::vector<int>{4, 5}));
    EXPECT_EQ(spreadsheets::ImportSummaryText(result),
              "导入完成，共导入4条记录。\n"
              "2行的文字含有数据文件不能保存的字符，已替换为“?”：第3、5行。\n"
              "2行的文字超过了字段的长度，已截断：第4、5行。");
    EXPECT_EQ(column(kQuorvexTable, QStringLiteral("UserNum=1"), "Remark"),
              (QStringList{QStringLiteral("€5 早餐"), QStringLiteral("晚饭?"), remark.left(250),
                           remark.left(250)}));
    // The emoji in the category cell becomes "?" in Source as well.
    EXPECT_EQ(column(kQuorvexTable, QStringLiteral("UserNum=1"), "Source").last(), "?");
}

TEST_F(LedgerImportTest, TheSummaryNamesTheFirstFiveRowsOfMany) {
    QByteArray rows = "支出,说明\n";
    // Eight data rows on file rows 2 to 9, each with an emoji remark.
    for (int r = 2; r <= 9; ++r) rows += "1,😀\n";
    const ImportResult result = importFile(writeCsv("many.csv", rows));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(spreadsheets::ImportSummaryText(result),
              "导入完成，共导入8条记录。\n8行的文字含有数据文件不能保存的字符，已替换为“?"
              "”：第2、3、4、5、6行等。");
}

// Saving the account marks fails, and the ledger rows are not stored either. failedRow 0 marks a
// failure that belongs to no sheet row.
TEST_F(LedgerImportTest, AFailedSaveOfTheAccountMarksWritesNoRowEither) {
    const std::string before = pelmora::test::storedTables({"Quorvex", "AccountManage"});
    failSavesOf("AccountManage");
    const ImportResult result = importFile(writeCsv("one.csv", "支出,所属帐户\n5,现金\n"));
    // Saves are allowed again right after the run, before anything else reads or writes the file.
    allowSaves();
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.failedRow, 0);
    EXPECT_TRUE(spreadsheets::ImportFailureText(result).startsWith(
        QStringLiteral("导入出错：数据文件写入失败")));
    EXPECT_EQ(pelmora::test::storedTables({"Quorvex", "AccountManage"}), before);
    EXPECT_TRUE(ledgerRows().isEmpty());
}

// The name is trimmed, and a category that exists only under the payout root is still found for an
// income row.
TEST_F(LedgerImportTest, ACategoryOfOnlyTheOtherRootIsStillFound) {
    const int travel = addCategory(QStringLiteral("差旅"), kPayout);
    ASSERT_TRUE(importFile(writeCsv("travel.csv", "收支分类,收入\n 差旅 ,50\n")).ok());
    EXPECT_EQ(column(kQuorvexTable, QStringLiteral("UserNum=1"), "HappenTypeNum"),
              QStringList{QString::number(travel)});
}

}  // namespace
}  // namespace pelmora::ledger::test
