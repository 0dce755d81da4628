/*
 * Tests MappedSheetImport on its own, without the dialog. `open` reads a sheet and maps each
 * column onto an ImportField by matching its head against the captions, and `setEntry` changes
 * that map. `run` passes every data row through an ImportTarget's writer into `ledger` and the
 * Quorvex table, keeping all rows or none. The fixture saves one row each for users 1 and 2 before
 * any import. Tests can therefore check both that imported rows land under their user and that
 * earlier rows survive. Further tests cover the failure texts and AssignCellText's conversion of
 * cell text to typed fields.
 */
#include "spreadsheets/mapped_import.h"

#include <gtest/gtest.h>

#include <QFile>

#include "support/data_file_fixture.h"
#include "support/scripted_seams.h"
#include "ui/table_reports.h"

namespace pelmora::spreadsheets {
namespace {

using engine::Dataset;

QString fixture(const char* name) {
    // The directory comes from a macro joined to the literal, so PELMORA_FIXTURES_DIR must expand
    // to a string literal.
    return QStringLiteral(PELMORA_FIXTURES_DIR "/sheets/") + QString::fromUtf8(name);
}

// The heads of the ledger sheets written by other programs, mapped onto ledger fields.
std::vector<ImportField> ledgerFields() {
    // The order sets each field's entry number: 发生日期 is 1 and 备注 is 6, while 0 means the column is
    // not imported.
    return {{"RecordDate", "发生日期"}, {"Source", "收支分类"}, {"Income", "收入"},
            {"PayOut", "支出"},        {"AccountName", "帐户"}, {"Remark", "备注"}};
}

// What the ledger fixtures hold (rows 2 to 7), as the fields read back.
const QList<QStringList> kLedgerRows = {
    {"2024-03-05", "工资", "1234.5", "", "工商银行", "三月工资"},
    {"2024-03-06", "外出就餐", "", "1234.5", "现金", "朋友聚餐，AA制"},
    {"2024-03-07", "交通费", "", "12.3", "现金", "010010"},
    {"2024-03-08", "利息收入", "99.99", "", "招商银行", "6222021234567890123"},
    {"", "其他收入", "0", "", "现金", ""},
    {"2024-03-09", "服装", "", "200", "信用卡", "冬装 外套"},
};
// The field order in which `stored` reads each row, matching the columns of kLedgerRows.
const QStringList kLedgerColumns = {"RecordDate", "Source", "Income", "PayOut", "AccountName", "Remark"};

class MappedImportTest : public test::DataFileTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DataFileTest::SetUp());
        test::createCatalogueTable("Quorvex");
        // `ledger` shows only user 1's rows, as a window's dataset would.
        ASSERT_TRUE(ui::LoadTable(ledger, "Quorvex", "UserNum=1"));
        // One row of the user and one of another user, saved before the import.
        addRow(1, QStringLiteral("早餐"));
        // User 2's row is appended to the same dataset and saved with it. Later tests count it to
        // prove an import leaves other users' rows alone.
        addRow(2, QStringLiteral("别人的"));
        ASSERT_TRUE(ui::SaveTable(ledger, "Quorvex"));
    }

    void addRow(int user, const QString& source) {
        ledger.append();
        ledger.field("UserNum").setAsInteger(user);
        ledger.field("Source").setAsString(source);
        ledger.post();
    }

    // Rows as the data file holds them: the fields of kLedgerColumns, in RecordID order.
    QList<QStringList> stored(int user) {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, "Quorvex", QStringLiteral("UserNum=%1").arg(user)));
        ds.setIndexFieldNames("RecordID");
        QList<QStringList> rows;
        for (ds.first(); !ds.eof(); ds.next()) {
            QStringList row;
            for (const QString& f : kLedgerColumns) row << ds.field(f.toStdString()).asString();
            rows << row;
        }
        return rows;
    }

    ImportTarget target(int user) {
        // The writer sets UserNum itself and leaves the mapped cells to `import`, so each test can
        // import under its own user number.
        return {&ledger, "Quorvex", [this, user](Dataset& t, const ImportRow& row) {
                    t.field("UserNum").setAsInteger(user);
                    return import.writeMappedCells(t, row);
                }};
    }

    QString writeCsv(const char* name, const QByteArray& utf8) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(utf8);
        return path;
    }

    test::ScopedSeams seams;
    Dataset ledger;
    // Built before SetUp runs, with the ledger fields as its entries.
    MappedSheetImport import{ledgerFields()};
    // Passed to `run` so no progress window is shown.
    ui::NoProgress quiet;
};

