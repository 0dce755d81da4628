// The goods import without its window: the field list, the dates it reads, blank rows, required
// values, and all or nothing, on a workbook written by another program and on CSV files.

#include "goods/goods_import.h"

#include "goods/goods_fixture.h"
#include "platform/sheets_test_support.h"
#include "storage/catalogue.h"

namespace pelmora::goods::test {
namespace {

using spreadsheets::ImportResult;
using spreadsheets::MappedSheetImport;
using pelmora::test::allowSaves;
using pelmora::test::failSavesOf;

// Workbooks are read from the sheets folder under the directory given by PELMORA_FIXTURES_DIR.
QString fixture(const char* name) {
    return QStringLiteral(PELMORA_FIXTURES_DIR "/sheets/") + QString::fromUtf8(name);
}

// Dates are accepted as eight digits yyyymmdd, with -, / or . separators, or with a time part,
// after trimming. Month 13, seven digits, 30 February and plain words are refused with a message
// quoting the trimmed text.
TEST(GoodsImportDateTest, EightDigitsAndTheProgramsDateForms) {
    struct Case {
        const char* cell;
        QDate date;  // invalid: refused
    };
    const Case cases[] = {
        {"20240307", QDate(2024, 3, 7)},
        {" 2024-3-8 ", QDate(2024, 3, 8)},
        {"2024/3/9", QDate(2024, 3, 9)},
        {"2024.03.10", QDate(2024, 3, 10)},
        {"2020-02-29 13:45:00", QDate(2020, 2, 29)},
        {"20241301", QDate()},
        {"2024030", QDate()},
        {"2020-02-30", QDate()},
        {"两千年", QDate()},
    };
    // The 购买时间 column of a goods row, as the import writes it.
    engine::Dataset goods;
    // An unsaved one-row dataset of today's goods layout is enough for AssignCellText.
    goods.setFieldDefs(storage::tableDef(kGoodsTable).fields);
    goods.createDataSet();
    goods.append();
    for (const Case& c : cases) {
        // The field is cleared between cases, so a date read on success cannot be one left by an
        // earlier case.
        goods.field("BuyDate").clear();
        const Status s = spreadsheets::AssignCellText(goods, QStringLiteral("BuyDate"),
                                                      QString::fromUtf8(c.cell));
        EXPECT_EQ(s.isOk(), c.date.isValid()) << c.cell;
        if (s) {
            EXPECT_EQ(goods.field("BuyDate").asDate(), c.date) << c.cell;
        } else {
            EXPECT_EQ(
                QString::fromStdString(s.message()),
                QStringLiteral("“%1”不是有效的日期").arg(QString::fromUtf8(c.cell).trimmed()));
        }
    }
}

class GoodsImportTest : public GoodsTest {
protected:
    // Each test starts with one stored item, 原有的 at position 1, loaded into book.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GoodsTest::SetUp());
        addItem({.type = QStringLiteral("家电"),
                 .name = QStringLiteral("原有的"),
                 .cost = 1,
                 .sortNum = 1});
        ASSERT_TRUE(book.load());
    }

    // Each call builds a fresh import. The remap runs after open and before run, and the rows go
    // into book through GoodsImportTarget.
    ImportResult importFile(const QString& path,
                            const std::function<void(MappedSheetImport&)>& remap = {}) {
        MappedSheetImport sheet(GoodsImportFields());
        EXPECT_TRUE(sheet.open(path));
        if (remap) remap(sheet);
        ui::NoProgress quiet;
        return sheet.run(GoodsImportTarget(book), quiet);
    }
    QString writeCsv(const char* name, const char* utf8) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        sheets::testing::writeBytes(path, QByteArray(utf8));
        return path;
    }
    // This shows what the book lists, as opposed to storedGoods, which reads the table.
    QStringList listed() {
        QStringList out;
        Dataset& ds = book.goods();
        for (ds.first(); !ds.eof(); ds.next()) out << ds.field("GoodsName").asString();
        return out;
    }

    GoodsBook book{kUser};
};

// Each heading maps to the caption it matches. 备注 matches no field, so it is left at 不导入, which is
// number 0.
TEST_F(GoodsImportTest, TheFieldListMapsTheHeadsOfTheSheetAndLeavesTheRestOut) {
    MappedSheetImport sheet(GoodsImportFields());
    ASSERT_TRUE(sheet.open(fixture("goods-openpyxl.xlsx")));
    QStringList map;
    for (const spreadsheets::MapRow& row : sheet.map())
        map << row.OutFieldName + u'→' + sheet.captionOf(row.InnerFieldNum);
    EXPECT_EQ(map, (QStringList{"物品种类→物品种类", "物品名称→物品名称", "购买时间→购买时间",
                                "简要说明→简要说明", "初始数量→初始数量", "使用数量→使用数量",
                                "剩余数量→剩余数量", "成本→成本", "估值→估值", "备注→不导入"}));
}

