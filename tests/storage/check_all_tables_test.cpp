// The table check on a new data file: creation in catalogue order, the default rows of the
// start-up user, the built-in code lists, failures reported by table, and emptying tables
// without reusing their numbers.

#include <QDir>
#include <QFile>

#include "engine/packet.h"
#include "securities/stock_lists.h"
#include "storage/catalogue_fields.h"
#include "table_check_fixture.h"
#include "ui/table_reports.h"

namespace pelmora::storage::test {
namespace {

using namespace fielddefs;

// Rows of the user's default sets and of the global dictionaries after a check.
struct DefaultSet {
    const char* fileType;
    int perUser;  // rows of the user of the start-up login; -1 for a global table
    int total;    // rows of the whole table when only that user logged in
};
// For a per-user table total equals perUser, since only user 1 has logged in; -1 marks a global
// dictionary counted only as a whole.
const DefaultSet kDefaultSets[] = {
    {"HappenType", 27, 27}, {"BankInfo", 17, 17},        {"GoodType", 8, 8},
    {"StockCharge", 7, 7},  {"Months", 12, 12},          {"CustomerGroup", 1, 1},
    {"Quorvex", 1, 1},      {"CustomerFieldName", 1, 1}, {"SexDic", -1, 2},
    {"ReturnMode", -1, 2},
};

// For example, user 2 gives the filter text "UserNum=2".
QString userFilter(int user) { return QStringLiteral("UserNum=%1").arg(user); }

TEST_F(TableCheckTest, ANewDataFileGetsEveryTableInCatalogueOrderWithItsDefinitions) {
    runCheck();
    const auto stored = containerDataSet()->containerRows();
    const auto& tables = checkedTables();
    // One stored row per catalogue table, in the same order, each with the table's title, file
    // version "2.07" and the catalogue's field and index definitions.
    ASSERT_EQ(stored.size(), tables.size());
    for (size_t i = 0; i < tables.size(); ++i) {
        SCOPED_TRACE(tables[i].fileType);
        EXPECT_EQ(stored[i].fileType, tables[i].fileType);
        EXPECT_EQ(stored[i].fileTitle, QString::fromStdString(tables[i].title));
        EXPECT_EQ(stored[i].fileVersion, "2.07");
        Dataset ds;
        ASSERT_TRUE(ui::LoadTable(ds, tables[i].fileType, {}));
        EXPECT_EQ(ds.fieldDefs(), tables[i].fields);
        EXPECT_EQ(ds.indexDefs(), tables[i].indexes);
    }
    EXPECT_EQ(stored[5].fileTitle, "物品类别");
    EXPECT_TRUE(seams.prompter.asked.empty()) << seams.prompter.texts().join("\n").toStdString();
}

TEST_F(TableCheckTest, NotesEndUpInTheUncompressedTableAndTheLegacyTableIsEmpty) {
    runCheck();
    StoredTable stored;
    ASSERT_TRUE(containerDataSet()->readStored("NoteMainNew", stored));
    // The stored header starts with the packet magic, so NoteMainNew is kept uncompressed.
    EXPECT_EQ(stored.header.substr(0, 4), std::string(engine::kPacketMagic, 4));
    EXPECT_EQ(count("NoteMainNew"), 0);
    EXPECT_EQ(count("NoteMain"), 0);
}

TEST_F(TableCheckTest, TheStartUpUserGetsHisDefaultRowsOnceAndASecondStartUpAddsNothing) {
    runCheck();
    // The second run must add no rows, so every count is the same as after one run.
    runCheck();
    for (const DefaultSet& set : kDefaultSets) {
        SCOPED_TRACE(set.fileType);
        if (set.perUser >= 0) {
            EXPECT_EQ(count(set.fileType, userFilter(1)), set.perUser);
        }
        EXPECT_EQ(count(set.fileType), set.total);
    }
}

TEST_F(TableCheckTest, ASecondUserGetsHisOwnDefaultsAtAStartUpAtWhichHeLogsInFirst) {
    runCheck();
    // User 2 logs in before the second run, so the check adds his own rows to tables that already
    // exist.
    logIn(2);
    runCheck();
    for (const DefaultSet& set : kDefaultSets) {
        SCOPED_TRACE(set.fileType);
        // The ledger's opening row and the custom field names come only with their tables.
        const bool withTheTable = set.fileType == std::string("Quorvex") ||
                                  set.fileType == std::string("CustomerFieldName");
        if (set.perUser < 0) {
            EXPECT_EQ(count(set.fileType), set.total);
        } else {
            EXPECT_EQ(count(set.fileType, userFilter(2)), withTheTable ? 0 : set.perUser);
        }
    }
}

TEST_F(TableCheckTest, DefaultRowsHoldTheirValues) {
    // Contacts are stored before the check, two of user 1 and one of user 2, none of them with a
    // group.
    store("CustomerInfo", currentLayout("CustomerInfo"), {});
    Dataset contacts;
    ASSERT_TRUE(ui::LoadTable(contacts, "CustomerInfo", {}));
    for (int user : {1, 1, 2}) {
        contacts.append();
        contacts.field("UserName").setAsString("张三");
        contacts.field("UserNum").setAsInteger(user);
        contacts.post();
    }
    ASSERT_TRUE(ui::SaveTable(contacts, "CustomerInfo"));
    runCheck();

    const Rows categories =
        rows("HappenType", {"RecordID", "TypeName", "Type", "ParentNodeID", "OrderNum"});
    ASSERT_EQ(categories.size(), 27u);
    // RecordID and OrderNum both run from 1 to 27 in the categories' stored order.
    EXPECT_EQ(categories[0], QStringList({"1", "工资", "收入", "0", "1"}));
    EXPECT_EQ(categories[2], QStringList({"3", "利息支出", "支出", "0", "3"}));
    EXPECT_EQ(categories[26], QStringList({"27", "汽车", "支出", "0", "27"}));
    EXPECT_EQ(rows("BankInfo", {"BankName"}).back(), QStringList{"国家开发银行"});
    EXPECT_EQ(rows("GoodType", {"GoodTypeName", "ParentRecordID"})[1],
              QStringList({"交通工具类", ""}));

    const Rows fees =
        rows("StockCharge", {"StampTaxRate", "CommisionRate", "LowCommision", "TransferRate",
                             "LowTransfer", "BalanceRate", "HighBalance", "TakeUpCommision",
                             "AtoneforCommision", "ChargeType", "Remark"});
    ASSERT_EQ(fees.size(), 7u);
    EXPECT_EQ(fees[0],
              QStringList({"0.001", "0.0015", "5", "0.001", "1", "0", "0", "0", "0", "", ""}));
    EXPECT_EQ(fees[3],
              QStringList({"0.001", "0.0015", "0", "0", "0", "0.0005", "500", "0", "0", "", ""}));
    EXPECT_EQ(fees[6], QStringList({"0", "0", "0", "0", "0", "0", "0", "0.01", "0.005", "", ""}));

    const Rows terms = rows("Months", {"MonthsType", "MonthsName", "Months", "IsSys", "UserNum"});
    ASSERT_EQ(terms.size(), 12u);
    EXPECT_EQ(terms[9], QStringList({"10", "15年(180期)", "180", "1", "1"}));

    EXPECT_EQ(
        rows("CustomerGroup", {"GroupID", "GroupName", "ParentGroupID", "GroupType", "CreateDate"}),
        Rows{QStringList({"1", "默认分类", "0", "1", "2024-03-15"})});
    // Only user 1 has a default group at this start-up, so only his contacts are given GroupID 1
    // and user 2's stays empty.
    EXPECT_EQ(rows("CustomerInfo", {"UserNum", "GroupID"}),
              (Rows{{"1", "1"}, {"1", "1"}, {"2", ""}}));
    EXPECT_EQ(
        rows("Quorvex", {"RecordID", "RecordDate", "Type", "Source", "Remark", "Money",
                         "RealBalance", "RecordType", "UserNum"}),
        Rows{QStringList({"1", "2024-03-15", "收入", "开户", "开户时初始结余额", "0", "0", "2", "1"})});
    EXPECT_EQ(rows("CustomerFieldName", {"UserNum", "FieldName1", "FieldName4", "FieldName5"}),
              Rows{QStringList({"1", "自定义字段一", "自定义字段四", ""})});
    EXPECT_EQ(rows("SexDic", {"SexNum", "SexName"}), (Rows{{"0", "男"}, {"1", "女"}}));
    EXPECT_EQ(rows("ReturnMode", {"ReturnModeID", "ReturnModeName"}),
              (Rows{{"1", "等额法"}, {"2", "递减法"}}));
}

TEST_F(TableCheckTest, CategoriesOfTheUserGetTheirPlaceInTheTreeAndTheirOrder) {
    // User 1's rows lacking a parent get 0, and lacking an order get their RecordID (row 4 gets
    // order 4); values already set stay (row 7 keeps parent 4 and order 2); user 2 did not log in,
    // so his row is left as stored.
    store("HappenType", currentLayout("HappenType"),
          {{{"RecordID", "4"}, {"TypeName", "餐饮"}, {"UserNum", "1"}},
           {{"RecordID", "7"},
            {"TypeName", "午餐"},
            {"UserNum", "1"},
            {"ParentNodeID", "4"},
            {"OrderNum", "2"}},
           {{"RecordID", "9"}, {"TypeName", "奖金"}, {"UserNum", "2"}}});
    runCheck();
    EXPECT_EQ(rows("HappenType", {"RecordID", "UserNum", "ParentNodeID", "OrderNum"}),
              (Rows{{"4", "1", "0", "4"}, {"7", "1", "4", "2"}, {"9", "2", "", ""}}));
}

// The code lists in the source tree, as the program carries them.
Rows csvRows(const QString& name) {
    // PELMORA_SOURCE_DIR comes from the build, so the lists are read from the source tree rather
    // than from the installed program.
    QFile f(QStringLiteral(PELMORA_SOURCE_DIR "/src/storage/code_lists/") + name);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << f.fileName().toStdString();
        return {};
    }
    // Empty lines are skipped and the first line, the column names, is dropped; trimmed() removes
    // any carriage return before the comma split.
    QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    lines.removeFirst();
    Rows out;
    for (const QString& line : lines) out.push_back(line.trimmed().split(','));
    return out;
}

TEST_F(TableCheckTest, TheBuiltInCodeListsAreInstalledOnceAsTheSourceListsGiveThem) {
    runCheck();
    EXPECT_EQ(rows("StockCode", {"StockCode", "StockName", "StockPY", "StockType"}),
              csvRows("stock_codes.csv"));
    const Rows funds = csvRows("fund_codes.csv");
    EXPECT_EQ(rows("FundCode", {"Description", "FundCode", "FundName", "FundCorpCode",
                                "FundCorpName", "FundNetValue", "OrganLowInvest", "OrganLowAppend",
                                "PersonLowInvest", "personLowAppend"}),
              funds);
    EXPECT_EQ(funds[0][1], "000001");
    EXPECT_EQ(versionOf("StockCode"), "2.07");
    // A stock's market is the one its code names: the one its trades store and are charged by.
    for (const QStringList& stock : csvRows("stock_codes.csv"))
        EXPECT_EQ(stock[3], securities::StockTypeOf(stock[0])) << stock[0].toStdString();

    // Later changes belong to the user: the list is never installed again.
    Dataset ds;
    ASSERT_TRUE(ui::LoadTable(ds, "StockCode", {}));
    ds.first();
    // One row is deleted and saved, so after another check the count is one less than the list,
    // showing the list is not installed a second time.
    ds.del();
    ASSERT_TRUE(ui::SaveTable(ds, "StockCode"));
    runCheck();
    EXPECT_EQ(count("StockCode"), int(csvRows("stock_codes.csv").size()) - 1);
}

TEST_F(TableCheckTest, AFailingTableIsReportedByNameAndLeftAsItWasWhileTheCheckGoesOn) {
    // The stored layout lacks Email and has an extra Mobile field, so the check cannot bring it to
    // the current layout and must report it.
    std::vector<FieldDef> fields = layoutWithout("PassManage", {"Email"});
    fields.push_back(S("Mobile", 20));  // a field the current layout lacks
    store("PassManage", fields, {{{"RecordID", "3"}, {"Title", "邮箱"}, {"Mobile", "138"}}});
    runCheck();
    ASSERT_EQ(seams.prompter.asked.size(), 1u);
    EXPECT_EQ(seams.prompter.asked[0].kind, platform::MessageKind::Error);
    // The single error names the table by its title and names the field it could not handle.
    EXPECT_TRUE(seams.prompter.asked[0].text.contains("密码管理"));
    EXPECT_TRUE(seams.prompter.asked[0].text.contains("Mobile"));
    // The stored layout and its row stay as they were, and the last table in the catalogue is
    // still created, so one failing table does not stop the check.
    EXPECT_FALSE(storedHasField("PassManage", "Email"));
    EXPECT_EQ(rows("PassManage", {"RecordID", "Title", "Mobile"}),
              Rows{QStringList({"3", "邮箱", "138"})});
    EXPECT_TRUE(containerDataSet()->hasTable("InsuranceDetail"));
}

TEST_F(TableCheckTest, EmptyingTheLedgerAndTheTransfersNeverRestartsTheirNumbers) {
    runCheck();
    // Appends one row for user 1, saves it and returns the RecordID it was given.
    const auto addRow = [](const std::string& fileType) {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, fileType, {}));
        ds.append();
        ds.field("UserNum").setAsInteger(1);
        ds.post();
        const int id = ds.field("RecordID").asInteger();
        EXPECT_TRUE(ui::SaveTable(ds, fileType));
        return id;
    };
    struct Case {
        std::vector<std::string> tables;
        // Each case names the tables and the TDM_Main member that empties them, called through a
        // pointer to member.
        Status (TDM_Main::*clear)();
    };
    for (const Case& c :
         {Case{{"Quorvex"}, &TDM_Main::ClearQuorvexTable},
          Case{{"TransferInfo", "TransferDetail"}, &TDM_Main::ClearTransferTables}}) {
        std::vector<int> last;
        for (const std::string& t : c.tables) {
            // Two rows per table, keeping the second's RecordID as the highest one in use.
            addRow(t);
            last.push_back(addRow(t));
        }
        TDM_Main dm;
        EXPECT_TRUE((dm.*c.clear)().isOk());
        // Reopening reads the tables back from the file, so the counts and the next numbers come
        // from what was saved, not from memory.
        reopen();
        for (size_t i = 0; i < c.tables.size(); ++i) {
            SCOPED_TRACE(c.tables[i]);
            EXPECT_EQ(count(c.tables[i]), 0);
            // The first row after emptying continues from the highest number used before, here one
            // above the second row's RecordID.
            EXPECT_EQ(addRow(c.tables[i]), last[i] + 1);
        }
    }
}