TEST_F(MappedImportTest, FilesOfOtherProgramsMapEveryHeadAndImportEveryRow) {
    int user = 10;
    // Each file goes in under its own user, 11 to 13, so `stored(user)` sees only that file's six
    // rows.
    for (const char* name : {"ledger-xlwt.xls", "ledger-openpyxl.xlsx", "ledger-gbk.csv"}) {
        SCOPED_TRACE(name);
        ++user;
        ASSERT_TRUE(import.open(fixture(name)));
        ASSERT_EQ(import.map().size(), 6u);
        for (int c = 0; c < 6; ++c) {
            // The heads of these files match the captions in order, so sheet column c maps to
            // entry c + 1.
            EXPECT_EQ(import.map()[size_t(c)].InnerFieldNum, c + 1);
            EXPECT_EQ(import.map()[size_t(c)].OutFieldName, import.captionOf(c + 1));
        }
        // Six data rows; the head row is not counted.
        EXPECT_EQ(import.dataRowCount(), 6);

        const ImportResult result = import.run(target(user), quiet);
        ASSERT_TRUE(result.ok()) << result.status.message();
        EXPECT_EQ(result.rowsImported, 6);
        EXPECT_EQ(stored(user), kLedgerRows);
        // `run` saved the rows itself, so nothing is left pending in `ledger`.
        EXPECT_FALSE(ledger.hasChanges());
    }
    // The rows of before stay, and the dataset still shows only its user's rows.
    EXPECT_EQ(stored(2).size(), 1);
    EXPECT_EQ(ledger.recordCount(), 1);
    EXPECT_EQ(ledger.field("Source").asString(), QStringLiteral("早餐"));
}

