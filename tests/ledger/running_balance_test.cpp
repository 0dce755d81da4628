#include "ledger/running_balance.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>
#include <map>
#include <vector>

#include "storage/table_access.h"
#include "support/user_rows_fixture.h"
#include "ui/table_reports.h"

namespace pelmora::ledger {
namespace {

using engine::Dataset;
using storage::containerDataSet;
using RunningBalanceTest = test::UserRowsTest;

// Sets the balances RealBalanceChangesIn gives, as a writer does before its save; true when one
// changed.
bool recalcIn(Dataset& ds, int userNum, const QDate& from = QDate()) {
    const RealBalanceChanges changes = RealBalanceChangesIn(ds, userNum, from);
    if (changes.rows.empty()) return false;
    ds.setFloatsAt(changes.field, changes.rows);
    return true;
}

TEST_F(RunningBalanceTest, RecalcRealBalanceWithoutALedgerTableChangesNothingWithoutAMessage) {
    EXPECT_TRUE(RecalcRealBalance().isOk());
    EXPECT_TRUE(containerDataSet()->containerRows().empty());
    EXPECT_TRUE(seams.prompter.asked.empty());
}

TEST_F(RunningBalanceTest, RecalcRealBalanceRunsOverTheUsersRowsInDateAndIdOrder) {
    test::createCatalogueTable("Quorvex");
    // Entered out of date order; the ids (first column) follow the order of entry.
    put("Quorvex",
        {"RecordID", "RecordDate", "Type", "Money", "UserNum", "RecordType", "RealBalance"},
        {
            {"1", "2024-03-05", "支出", "30", "1", "", ""},
            {"2", "2024-03-01", "收入", "500", "1", "", ""},
            {"3", "2024-03-05", "收入", "20", "2", "", "777"},
            {"4", "2024-03-05", "", "10", "1", "", ""},
            {"5", "2024-03-02", "支出", "", "1", "", "123"},
            {"6", "2024-03-03", "转帐", "40", "1", "3", ""},
            {"7", "2024-01-01", "收入", "1000", "1", "2", ""},
        });
    EXPECT_TRUE(RecalcRealBalance().isOk());

    // The user's order is 7, 2, 5, 6, 1, 4; user 2's row keeps its stored balance.
    const std::map<QString, QString> expected = {
        {"7", "1000"}, {"2", "1500"}, {"5", "1500"}, {"6", "1460"},
        {"1", "1430"}, {"4", "1420"}, {"3", "777"},
    };
    auto rows = stored("Quorvex", "RecordID");
    ASSERT_EQ(rows.size(), expected.size());
    for (auto& row : rows)
        EXPECT_EQ(row["RealBalance"], expected.at(row["RecordID"]))
            << row["RecordID"].toStdString();
    EXPECT_TRUE(seams.prompter.asked.empty());

    // A second pass over balances that are right writes nothing at all.
    auto fileBytes = [this] {
        QFile f(dataFilePath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = fileBytes();
    EXPECT_TRUE(RecalcRealBalance().isOk());
    EXPECT_EQ(fileBytes(), before);
}

// A date cell holding NaN (a damaged file: the packet reads any number) counts as no date, as an
// empty one does; the rows still go in one strict order, however many are sorted.
TEST_F(RunningBalanceTest, ADateThatIsNoNumberCountsAsNoDate) {
    test::createCatalogueTable("Quorvex");
    std::vector<Texts> rows;
    for (int id = 1; id <= 40; ++id)  // dated backwards, so that all but the first are sorted
        rows.push_back({QString::number(id), QDate(2024, 1, 1).addDays(40 - id).toString(Qt::ISODate),
                        "收入", QString::number(id), "1"});
    put("Quorvex", {"RecordID", "RecordDate", "Type", "Money", "UserNum"}, rows);
    Dataset ds;
    ASSERT_TRUE(ui::LoadTable(ds, "Quorvex", QString()));
    const int date = ds.fieldIndex("RecordDate");
    std::vector<std::pair<int, double>> noNumber;
    for (int pos = 0; pos < ds.recordCount(); ++pos)
        if (const int id = int(ds.valueAt(pos, ds.fieldIndex("RecordID")).intValue()); id % 12 == 5)
            noNumber.emplace_back(pos, std::nan(""));
    ASSERT_EQ(noNumber.size(), 3u);  // rows 5, 17 and 29
    ds.setFloatsAt(date, noNumber);

    ASSERT_TRUE(recalcIn(ds, 1));
    // Rows 5, 17 and 29 first, by id; then the others by date, which is by id downwards.
    std::map<int, double> expected;
    double running = 0;
    for (int id : {5, 17, 29}) expected[id] = running += id;
    for (int id = 40; id >= 1; --id)
        if (id % 12 != 5) expected[id] = running += id;
    for (ds.first(); !ds.eof(); ds.next())
        EXPECT_EQ(ds.field("RealBalance").asFloat(), expected.at(ds.field("RecordID").asInteger()))
            << ds.field("RecordID").asInteger();
}

TEST_F(RunningBalanceTest, TheChangesOfALoadedDatasetAreItsOwnRowsAndSaveNothing) {
    test::createCatalogueTable("Quorvex");
    put("Quorvex", {"RecordID", "RecordDate", "Type", "Money", "UserNum", "RealBalance"},
        {
            {"1", "2024-03-01", "收入", "100", "1", "999"},
            {"2", "2024-03-05", "支出", "30", "1", ""},
            {"3", "2024-03-04", "收入", "20", "2", "777"},
            {"4", "", "收入", "5", "1", "1"},
        });
    QFile file(dataFilePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    // All users' rows and one not yet saved, as a writer holds them before its save.
    Dataset ds;
    ASSERT_TRUE(ui::LoadTable(ds, "Quorvex", QString()));
    ds.append();
    ds.field("RecordDate").setAsString("2024-03-03");
    ds.field("Type").setAsString("收入");
    ds.field("Money").setAsString("50");
    ds.field("UserNum").setAsInteger(1);
    ds.post();
    const int newId = ds.field("RecordID").asInteger();

    // From 03-02: rows 4 (no date) and 1 keep their balances, the total goes on from row 1's.
    EXPECT_TRUE(recalcIn(ds, 1, QDate(2024, 3, 2)));
    EXPECT_EQ(ds.field("RecordID").asInteger(), newId);
    const std::map<int, QString> expected = {
        {1, "999"}, {4, "1"}, {newId, "1049"}, {2, "1019"}, {3, "777"}};
    for (ds.first(); !ds.eof(); ds.next())
        EXPECT_EQ(ds.field("RealBalance").asString(), expected.at(ds.field("RecordID").asInteger()))
            << ds.field("RecordID").asInteger();
    EXPECT_FALSE(recalcIn(ds, 1, QDate(2024, 3, 2)));

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

}  // namespace
}  // namespace pelmora::ledger