TEST_F(TableCheckTest, TransfersAreEmptiedTogetherOrNotAtAll) {
    runCheck();
    // Both tables hold a row, so emptying each of them really writes.
    for (const char* table : {"TransferInfo", "TransferDetail"}) {
        Dataset ds;
        ASSERT_TRUE(ui::LoadTable(ds, table, {}));
        ds.append();
        ds.field("UserNum").setAsInteger(1);
        ds.post();
        ASSERT_TRUE(ui::SaveTable(ds, table));
    }
    // From here on every save of TransferDetail fails, so emptying the pair fails partway.
    failSavesOf("TransferDetail");
    TDM_Main dm;
    // The failure comes back as IoError and nothing is shown; after saves are allowed again and
    // the file reopened, TransferInfo still holds its row.
    EXPECT_EQ(dm.ClearTransferTables().code(), Status::Code::IoError);
    EXPECT_TRUE(seams.prompter.asked.empty()) << "the caller tells the failure";
    allowSaves();
    reopen();
    EXPECT_EQ(count("TransferInfo"), 1);
}

// The check tells nothing itself: it hands over what the user is to be told, in order.
TEST_F(TableCheckTest, TheCheckHandsOverItsFailuresInsteadOfShowingThem) {
    runCheck();
    seams.prompter.asked.clear();
    // The ledger table is damaged in the file itself, so the next check has something to report.
    pelmora::test::damageTable(appState().DataFileName, "Quorvex");
    TDM_Main dm;
    // CheckAllTables returns its notices without showing any of them.
    const std::vector<Notice> notices = dm.CheckAllTables();
    EXPECT_TRUE(seams.prompter.asked.empty());
    ASSERT_FALSE(notices.empty());
    ui::Tell(notices);
    // Tell shows exactly one message per notice, and the first of them warns about the damaged
    // table under its title.
    ASSERT_EQ(seams.prompter.asked.size(), notices.size());
    pelmora::test::expectDamagedTableWarnings({seams.prompter.asked[0].text}, {"个人收支管理"});
}

}  // namespace
}  // namespace pelmora::storage::test