TEST_F(MappedImportTest, ABadRowImportsNothingAndNamesTheRow) {
    // "三十" in the 收入 column of sheet row 4 (the head is row 1) is the first value that cannot be
    // converted.
    const QString path = writeCsv("bad.csv",
                                  "发生日期,收入,备注\n"
                                  "2024-03-05,10,一\n"
                                  "2024-03-06,20,二\n"
                                  "2024-03-07,三十,三\n"
                                  "2024-03-08,40,四\n");
    ASSERT_TRUE(import.open(path));
    ASSERT_TRUE(ledger.setIndexFieldNames("Source"));  // an ordered view as well
    // The index and the move to the last row give `run` a view to keep: filter, sort and current
    // row.
    ledger.last();
    const QString currentBefore = ledger.field("Source").asString();

    const ImportResult result = import.run(target(1), quiet);
    EXPECT_FALSE(result.ok());
    // The sheet row number is reported, not a data row index; rows 2 and 3, already written, are
    // not kept.
    EXPECT_EQ(result.failedRow, 4);
    EXPECT_EQ(result.rowsImported, 0);
    const QString text = ImportFailureText(result);
    EXPECT_TRUE(text.startsWith(QStringLiteral("导入出错"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("第4行"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("收入"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("“三十”"))) << text.toStdString();

    // The dataset is as before: its rows, its filter, its current row, no pending change...
    EXPECT_EQ(ledger.recordCount(), 1);
    EXPECT_TRUE(ledger.filtered());
    EXPECT_EQ(ledger.field("Source").asString(), currentBefore);
    EXPECT_FALSE(ledger.hasChanges());
    // ...so a later save of the window's dataset writes none of the import's rows.
    ledger.edit();
    ledger.field("Remark").setAsString(QStringLiteral("改"));
    ledger.post();
    ASSERT_TRUE(ui::SaveTable(ledger, "Quorvex"));
    EXPECT_EQ(stored(1).size(), 1);
    EXPECT_EQ(stored(2).size(), 1);
}

TEST_F(MappedImportTest, AHeaderOnlySheetImportsNothingAndSucceeds) {
    ASSERT_TRUE(import.open(writeCsv("heads.csv", "发生日期,收支分类,未知\n")));
    // 未知 matches no caption and stays unmapped.
    EXPECT_EQ(import.map()[2].InnerFieldNum, 0);
    EXPECT_EQ(import.dataRowCount(), 0);
    const ImportResult result = import.run(target(1), quiet);
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(result.rowsImported, 0);
    // Only the row saved in SetUp is stored for user 1.
    EXPECT_EQ(stored(1).size(), 1);
}

TEST_F(MappedImportTest, AFailedSaveImportsNothingAndLeavesNothingToSaveLater) {
    QByteArray rows = "收支分类,备注\n";
    for (int i = 0; i < 2000; ++i) rows += "类" + QByteArray::number(i) + ",第" + QByteArray::number(i * 7919) + "行\n";
    ASSERT_TRUE(import.open(writeCsv("many.csv", rows)));
    // A full disk: the database may not grow by a single page.
    ASSERT_TRUE(storage::containerDataSet()->execSql("PRAGMA max_page_count = 1"));
    const ImportResult result = import.run(target(1), quiet);
    // The limit is lifted right after `run`, so the save and reads below can write to the file
    // again.
    ASSERT_TRUE(storage::containerDataSet()->execSql("PRAGMA max_page_count = 1000000"));
    EXPECT_FALSE(result.ok());
    // 0 marks a failure not tied to one sheet row, here the save of all rows.
    EXPECT_EQ(result.failedRow, 0);
    EXPECT_EQ(ImportFailureText(result),
              "导入出错：数据文件写入失败，磁盘可能已满或没有写入权限。\n没有导入任何数据。");
    EXPECT_EQ(ledger.recordCount(), 1);
    EXPECT_FALSE(ledger.hasChanges());
    // The later save and the read-back find only SetUp's row, so neither the failed run nor this
    // save stored the 2000 rows.
    ASSERT_TRUE(ui::SaveTable(ledger, "Quorvex"));
    test::openAsDataFile(dataFilePath);
    EXPECT_EQ(stored(1).size(), 1);
}

TEST_F(MappedImportTest, BlankRowsAreSkippedWhenTheTargetAsks) {
    // Row 3 is empty and row 4 holds blanks in its mapped cells; column 3 is not mapped.
    ASSERT_TRUE(import.open(writeCsv("blank.csv", "收支分类,备注,未知\n甲,一,x\n,,\n  , ,y\n乙,二,\n")));
    ImportTarget skipping = target(4);
    skipping.skipBlankRows = true;
    const ImportResult result = import.run(skipping, quiet);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.rowsImported, 2);
    EXPECT_EQ(stored(4), (QList<QStringList>{{"", "甲", "", "", "", "一"}, {"", "乙", "", "", "", "二"}}));
    ASSERT_TRUE(import.run(target(5), quiet).ok());
    // Without skipping, the blank rows are appended too, giving four rows under user 5.
    EXPECT_EQ(stored(5).size(), 4) << "without it every row is appended";
}

TEST_F(MappedImportTest, UserChoicesAndCaseDecideTheMap) {
    // 收入 matches a caption; "memo" and "Remark" do not, since heads are matched against captions
    // only, not field names.
    ASSERT_TRUE(import.open(writeCsv("map.csv", "收入,memo,不导入,Remark\n5,甲,乙,丙\n")));
    MappedSheetImport latin(std::vector<ImportField>{{"Remark", "MEMO"}});
    ASSERT_TRUE(latin.open(writeCsv("latin.csv", "收入,memo\n")));
    // The match ignores letter case.
    EXPECT_EQ(latin.map()[1].InnerFieldNum, 1);  // "memo" matches "MEMO"
    EXPECT_EQ(latin.map()[0].InnerFieldNum, 0);

    EXPECT_EQ(import.map()[0].InnerFieldNum, 3);
    EXPECT_EQ(import.map()[1].InnerFieldNum, 0);
    import.setEntry(2, 6);   // "memo" goes to 备注
    import.setEntry(1, 0);   // 收入 is skipped
    import.setEntry(4, 99);  // no such entry: ignored
    EXPECT_EQ(import.map()[3].InnerFieldNum, 0);
    ASSERT_TRUE(import.run(target(3), quiet).ok());
    // Only the remapped "memo" cell lands, in Remark; 收入 was unmapped and the 不导入 and Remark
    // columns had no entry.
    EXPECT_EQ(stored(3), (QList<QStringList>{{"", "", "", "", "", "甲"}}));
}

TEST_F(MappedImportTest, AnUnreadableFileLeavesAnEmptyMapAndSaysWhy) {
    const QString missing = dir.filePath(QStringLiteral("无.xlsx"));
    const Status s = import.open(missing);
    EXPECT_EQ(s.code(), Status::Code::NotFound);
    // A failed open leaves no map, so a later `run` has no columns to write.
    EXPECT_TRUE(import.map().empty());
    EXPECT_EQ(ReadFailureText(missing, s), QStringLiteral("无法读取数据文件“%1”：文件不存在。").arg(missing));
}

TEST(AssignCellText, ConvertsByTheFieldsType) {
    Dataset ds;
    ds.setFieldDefs({{"S", engine::FieldType::String, 6},
                     {"I", engine::FieldType::Integer, 0},
                     {"N", engine::FieldType::SmallInt, 0},
                     {"C", engine::FieldType::Currency, 0},
                     {"F", engine::FieldType::Float, 0},
                     {"D", engine::FieldType::Date, 0},
                     {"T", engine::FieldType::DateTime, 0}});
    ds.createDataSet();
    struct Case {
        const char* field;
        const char* text;
        const char* stored;  // nullptr: refused
    };
    // Cases for each field type. Integers accept spaces and thousands separators but refuse
    // fractions and values past the 32-bit range. SmallInt refuses 32768. The 6-size string keeps
    // three of the four characters. Dates accept "/", "." and eight-digit forms but refuse month
    // 13. Empty text stores empty for every type tried.
    const Case cases[] = {
        {"S", "010010", "010010"},    {"S", "一二三四", "一二三"},   {"S", "", ""},
        {"I", " 1,024 ", "1024"},     {"I", "12.5", nullptr},          {"I", "", ""},
        {"I", "1e20", nullptr},       {"I", "-2147483648", "-2147483648"}, {"I", "2147483648", nullptr},
        {"I", "nan", nullptr},        {"I", "-inf", nullptr},          {"N", "32768", nullptr},
        {"C", "1,234.50", "1234.5"}, {"C", "-0.1", "-0.1"},           {"C", "abc", nullptr},
        {"C", "nan", nullptr},        {"C", "inf", nullptr},           {"C", "1e20", nullptr},
        {"C", "-922337203685477", "-922337203685477"},
        {"F", "-inf", nullptr},       {"F", "1e400", nullptr},         {"F", "1e16", nullptr},
        {"D", "2024/3/6", "2024-03-06"}, {"D", "20240307", "2024-03-07"}, {"D", "2024.03.09", "2024-03-09"},
        {"D", "20241332", nullptr},  {"D", "明天", nullptr},         {"T", "2024-03-06 13:45:30", "2024-03-06 13:45:30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + c.text);
        // Each case gets a fresh appended row, and the cancel below drops it, so no case sees
        // another's value.
        ds.append();
        const Status s = AssignCellText(ds, QString::fromUtf8(c.field), QString::fromUtf8(c.text));
        EXPECT_EQ(s.isOk(), c.stored != nullptr) << s.message();
        if (c.stored) {
            EXPECT_EQ(ds.field(c.field).asString(), QString::fromUtf8(c.stored));
        }
        ds.cancel();
    }
    ds.append();
    // An unknown field name gives a failed Status, checked here through its bool conversion.
    EXPECT_FALSE(AssignCellText(ds, QStringLiteral("Nope"), QStringLiteral("x")));
    // What the user is told of numbers the fields cannot hold.
    EXPECT_EQ(AssignCellText(ds, QStringLiteral("C"), QStringLiteral("nan")).message(),
              "“nan”不是有效的数字");
    // The quoted text in the message is trimmed of the surrounding spaces.
    EXPECT_EQ(AssignCellText(ds, QStringLiteral("C"), QStringLiteral(" 1e20 ")).message(),
              "“1e20”超出金额范围");
    EXPECT_EQ(AssignCellText(ds, QStringLiteral("F"), QStringLiteral("-1e20")).message(),
              "“-1e20”超出数值范围");
    // For an integer field, an out-of-range exponent is reported as not a valid integer, not as
    // out of range.
    EXPECT_EQ(AssignCellText(ds, QStringLiteral("I"), QStringLiteral("1e20")).message(),
              "“1e20”不是有效的整数");
}

}  // namespace
}  // namespace pelmora::spreadsheets