TEST_F(GoodsImportTest, AWorkbookOfAnotherProgramRowByRow) {
    // As mapped, row 8's quantity "两个" is no number: nothing is imported and the row is named.
    const std::string before = pelmora::test::storedTables({kGoodsTable});
    // Rows are processed in order; row 8 fails and the rows before it are dropped as well.
    ImportResult failed = importFile(fixture("goods-openpyxl.xlsx"));
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(failed.failedRow, 8);
    EXPECT_EQ(spreadsheets::ImportFailureText(failed),
              "导入出错：第8行，初始数量：“两个”不是有效的数字。\n没有导入任何数据。");
    EXPECT_EQ(pelmora::test::storedTables({kGoodsTable}), before);
    EXPECT_EQ(listed(), QStringList{"原有的"});
    EXPECT_FALSE(book.goods().hasChanges());

    // With 初始数量 left out, every row but the empty row 6 is stored after the items there were.
    const ImportResult imported =
        importFile(fixture("goods-openpyxl.xlsx"), [](MappedSheetImport& s) { s.setEntry(5, 0); });
    ASSERT_TRUE(imported.ok()) << imported.status.message();
    // Rows 2 to 8 give seven rows; the empty row 6 is skipped, leaving six.
    EXPECT_EQ(imported.rowsImported, 6);
    const QStringList fields = {"GoodsType",      "GoodsName", "BuyDate", "Description",
                                "OriginalAmount", "UseAmount", "Amount",  "Cost",
                                "Price",          "SortNum"};
    const QStringList expected = {
        "家电|原有的|||||1|1|0|1",
        "家电|冰箱|2021-05-01|双开门||0|1|3999|2500|7",  // row 2: a date cell (yyyy-mm-dd)
        "家电|空调|2022-07-15|卧室||0|2|5600.5|4000|8",  // row 3: the text 2022/7/15
        "家具|书架|2019-11-11|||0|1|800|300|9",          // row 4: yyyy/m/d; amounts as texts
        "数码|笔记本电脑|2023-03-05|工作用，含包||0|1|6999|4200.75|10",  // row 5:
                                                                         // yyyy"年"m"月"d"日"
        "数码|U盘|2024-01-20|64G||3|7|39.9|20|11",  // row 7: the text 2024-01-20
        "厨具|炒锅|2020-02-29|||0|2|158|50|12",     // row 8: 29 February 2020
    };
    EXPECT_EQ(storedGoods(fields), expected);
    // The failed run used RecordIDs 2 to 6. New items start at 7, and their SortNum equals their
    // RecordID.
    EXPECT_EQ(storedGoods({"RecordID"}), (QStringList{"1", "7", "8", "9", "10", "11", "12"}))
        << "the rows of the failed import used up numbers 2 to 6";
    EXPECT_EQ(listed().size(), 7);
    EXPECT_FALSE(book.goods().hasChanges());
}

// 简要说吗 differs from 简要说明 by one character, so it stays unmapped. Rows of commas or blanks are
// skipped, and the quoted "1,200.50" is read as 1200.5.
TEST_F(GoodsImportTest, AHeadOneCharacterOffAnEightDigitDateABlankRowAndABadQuantity) {
    const char* heads = "物品种类,物品名称,购买时间,简要说吗,剩余数量,成本\n";
    const QString good =
        writeCsv("good.csv", (std::string(heads) + "家电,冰箱,20240307,双开门,1,3999\n"
                                                   ",,,,,\n"
                                                   "  ,,, ,,\n"
                                                   "家具,书架,2024/3/8,,1,\"1,200.50\"\n")
                                 .c_str());
    MappedSheetImport sheet(GoodsImportFields());
    ASSERT_TRUE(sheet.open(good));
    // The fourth map row belongs to the fourth heading; 0 means it is not imported.
    EXPECT_EQ(sheet.map()[3].InnerFieldNum, 0) << "简要说吗 is not 简要说明";
    const ImportResult imported = importFile(good);
    ASSERT_TRUE(imported.ok()) << imported.status.message();
    EXPECT_EQ(imported.rowsImported, 2);
    EXPECT_EQ(storedGoods({"GoodsName", "BuyDate", "Description", "Cost"}),
              (QStringList{"原有的|||1", "冰箱|2024-03-07||3999", "书架|2024-03-08||1200.5"}));

    const std::string before = pelmora::test::storedTables({kGoodsTable});
    // The empty line is row 3 and is skipped, so the bad quantity is reported at row 4.
    const QString bad = writeCsv("bad.csv", (std::string(heads) + "家电,电视,20240309,,1,2999\n"
                                                                  "\n"
                                                                  "家具,椅子,,,三把,100\n")
                                                .c_str());
    const ImportResult failed = importFile(bad);
    EXPECT_EQ(failed.failedRow, 4);
    EXPECT_EQ(spreadsheets::ImportFailureText(failed),
              "导入出错：第4行，剩余数量：“三把”不是有效的数字。\n没有导入任何数据。");
    EXPECT_EQ(pelmora::test::storedTables({kGoodsTable}), before);
    EXPECT_EQ(listed(), (QStringList{"原有的", "冰箱", "书架"}));
}

