// The table check upgrading tables stored in older layouts and versions: the converted rows,
// the references that follow them, the raised markers, and a failure leaving every table of a
// conversion as it was.

#include <functional>

#include "platform/ini_file.h"
#include "securities/fund_lists.h"
#include "table_check_fixture.h"
#include "ui/table_reports.h"

namespace pelmora::storage::test {
namespace {

// Builds the account layout that lacks these eight fields. The first test shows the check adding
// each of them back and filling them with the values it expects.
std::vector<FieldDef> oldAccounts() {
    return layoutWithout("AccountManage", {"OrderNum", "OldAccountID", "IsLogout", "TransferIncome",
                                           "TransferPayout", "ThisYear", "TransferThisYearTimes",
                                           "IsReCalcBalance"});
}

// The ledger as its first layout stored it.
std::vector<FieldDef> oldLedger() {
    // OldRecordID is one of the fields dropped here. After the rebuild it holds each row's stored
    // RecordID, which the ledger test reads back as 11, 10 and 12.
    return layoutWithout(
        "Quorvex",
        {"OrderNum", "Flag", "IsDelete", "AccountName", "FamilyMemberName", "RecordColor",
         "CustomField1", "CustomField2", "CustomField3", "CustomField4", "CustomField5",
         "OldRecordID", "Income", "banlance", "PayOut", "HasDetail", "ProjectID", "ProjectName"});
}

// Account 5 is complete, but account 9 has neither UserNum nor alias and carries StandbyField1 =
// 1. The transfer names both accounts, so renumbering 5→1 and 9→2 must turn it into 2/1.
void storeOldAccounts() {
    store("AccountManage", oldAccounts(),
          {{{"RecordID", "5"}, {"UserNum", "1"}, {"AccountAlias", "工资卡"}},
           {{"RecordID", "9"}, {"StandbyField1", "1"}}});
    // TransferInfo already has the current layout, so only its account references change. It is
    // also the table whose save is made to fail in the failure test.
    store("TransferInfo", currentLayout("TransferInfo"),
          {{{"RecordID", "1"}, {"SourceAccount", "9"}, {"DestAccount", "5"}}});
}

// The RecordIDs 10, 11 and 12 are not in date order. Row 11 (January 5) is the earliest and
// becomes number 2, after the inserted opening row. Rows 10 and 12 share February 1 and become 3
// and 4.
void storeOldLedger() {
    // Row 12 has no Money, no Account and no RecordType. It shows how empty inputs come out:
    // PayOut 0, banlance 0, no account name, and RecordType 1.
    store("Quorvex", oldLedger(),
          {{{"RecordID", "10"},
            {"RecordDate", "2024-02-01"},
            {"Type", "支出"},
            {"Money", "30"},
            {"Source", "餐饮"},
            {"Account", "5"},
            {"FamilyMemberNum", "2"},
            {"UserNum", "1"},
            {"RecordType", "1"}},
           {{"RecordID", "11"},
            {"RecordDate", "2024-01-05"},
            {"Type", "收入"},
            {"Money", "100"},
            {"Source", "工资"},
            {"Account", "5"}},
           {{"RecordID", "12"},
            {"RecordDate", "2024-02-01"},
            {"Type", "支出"},
            {"Source", "其他"},
            {"UserNum", "2"}}});
    // This line item names ledger row 11, so after the rebuild it must name that row's new number,
    // 2.
    store("BalanceDetail", currentLayout("BalanceDetail"),
          {{{"RecordID", "1"}, {"BalanceID", "11"}, {"Title", "明细"}}});
}

// Accounts are renumbered 1, 2 in stored RecordID order. Every table, plus the two ini keys that
// hold an account number, must be rewritten with the same old→new map.
TEST_F(TableCheckTest, AccountsWithoutOrderNumAreRenumberedAndEveryReferenceFollows) {
    storeOldAccounts();
    // Account 9 exists, account 7 does not, and row 3 has no account. The expectations below show
    // these come out as 2, 0 and empty.
    store("Quorvex", currentLayout("Quorvex"),
          {{{"RecordID", "1"}, {"Account", "9"}},
           {{"RecordID", "2"}, {"Account", "7"}},
           {{"RecordID", "3"}}});
    store("StockAccount", currentLayout("StockAccount"),
          {{{"RecordID", "1"}, {"BankAcountID", "5"}}});
    // A table whose reference cannot be mapped keeps its rows; the others go on.
    store("CreditInfo", layoutWithout("CreditInfo", {"AcountID"}),
          {{{"RecordID", "1"}, {"Remark", "x"}}});
    // DebtInfo names account 5 in the current layout, so it must become 1 even though the
    // CreditInfo conversion above could not be mapped.
    store("DebtInfo", currentLayout("DebtInfo"), {{{"RecordID", "1"}, {"AccountID", "5"}}});
    const QString ini = appState().SysParamIniFile;
    // Only LastAccount and DefaultAccountID under the user section are followed. Other under the
    // same section and Account under Public are set to 9 to show they stay untouched.
    platform::WriteIniString(ini, "User:1", "LastAccount", "9");
    platform::WriteIniString(ini, "User:1", "DefaultAccountID", "5");
    platform::WriteIniString(ini, "User:1", "Other", "9");
    platform::WriteIniString(ini, "Public", "Account", "9");

    runCheck();
    // Both rows get the same values for the new fields: zeros, year 2024, IsReCalcBalance 1 and
    // OrderNum 1, 2. IsLogout is 1 only for account 9, whose StandbyField1 was 1. An account
    // without an alias is named after its new number, 2.
    EXPECT_EQ(rows("AccountManage", {"RecordID", "OldAccountID", "UserNum", "AccountAlias",
                                     "IsLogout", "TransferIncome", "TransferPayout", "ThisYear",
                                     "TransferThisYearTimes", "IsReCalcBalance", "OrderNum"}),
              (Rows{{"1", "5", "1", "工资卡", "", "0", "0", "2024", "0", "1", "1"},
                    {"2", "9", "1", "帐号2", "1", "0", "0", "2024", "0", "1", "2"}}));
    // The reference to account 9 becomes 2, the reference to missing account 7 becomes 0, and the
    // empty reference stays empty.
    EXPECT_EQ(rows("Quorvex", {"Account"}), (Rows{{"2"}, {"0"}, {""}}));
    EXPECT_EQ(rows("TransferInfo", {"SourceAccount", "DestAccount"}),
              Rows{QStringList({"2", "1"})});
    EXPECT_EQ(rows("StockAccount", {"BankAcountID"}), Rows{QStringList{"1"}});
    EXPECT_EQ(rows("DebtInfo", {"AccountID"}), Rows{QStringList{"1"}});
    EXPECT_EQ(rows("CreditInfo", {"Remark"}), Rows{QStringList{"x"}});
    EXPECT_EQ(platform::ReadIniString(ini, "User:1", "LastAccount"), "2");
    EXPECT_EQ(platform::ReadIniString(ini, "User:1", "DefaultAccountID"), "1");
    EXPECT_EQ(platform::ReadIniString(ini, "User:1", "Other"), "9");
    EXPECT_EQ(platform::ReadIniString(ini, "Public", "Account"), "9");

    // New accounts go on after the highest number ever given.
    Dataset ds;
    // Rows were renumbered to 1 and 2, but the table's auto-increment counter still remembers 9.
    // The next appended account therefore gets 10, not 3.
    ASSERT_TRUE(ui::LoadTable(ds, "AccountManage", {}));
    ds.append();
    ds.post();
    EXPECT_EQ(ds.field("RecordID").asInteger(), 10);
}

// Category 3 lacks UserNum and ParentNodeID and gets 1 and 0. Both rows are renumbered 3→1 and
// 8→2, and their OrderNum follows the new numbers.
TEST_F(TableCheckTest, CategoriesWithoutOrderNumGetUserParentAndOrder) {
    store("HappenType", layoutWithout("HappenType", {"OrderNum"}),
          {{{"RecordID", "3"}, {"TypeName", "工资"}, {"Type", "收入"}},
           {{"RecordID", "8"},
            {"TypeName", "奖金"},
            {"Type", "收入"},
            {"UserNum", "1"},
            {"ParentNodeID", "0"}}});
    runCheck();
    EXPECT_EQ(rows("HappenType", {"RecordID", "TypeName", "UserNum", "ParentNodeID", "OrderNum"}),
              (Rows{{"1", "工资", "1", "0", "1"}, {"2", "奖金", "1", "0", "2"}}));
}

// The opening row is dated the day before the earliest row (January 5 → January 4) and has Money
// 0. It takes RecordType 2, UserNum 1 and no OrderNum. The names come from the account, the family
// member and the FinanceCustom row keyed by old RecordID 10.
TEST_F(TableCheckTest, TheFirstLedgerLayoutIsRebuiltInDateOrderWithItsLinks) {
    store("AccountManage", currentLayout("AccountManage"),
          {{{"RecordID", "5"}, {"AccountAlias", "工资卡"}, {"OrderNum", "1"}}});
    store("FamilyMember", currentLayout("FamilyMember"),
          {{{"RecordID", "2"}, {"MemberName", "李四"}}});
    store("FinanceCustom", currentLayout("FinanceCustom"),
          {{{"FinanceID", "10"}, {"Field1", "发票"}, {"Field5", "五"}}});
    store("StockTransfer", currentLayout("StockTransfer"),
          {{{"RecordID", "1"}, {"FinanceID", "10"}}, {{"RecordID", "2"}, {"FinanceID", "99"}}});
    storeOldLedger();

    runCheck();
    // RealBalance is a running sum of banlance, whose sign follows Type: 0, then 0+100=100, then
    // 100−30=70, then 70+0=70. Income and PayOut split Money by Type. HasDetail is 1 only for row
    // 11, the one with a line item.
    EXPECT_EQ(rows("Quorvex", {"RecordID", "RecordDate", "Type", "Money", "Source", "Remark",
                               "OldRecordID", "Income", "PayOut", "banlance", "AccountName",
                               "FamilyMemberName", "CustomField1", "CustomField5", "RealBalance",
                               "RecordType", "UserNum", "OrderNum", "HasDetail"}),
              (Rows{{"1", "2024-01-04", "收入", "0", "开户", "开户时初始结余额", "", "", "", "", "",
                     "", "", "", "0", "2", "1", "", ""},
                    {"2", "2024-01-05", "收入", "100", "工资", "", "11", "100", "", "100", "工资卡",
                     "", "", "", "100", "1", "1", "2", "1"},
                    {"3", "2024-02-01", "支出", "30", "餐饮", "", "10", "", "30", "-30", "工资卡",
                     "李四", "发票", "五", "70", "1", "1", "3", ""},
                    {"4", "2024-02-01", "支出", "", "其他", "", "12", "", "0", "0", "", "", "", "",
                     "70", "1", "2", "4", ""}}));
    // The transfer naming old row 10 now names 3. The one naming 99, which is not a ledger row,
    // keeps 99.
    EXPECT_EQ(rows("StockTransfer", {"FinanceID"}), (Rows{{"3"}, {"99"}}));
    EXPECT_EQ(rows("BalanceDetail", {"BalanceID"}), Rows{QStringList{"2"}});
}

// An empty ledger gets an opening row dated 2024-03-15 for user 1, since no earlier row exists to
// date it from. A ledger whose only row already has Source 开户 keeps that row's date and user and
// gains no second row.
TEST_F(TableCheckTest, TheFirstLedgerLayoutGetsAnOpeningRowOnlyWhenItHasNone) {
    struct Case {
        const char* name;
        std::vector<NamedRow> stored;
        QStringList firstRow;  // RecordDate, Source, UserNum of the first row
        int rows;
    };
    const Case cases[] = {
        {"empty ledger", {}, {"2024-03-15", "开户", "1"}, 1},
        {"with an opening row",
         {{{"RecordID", "4"},
           {"RecordDate", "2023-06-01"},
           {"Type", "收入"},
           {"Source", "开户"},
           {"UserNum", "3"}}},
         {"2023-06-01", "开户", "3"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the stored tables between cases, so each case starts from its own stored rows
        // only.
        startOver();
        store("Quorvex", oldLedger(), c.stored);
        runCheck();
        const Rows ledger = rows("Quorvex", {"RecordDate", "Source", "UserNum"});
        ASSERT_EQ(int(ledger.size()), c.rows);
        EXPECT_EQ(ledger[0], c.firstRow);
    }
}

// Both versions end at 1.2, with the remark stored with one character different replaced by the
// opening-row remark. Only 1.0 fills the empty UserNum and RecordType with 1; from 1.1 they stay
// empty. Row 2's set values are kept in both.
TEST_F(TableCheckTest, LedgerVersionsOneZeroAndOneOneAreRaisedStepByStep) {
    struct Case {
        const char* version;
        QStringList firstRow;  // UserNum, RecordType, Remark
    };
    for (const Case& c :
         {Case{"1.0", {"1", "1", "开户时初始结余额"}}, Case{"1.1", {"", "", "开户时初始结余额"}}}) {
        SCOPED_TRACE(c.version);
        startOver();
        store("Quorvex", currentLayout("Quorvex"),
              {{{"RecordID", "1"}, {"Remark", "开户时初始节余额"}},
               {{"RecordID", "2"}, {"UserNum", "2"}, {"RecordType", "3"}, {"Remark", "x"}}},
              c.version);
        runCheck();
        EXPECT_EQ(rows("Quorvex", {"UserNum", "RecordType", "Remark"}),
                  (Rows{c.firstRow, {"2", "3", "x"}}));
        EXPECT_EQ(versionOf("Quorvex"), "1.2");  // and conversion F does not follow: "1.2" > "1.17"
    }
}

// Versions compare as text, so 1.11 and 1.16 sort before 1.17 and convert. 1.2, 1.3 and 2.07 sort
// after it and are left at their own version.
TEST_F(TableCheckTest, VersionsBeforeOnePointSeventeenAsTextGetCategoryNumbers) {
    struct Case {
        const char* version;
        bool converts;
    };
    for (const Case& c : {Case{"1.11", true}, Case{"1.16", true}, Case{"1.2", false},
                          Case{"1.3", false}, Case{"2.07", false}}) {
        SCOPED_TRACE(c.version);
        startOver();
        // Category 4, 工资, belongs to user 1 and category 6, 奖金, to user 2. A ledger row gets a
        // category number only when both Source and UserNum match.
        store("HappenType", currentLayout("HappenType"),
              {{{"RecordID", "4"},
                {"TypeName", "工资"},
                {"UserNum", "1"},
                {"ParentNodeID", "0"},
                {"OrderNum", "1"}},
               {{"RecordID", "6"}, {"TypeName", "奖金"}, {"UserNum", "2"}}});
        // Row 1 matches category 4. Row 2 names a category of another user and row 3 has another
        // user's name, so both stay empty. Row 4 already holds 9 and keeps it.
        store("Quorvex", currentLayout("Quorvex"),
              {{{"RecordID", "1"}, {"Source", "工资"}, {"UserNum", "1"}},
               {{"RecordID", "2"}, {"Source", "奖金"}, {"UserNum", "1"}},
               {{"RecordID", "3"}, {"Source", "工资"}, {"UserNum", "2"}},
               {{"RecordID", "4"}, {"Source", "工资"}, {"UserNum", "1"}, {"HappenTypeNum", "9"}}},
              c.version);
        runCheck();
        EXPECT_EQ(rows("Quorvex", {"HappenTypeNum"}),
                  (Rows{{c.converts ? "4" : ""}, {""}, {""}, {"9"}}));
        // Converting raises the stamp to 1.3; otherwise the stored version is kept as it was.
        EXPECT_EQ(versionOf("Quorvex"), c.converts ? "1.3" : c.version);
    }
}

// Each table is stored without one field. The check must add that field back, renumber RecordID
// from 1, keep the copied values and ask the user nothing.
TEST_F(TableCheckTest, TablesLackingTheirMarkerAreRebuilt) {
    struct Case {
        const char* fileType;
        const char* marker;
        std::vector<NamedRow> stored;
        QStringList fields;
        Rows expected;
    };
    const Case cases[] = {
        {"Quorvex",
         "FamilyMemberNum",
         {{{"RecordID", "7"}, {"RecordDate", "2024-02-01"}, {"Source", "b"}},
          {{"RecordID", "3"}, {"RecordDate", "2024-01-01"}, {"Source", "a"}}},
         {"RecordID", "Source"},
         {{"1", "a"}, {"2", "b"}}},
        {"Quorvex",
         "Flag",
         {{{"RecordID", "7"}, {"RecordDate", "2024-02-01"}, {"Source", "b"}},
          {{"RecordID", "3"}, {"RecordDate", "2024-01-01"}, {"Source", "a"}}},
         {"RecordID", "Source"},
         {{"1", "a"}, {"2", "b"}}},
        {"CustomerInfo",
         "PY",
         {{{"RecordID", "4"}, {"UserName", "张三"}, {"UserNum", "1"}},
          {{"RecordID", "6"}, {"UserNum", "1"}}},
         {"RecordID", "UserName", "PY", "PYHeader"},
         {{"1", "张三", "ZS", "Z"}, {"2", "", "", ""}}},
        {"PassManage",
         "Email",
         {{{"RecordID", "5"}, {"Title", "a"}}, {{"RecordID", "8"}, {"Title", "b"}}},
         {"RecordID", "Title", "Email"},
         {{"1", "a", ""}, {"2", "b", ""}}},
        {"BalanceDetail",
         "Title",
         {{{"RecordID", "4"}, {"BalanceID", "3"}, {"ItemName", "米"}}},
         {"RecordID", "BalanceID", "ItemName", "Title"},
         {{"1", "3", "米", ""}}},
        // Without RecordID every stored field is copied, the first one included.
        {"Diary",
         "RecordID",
         {{{"DiaryDate", "2024-01-02"}, {"Title", "t1"}},
          {{"DiaryDate", "2024-01-01"}, {"Title", "t2"}}},
         {"RecordID", "DiaryDate", "Title"},
         {{"1", "2024-01-02", "t1"}, {"2", "2024-01-01", "t2"}}},
        {"CustomSet",
         "Type1",
         {{{"Visible1", "1"}, {"FieldName1", "颜色"}, {"UserNum", "1"}}},
         {"Visible1", "FieldName1", "UserNum", "Type1"},
         {{"1", "颜色", "1", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fileType) + " without " + c.marker);
        startOver();
        // CustomerInfo is stored without both PY and PYHeader. The rebuild fills them as ZS and Z
        // from the name 张三, and leaves them empty for the row that has no name.
        std::vector<FieldDef> layout = layoutWithout(c.fileType, {c.marker});
        if (std::string(c.fileType) == "CustomerInfo")
            layout = layoutWithout(c.fileType, {"PY", "PYHeader"});
        store(c.fileType, layout, c.stored);
        runCheck();
        // Checks the stored layout itself, not just the values read back, so the field must really
        // have been added.
        EXPECT_TRUE(storedHasField(c.fileType, c.marker));
        EXPECT_EQ(rows(c.fileType, c.fields), c.expected);
        EXPECT_TRUE(seams.prompter.asked.empty());
    }
}

// Ledger rows 1 (February) and 2 (January) of a ledger that lacks `marker`, with the stock
// transfers and line items that name them.
void storeLedgerLacking(const char* marker) {
    // Rows 1 (February) and 2 (January) swap numbers, because the rebuilt ledger is ordered by
    // date.
    store("Quorvex", layoutWithout("Quorvex", {marker}),
          {{{"RecordID", "1"}, {"RecordDate", "2024-02-01"}, {"Source", "二月"}},
           {{"RecordID", "2"}, {"RecordDate", "2024-01-01"}, {"Source", "一月"}}});
    // FinanceID 2 must become 1. 0 and −1 name no ledger row and must stay as they are.
    store("StockTransfer", currentLayout("StockTransfer"),
          {{{"RecordID", "1"}, {"FinanceID", "2"}},
           {{"RecordID", "2"}, {"FinanceID", "0"}},
           {{"RecordID", "3"}, {"FinanceID", "-1"}}});
    // The line items must follow the swap, 1→2 and 2→1. BalanceID 99 names no row and is kept.
    store("BalanceDetail", currentLayout("BalanceDetail"),
          {{{"RecordID", "1"}, {"BalanceID", "1"}},
           {{"RecordID", "2"}, {"BalanceID", "2"}},
           {{"RecordID", "3"}, {"BalanceID", "99"}}});
}

TEST_F(TableCheckTest, RenumberedLedgerRowsTakeTheirLineItemsAndStockTransfersAlong) {
    for (const char* marker : {"FamilyMemberNum", "Flag"}) {
        SCOPED_TRACE(marker);
        startOver();
        storeLedgerLacking(marker);
        runCheck();
        EXPECT_EQ(rows("Quorvex", {"RecordID", "Source"}),
                  (Rows{{"1", "一月"}, {"2", "二月"}}));
        EXPECT_EQ(rows("StockTransfer", {"FinanceID"}), (Rows{{"1"}, {"0"}, {"-1"}}));
        EXPECT_EQ(rows("BalanceDetail", {"BalanceID"}), (Rows{{"2"}, {"1"}, {"99"}}));
        EXPECT_TRUE(seams.prompter.asked.empty());
    }
}

// Only the exact stamp 1.21 has its single row replaced by 12 default rows and is restamped 2.07.
// The 1.2 stamp, which sorts before it as text, keeps its row and version.
TEST_F(TableCheckTest, LoanTermsOfVersionOnePointTwentyOneAreReplacedByTheDefaults) {
    for (const char* version : {"1.21", "1.2"}) {
        SCOPED_TRACE(version);
        startOver();
        store("Months", currentLayout("Months"),
              {{{"RecordID", "1"}, {"MonthsName", "旧"}, {"UserNum", "1"}}}, version);
        runCheck();
        const bool renewed = std::string(version) == "1.21";
        EXPECT_EQ(count("Months"), renewed ? 12 : 1);
        EXPECT_EQ(count("Months", "MonthsName='旧'"), renewed ? 0 : 1);
        EXPECT_EQ(versionOf("Months"), renewed ? "2.07" : version);
    }
}

// Lent rows (借出) go to CreditInfo and borrowed rows (借入) to DebtInfo. Each table is numbered from
// 1, so register row 3 becomes credit 2. The time is cut from the date, Source becomes
// Description, and an empty UserNum becomes 1.
TEST_F(TableCheckTest, CreditsAndDebtsStartFromTheLegacyRegisterAndItsEmptyUsersBecomeOne) {
    store("Onloan", currentLayout("Onloan"),
          {{{"RecordID", "1"},
            {"HappenDate", "2023-05-06 10:00"},
            {"Type", "借出"},
            {"Money", "500"},
            {"Source", "借给张三"},
            {"Remark", "r1"},
            {"UserNum", "2"}},
           {{"RecordID", "2"},
            {"HappenDate", "2023-06-01"},
            {"Type", "借入"},
            {"Money", "300"},
            {"Source", "向李四借"}},
           {{"RecordID", "3"},
            {"HappenDate", "2023-07-01"},
            {"Type", "借出"},
            {"Money", "50"},
            {"Source", "x"}}});
    runCheck();
    const QStringList fields = {"RecordID",    "CDDate", "CDMoney",
                                "Description", "Remark", "UserNum"};
    EXPECT_EQ(rows("CreditInfo", fields), (Rows{{"1", "2023-05-06", "500", "借给张三", "r1", "2"},
                                                {"2", "2023-07-01", "50", "x", "", "1"}}));
    EXPECT_EQ(rows("DebtInfo", fields),
              Rows{QStringList({"1", "2023-06-01", "300", "向李四借", "", "1"})});
}

// Creating AdjustRate rewrites a stored Rate of 5 as 6 and leaves an empty Rate empty.
TEST_F(TableCheckTest, LoanRatesBecomeAnnualWhenTheRateHistoryIsCreated) {
    store("OnLoanAccount", currentLayout("OnLoanAccount"),
          {{{"RecordID", "1"}, {"Rate", "5"}}, {{"RecordID", "2"}}});
    runCheck();
    EXPECT_TRUE(containerDataSet()->hasTable("AdjustRate"));
    EXPECT_EQ(rows("OnLoanAccount", {"Rate"}), (Rows{{"6"}, {""}}));
}

// Only transfer details with TransferID 0 whose Account is a stock account's bank row become stock
// transfers. Row 12 (TransferID 5) and row 13 (account 6, no stock account's bank) are skipped.
// Stock account 4 has no bank row and gets nothing.
TEST_F(TableCheckTest, StockTransfersStartFromTheBankRowsOfStockAccounts) {
    store("StockAccount", currentLayout("StockAccount"),
          {{{"RecordID", "2"}, {"BankAcountID", "3"}}, {{"RecordID", "4"}}});
    store("TransferDetail", currentLayout("TransferDetail"),
          {{{"RecordID", "10"},
            {"TransferID", "0"},
            {"Account", "3"},
            {"RecordDate", "2024-01-02 09:30"},
            {"Type", "支出"},
            {"Money", "100"}},
           {{"RecordID", "11"},
            {"TransferID", "0"},
            {"Account", "3"},
            {"RecordDate", "2024-01-03"},
            {"Type", "收入"},
            {"Money", "40"}},
           {{"RecordID", "12"},
            {"TransferID", "5"},
            {"Account", "3"},
            {"Type", "支出"},
            {"Money", "7"}},
           {{"RecordID", "13"},
            {"TransferID", "0"},
            {"Account", "6"},
            {"Type", "支出"},
            {"Money", "9"}}});
    runCheck();
    // An outgoing bank row (支出) becomes 转入 and an incoming one (收入) becomes 转出. TransferID keeps
    // the detail's RecordID, the time is dropped from the date, and UserNum is 1.
    EXPECT_EQ(rows("StockTransfer", {"StockAccountID", "TransferDate", "TransferType", "Type",
                                     "Money", "TransferID", "UserNum"}),
              (Rows{{"2", "2024-01-02", "转入", "1", "100", "10", "1"},
                    {"2", "2024-01-03", "转出", "1", "40", "11", "1"}}));
}

// Notes keep their numbers 3 and 8 in NoteMainNew while NoteMain is emptied. Both tables must then
// hand out 9 next, so the emptied table's counter survives.
TEST_F(TableCheckTest, LegacyNotesMoveWithTheirNumbersAndTheLegacyTableKeepsCounting) {
    store("NoteMain", currentLayout("NoteMain"),
          {{{"RecordID", "3"}, {"Subject", "s1"}, {"Content", "abc"}},
           {{"RecordID", "8"}, {"Subject", "s2"}}});
    runCheck();
    EXPECT_EQ(rows("NoteMainNew", {"RecordID", "Subject", "Content"}),
              (Rows{{"3", "s1", "abc"}, {"8", "s2", ""}}));
    EXPECT_EQ(count("NoteMain"), 0);
    for (const char* table : {"NoteMain", "NoteMainNew"}) {
        Dataset ds;
        ASSERT_TRUE(ui::LoadTable(ds, table, {}));
        ds.append();
        ds.post();
        EXPECT_EQ(ds.field("RecordID").asInteger(), 9) << table;
    }
}

// The opening movement takes Count as Amount and StockHoldCost as StockPrice, with Money 0,
// DetailID 1 and the hold's RecordID as HoldID. It is dated 2024-03-15, the same date the empty
// ledger's opening row gets.
TEST_F(TableCheckTest, HoldingsGetTheirOpeningMovements) {
    store("StockHold", currentLayout("StockHold"),
          {{{"RecordID", "5"},
            {"StockCode", "600000"},
            {"StockName", "浦发银行"},
            {"Count", "1000"},
            {"StockHoldCost", "8.5"},
            {"StockAcountID", "2"}}});
    runCheck();
    EXPECT_EQ(rows("StockHoldDetail",
                   {"DetailID", "HoldID", "StockDate", "StockCode", "StockName", "OperTypeID",
                    "OperTypeName", "Amount", "StockPrice", "Money", "StockAcountID"}),
              Rows{QStringList({"1", "5", "2024-03-15", "600000", "浦发银行", "1", "初始数量",
                                "1000", "8.5", "0", "2"})});
}

// Every table of the data file, every field of every row, as texts.
std::map<std::string, Rows> snapshot() {
    // Keyed by table name, so two snapshots compare table by table whatever order the container
    // lists them in.
    std::map<std::string, Rows> out;
    for (const ContainerRow& r : containerDataSet()->containerRows()) {
        Dataset ds;
        // Uses EXPECT rather than ASSERT because gtest's ASSERT macros only compile in functions
        // returning void.
        EXPECT_TRUE(ui::LoadTable(ds, r.fileType, {}));
        Rows& rows = out[r.fileType];
        for (ds.first(); !ds.eof(); ds.next()) {
            QStringList row;
            for (int i = 0; i < ds.dataFieldCount(); ++i) row << ds.fieldAt(i).asString();
            rows.push_back(row);
        }
        // Adds the table's version as a last one-field row, so a changed stamp counts as a
        // difference between snapshots.
        rows.push_back({r.fileVersion});
    }
    return out;
}

// The first check converts accounts, ledger, loans, holdings, notes and loan terms. The second run
// must find nothing left to do: the same snapshot, versions included, and no question asked.
TEST_F(TableCheckTest, ATableVisitedTwiceIsConvertedOnce) {
    storeOldAccounts();
    storeOldLedger();
    store("Onloan", currentLayout("Onloan"),
          {{{"RecordID", "1"}, {"Type", "借出"}, {"Money", "5"}}});
    store("OnLoanAccount", currentLayout("OnLoanAccount"), {{{"RecordID", "1"}, {"Rate", "5"}}});
    store("StockHold", currentLayout("StockHold"), {{{"RecordID", "5"}, {"Count", "10"}}});
    store("NoteMain", currentLayout("NoteMain"), {{{"RecordID", "3"}, {"Subject", "s1"}}});
    store("Months", currentLayout("Months"), {}, "1.21");
    runCheck();
    const auto first = snapshot();
    runCheck();
    EXPECT_EQ(snapshot(), first);
    // On failure, prints every text the prompter was given, one per line.
    EXPECT_TRUE(seams.prompter.asked.empty()) << seams.prompter.texts().join("\n").toStdString();
}

// The stored FundCode field is made a Float, so the check has to change the field's type, not only
// its values.
TEST_F(TableCheckTest, FundCodesStoredAsNumbersBecomeSixCharacterTexts) {
    std::vector<FieldDef> numeric = currentLayout("FundCode");
    for (FieldDef& f : numeric)
        if (f.name == "FundCode") f = FieldDef{"FundCode", engine::FieldType::Float, 0, false};
    // Whole numbers from 0 to 999999 are padded to six characters (1→000001, 20001→020001,
    // 0→000000). 12345678, 1.5 and −3 come out as written, and a missing code stays empty.
    store("FundCode", numeric,
          {{{"Description", "正常期"}, {"FundCode", "1"}, {"FundName", "华夏成长"}},
           {{"FundCode", "20001"}, {"FundName", "国泰金鹰增长"}},
           {{"FundCode", "110022"}},
           {{"FundCode", "0"}},
           {{"FundCode", "12345678"}},
           {{"FundCode", "1.5"}},
           {{"FundCode", "-3"}},
           {{"FundName", "无代码"}}});

    runCheck();

    // The second field of the FundCode definition is FundCode, so this checks that the declared
    // type changed as well as what a loaded dataset reports.
    EXPECT_EQ(tableDef("FundCode").fields[1].type, engine::FieldType::String);
    Dataset ds;
    ASSERT_TRUE(ui::LoadTable(ds, "FundCode", {}));
    EXPECT_EQ(ds.field("FundCode").type(), engine::FieldType::String);
    EXPECT_EQ(rows("FundCode", {"Description", "FundCode", "FundName"}),
              (Rows{{"正常期", "000001", "华夏成长"},
                    {"", "020001", "国泰金鹰增长"},
                    {"", "110022", ""},
                    {"", "000000", ""},
                    {"", "12345678", ""},
                    {"", "1.5", ""},
                    {"", "-3", ""},
                    {"", "", "无代码"}}));
    // The fund name list is looked up by the padded text code, so 020001 must find the name stored
    // with 20001.
    EXPECT_EQ(securities::FundNames().value("020001"), QStringLiteral("国泰金鹰增长"));
    EXPECT_TRUE(seams.prompter.asked.empty());

    // Converted once: a second start changes nothing.
    const auto first = snapshot();
    runCheck();
    EXPECT_EQ(snapshot(), first);
}

// Each case makes the save of one table touched by a conversion fail. Every table, version row
// included, must read back as it was, and the same check must succeed once saves work again.
TEST_F(TableCheckTest, AConversionThatFailsLeavesEveryTableItChangesAsStored) {
    struct Case {
        const char* name;
        std::function<void()> storeOld;
        const char* failingTable;
        std::function<bool()> converted;
    };
    // The failing table is often not the converted one; for example, accounts fail on
    // TransferInfo. So the account table must also be rolled back, not just the table whose save
    // failed.
    const Case cases[] = {
        {"accounts", storeOldAccounts, "TransferInfo",
         [] {
             return storedHasField("AccountManage", "OrderNum") &&
                    rows("TransferInfo", {"SourceAccount"}) == Rows{QStringList{"2"}};
         }},
        {"ledger", storeOldLedger, "BalanceDetail",
         [] {
             return storedHasField("Quorvex", "OldRecordID") &&
                    rows("BalanceDetail", {"BalanceID"}) == Rows{QStringList{"2"}};
         }},
        {"ledger renumbering", [] { storeLedgerLacking("Flag"); }, "BalanceDetail",
         [] {
             return storedHasField("Quorvex", "Flag") &&
                    rows("StockTransfer", {"FinanceID"}) == Rows{{"1"}, {"0"}, {"-1"}};
         }},
        {"loan rates",
         [] {
             store("OnLoanAccount", currentLayout("OnLoanAccount"),
                   {{{"RecordID", "1"}, {"Rate", "5"}}});
         },
         "OnLoanAccount",
         [] {
             return containerDataSet()->hasTable("AdjustRate") &&
                    rows("OnLoanAccount", {"Rate"}) == Rows{QStringList{"6"}};
         }},
        {"notes",
         [] {
             store("NoteMain", currentLayout("NoteMain"), {{{"RecordID", "3"}, {"Subject", "s"}}});
         },
         "NoteMain",
         [] { return containerDataSet()->hasTable("NoteMainNew") && count("NoteMain") == 0; }},
        {"legacy credits",
         [] {
             store("Onloan", currentLayout("Onloan"),
                   {{{"RecordID", "1"}, {"Type", "借出"}, {"Money", "5"}}});
         },
         "CreditInfo", [] { return count("CreditInfo") == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        c.storeOld();
        const auto before = snapshot();
        // From here the saves of this table fail until allowSaves is called; the check is expected
        // to report this through the prompter.
        failSavesOf(c.failingTable);
        runCheck();
        EXPECT_FALSE(seams.prompter.asked.empty());
        allowSaves();
        // Reopens the data file, so what is compared is what reached storage, not what the failed
        // run held in memory.
        reopen();
        const auto after = snapshot();
        // Walks only the tables that existed before. If one of them is gone, after.at throws and
        // the test fails.
        for (const auto& [table, content] : before) EXPECT_EQ(after.at(table), content) << table;
        EXPECT_FALSE(c.converted());

        // With saves allowed again, the unconverted tables must still be seen as old and converted
        // on this run.
        runCheck();
        EXPECT_TRUE(c.converted());
    }
}

// Yearly budget rows of older files kept category names of 20 bytes: the table is widened to the
// categories' own size, rows and ids kept, and later rows continue the numbering.
TEST_F(TableCheckTest, YearlyBudgetNamesAreWidenedToTheCategoriesSize) {
    // The current layout with HappenTypeName cut to 20, which stores the first name only up to a
    // character boundary.
    std::vector<FieldDef> old = currentLayout("BudgetDetail");
    for (FieldDef& f : old)
        if (f.name == "HappenTypeName") f.size = 20;
    store("BudgetDetail", old,
          {{{"DetailID", "4"}, {"BudgetID", "1"}, {"HappenTypeName", "A家庭日常生活必需品采购"}, {"Type", "2"}},
           {{"DetailID", "9"}, {"BudgetID", "1"}, {"HappenTypeName", "收入"}, {"Type", "0"}}});
    EXPECT_EQ(rows("BudgetDetail", {"HappenTypeName"}).front().front(), "A家庭日常生活必需品")
        << "the old size cuts on a character boundary";
    runCheck();
    EXPECT_TRUE(seams.prompter.asked.empty());
    EXPECT_EQ(rows("BudgetDetail", {"DetailID", "HappenTypeName", "Type"}),
              (Rows{{"4", "A家庭日常生活必需品", "2"}, {"9", "收入", "0"}}));
    Dataset ds;
    ASSERT_TRUE(ui::LoadTable(ds, "BudgetDetail", {}));
    // After the check the field has size 100, while DetailIDs 4 and 9 and their rows stay as
    // stored.
    EXPECT_EQ(ds.field("HappenTypeName").size(), 100);
    ds.last();
    ds.edit();
    // This name is longer than the old size allowed. It must be saved and read back whole.
    ds.field("HappenTypeName").setAsString(QStringLiteral("家庭日常生活必需品采购与维修"));
    ds.post();
    ds.append();
    ds.field("BudgetID").setAsInteger(1);
    ds.post();
    // The new row must be numbered after 9, the highest DetailID kept through the widening.
    EXPECT_GT(ds.field("DetailID").asInteger(), 9);
    ASSERT_TRUE(ui::SaveTable(ds, "BudgetDetail"));
    EXPECT_EQ(rows("BudgetDetail", {"HappenTypeName"}).at(1).front(), "家庭日常生活必需品采购与维修");
    // Keeps the stamp written by the widening, so a second check can be shown to leave the table's
    // version unchanged.
    const QString stamped = versionOf("BudgetDetail");
    runCheck();
    EXPECT_EQ(versionOf("BudgetDetail"), stamped) << "a widened table is left alone";
}

}  // namespace
}  // namespace pelmora::storage::test