// Name, 剩余数量 and 成本 are required, and blank-only text is missing. Values the fields cannot hold
// are refused: nan and inf are not numbers, and 1e20 is out of range, for currency and plain
// numbers alike.
TEST_F(GoodsImportTest, ARowWithoutNameQuantityOrCostIsNamed) {
    struct Case {
        const char* row;
        const char* message;
    };
    const Case cases[] = {
        {"家电,  ,1,10", "导入出错：第3行，缺少物品名称。\n没有导入任何数据。"},
        {"家电,冰箱,,10", "导入出错：第3行，缺少剩余数量。\n没有导入任何数据。"},
        {"家电,冰箱,1,", "导入出错：第3行，缺少成本。\n没有导入任何数据。"},
        {"家电,冰箱,1,abc", "导入出错：第3行，成本：“abc”不是有效的数字。\n没有导入任何数据。"},
        // Numbers the fields cannot hold, which the list and the summary would show as "NAN",
        // "INF" or add past their range.
        {"家电,冰箱,1,1e20", "导入出错：第3行，成本：“1e20”超出金额范围。\n没有导入任何数据。"},
        {"家电,冰箱,1,nan", "导入出错：第3行，成本：“nan”不是有效的数字。\n没有导入任何数据。"},
        {"家电,冰箱,inf,10", "导入出错：第3行，剩余数量：“inf”不是有效的数字。\n没有导入任何数据。"},
        {"家电,冰箱,-inf,10",
         "导入出错：第3行，剩余数量：“-inf”不是有效的数字。\n没有导入任何数据。"},
        {"家电,冰箱,1e20,10", "导入出错：第3行，剩余数量：“1e20”超出数值范围。\n没有导入任何数据。"},
    };
    // Every case rewrites rows.csv with a valid row 2, so a failure at row 3 also shows that row 2
    // was not kept.
    for (const Case& c : cases) {
        const QString path = writeCsv(
            "rows.csv",
            (std::string("物品种类,物品名称,剩余数量,成本\n家具,书架,1,5\n") + c.row + "\n")
                .c_str());
        const ImportResult result = importFile(path);
        EXPECT_EQ(spreadsheets::ImportFailureText(result), QString::fromUtf8(c.message)) << c.row;
        EXPECT_EQ(listed(), QStringList{"原有的"});
    }
}

TEST_F(GoodsImportTest, AFailedSaveImportsNothingAndLeavesNothingForALaterSave) {
    const QString path = writeCsv("two.csv", "物品名称,剩余数量,成本\n冰箱,1,10\n书架,1,5\n");
    failSavesOf(kGoodsTable);
    const ImportResult failed = importFile(path);
    allowSaves();
    EXPECT_FALSE(failed.ok());
    // The save failed with no sheet row at fault, so failedRow is 0.
    EXPECT_EQ(failed.failedRow, 0);
    EXPECT_EQ(listed(), QStringList{"原有的"});
    EXPECT_FALSE(book.goods().hasChanges());
    // An edit saved after the failure stores only 原有的's new cost, so nothing of the failed import
    // is saved with it.
    book.goods().first();
    ASSERT_TRUE(book.edit());
    book.goods().field("Cost").setAsCurrency(2);
    ASSERT_TRUE(book.saveCurrent());
    EXPECT_EQ(storedGoods({"GoodsName", "Cost"}), QStringList{"原有的|2"});
}

}  // namespace
}  // namespace pelmora::goods::test
