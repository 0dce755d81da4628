/*
 * Tests Dataset, an in-memory table whose field definitions are set before createDataSet. It has a
 * cursor in Browse, Edit or Insert state, driven by append, insert, edit, post, cancel and del.
 * Indexes order the view and text or code filters narrow it, and calculated and lookup fields are
 * worked out per row. setFloatAt, setFloatsAt and setBytesAt write cells directly. Rows can be
 * saved to a packet and loaded back, and observers receive events. String fields are held as GBK
 * bytes and cut to their size.
 */
#include "engine/dataset.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <initializer_list>
#include <optional>
#include <utility>

#include "base/gbk.h"

namespace pelmora::engine {
namespace {

// Converts a UTF-8 literal to the GBK bytes that string fields hold, for comparison with asBytes.
std::string G(const char* utf8) { return gbk::fromUnicode(QString::fromUtf8(utf8)); }

// One field of each FieldType; only the strings have sizes: Type holds 10 bytes and Remark 8.
std::vector<FieldDef> ledgerFields() {
    return {{"RecordID", FieldType::AutoInc, 0},     {"RecordDate", FieldType::Date, 0},
            {"Type", FieldType::String, 10},          {"Money", FieldType::Currency, 0},
            {"Remark", FieldType::String, 8},         {"UserNum", FieldType::Integer, 0},
            {"Flag", FieldType::SmallInt, 0},         {"Stamp", FieldType::DateTime, 0},
            {"At", FieldType::Time, 0},               {"Done", FieldType::Boolean, 0},
            {"Rate", FieldType::Float, 0},            {"Note", FieldType::Memo, 0},
            {"Attachment", FieldType::Blob, 0}};
}

// Appends a ledger row; returns its RecordID.
int addRow(Dataset& ds, const char* date, const char* type, double money, int user) {
    // The date is given as yyyy-MM-dd text; after post the cursor is on the posted row, so the
    // RecordID read below is that row's.
    ds.append();
    ds.field("RecordDate").setAsString(date);
    ds.field("Type").setAsString(QString::fromUtf8(type));
    ds.field("Money").setAsFloat(money);
    ds.field("UserNum").setAsInteger(user);
    ds.post();
    return ds.field("RecordID").asInteger();
}

// Walks the whole view in its current order and filter, leaving the cursor at the end.
std::vector<int> idsInView(Dataset& ds) {
    std::vector<int> ids;
    for (ds.first(); !ds.eof(); ds.next()) ids.push_back(ds.field("RecordID").asInteger());
    return ids;
}

class DatasetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ds.setFieldDefs(ledgerFields());
        ds.createDataSet();
    }
    Dataset ds;
};

TEST_F(DatasetTest, AutoIncrementIsGivenAtPostAndReadableAtOnce) {
    ds.append();
    // The AutoInc value stays null until post.
    EXPECT_TRUE(ds.field("RecordID").isNull());
    ds.field("Money").setAsFloat(1);
    ds.post();
    EXPECT_EQ(ds.field("RecordID").asInteger(), 1);
    EXPECT_EQ(addRow(ds, "2024-01-02", "支出", 2, 1), 2);
    ds.first();
    // Deletes row 1; the counter goes on, so the next id is 3.
    ds.del();
    EXPECT_EQ(addRow(ds, "2024-01-03", "支出", 3, 1), 3);
}

TEST_F(DatasetTest, EveryFieldTypeReadsBackWhatWasWritten) {
    ds.append();
    ds.field("RecordDate").setAsDate(QDate(2024, 2, 29));
    ds.field("Type").setAsString("收入");
    ds.field("Money").setAsCurrency(1234.56);
    ds.field("Flag").setAsInteger(-3);
    ds.field("Stamp").setAsString("2024-03-01 08:30:15");
    ds.field("At").setAsString("23:59:58");
    ds.field("Done").setAsBoolean(true);
    // The exact comparison below shows that Float keeps full double precision.
    ds.field("Rate").setAsFloat(0.1 + 0.2);
    ds.field("Note").setAsString("备注");
    // An explicit length of 3 keeps the embedded NUL; the blob reads back with the same 3 bytes.
    ds.field("Attachment").setAsBytes(std::string("\0\x01\xff", 3));
    ds.post();

    EXPECT_EQ(ds.field("RecordDate").asString(), "2024-02-29");
    EXPECT_EQ(ds.field("RecordDate").asDate(), QDate(2024, 2, 29));
    EXPECT_EQ(ds.field("Type").asString(), "收入");
    EXPECT_EQ(ds.field("Type").asBytes(), G("收入"));
    EXPECT_DOUBLE_EQ(ds.field("Money").asCurrency(), 1234.56);
    EXPECT_EQ(ds.field("Money").asString(), "1234.56");
    EXPECT_EQ(ds.field("Flag").asInteger(), -3);
    EXPECT_EQ(ds.field("Stamp").asString(), "2024-03-01 08:30:15");
    EXPECT_EQ(ds.field("Stamp").asQDateTime(), QDateTime(QDate(2024, 3, 1), QTime(8, 30, 15)));
    EXPECT_EQ(ds.field("At").asString(), "23:59:58");
    EXPECT_TRUE(ds.field("Done").asBoolean());
    EXPECT_EQ(ds.field("Done").asString(), "True");
    EXPECT_EQ(ds.field("Rate").asFloat(), 0.1 + 0.2);
    EXPECT_EQ(ds.field("Note").asString(), "备注");
    EXPECT_EQ(ds.field("Attachment").asBytes(), std::string("\0\x01\xff", 3));
    // A null cell reads as 0 for a number and as an empty string for text.
    EXPECT_TRUE(ds.field("UserNum").isNull());
    EXPECT_EQ(ds.field("UserNum").asInteger(), 0);
    EXPECT_EQ(ds.field("UserNum").asString(), "");
}

TEST_F(DatasetTest, TextsAreCutToTheFieldSizeInGbkBytesWithoutSplittingACharacter) {
    ds.append();
    // Five characters of two bytes each make 10 bytes; 8 bytes keep four characters.
    ds.field("Remark").setAsString("一二三四五");  // 10 bytes into a field of 8
    EXPECT_EQ(ds.field("Remark").asString(), "一二三四");
    // Cutting 1 + 4×2 = 9 bytes at 8 would halve the fourth character, so 7 bytes are kept.
    ds.field("Remark").setAsString("a一二三四");  // 9 bytes: the last character would split
    EXPECT_EQ(ds.field("Remark").asString(), "a一二三");
    // An empty text stores null.
    ds.field("Remark").setAsString("");
    EXPECT_TRUE(ds.field("Remark").isNull());
    ds.cancel();
}

TEST_F(DatasetTest, ABadTextForANumberOrDateThrowsAndLeavesTheFieldAsItWas) {
    ds.append();
    ds.field("Money").setAsFloat(5);
    // Hexadecimal, infinities and thousands separators are not numbers a user means to type.
    for (const char* bad : {"12abc", "0x1A", "0x1p3", "inf", "nan", "1,000", "--1", "1e5x"})
        EXPECT_THROW(ds.field("Money").setAsString(bad), EngineError) << bad;
    // February 30 is not a date.
    EXPECT_THROW(ds.field("RecordDate").setAsString("2024-02-30"), EngineError);
    // 40000 is more than the SmallInt field takes.
    EXPECT_THROW(ds.field("Flag").setAsInteger(40000), EngineError);
    // The rejected writes left Money at 5 and the date null.
    EXPECT_DOUBLE_EQ(ds.field("Money").asFloat(), 5);
    EXPECT_TRUE(ds.field("RecordDate").isNull());
    for (const auto& [text, value] : std::initializer_list<std::pair<const char*, double>>{
             {" 7.25 ", 7.25}, {"+2", 2}, {"-0.5", -0.5}, {"1e5", 1e5}, {".5", 0.5}, {"3.", 3}}) {
        ds.field("Money").setAsString(text);
        EXPECT_DOUBLE_EQ(ds.field("Money").asFloat(), value) << text;
    }
    ds.cancel();
    // Cancelling the insert leaves no row.
    EXPECT_EQ(ds.recordCount(), 0);
}

TEST_F(DatasetTest, WritingOutsideEditOrInsertIsAnError) {
    addRow(ds, "2024-01-01", "支出", 1, 1);
    // After post the dataset is in Browse, so writing a field throws.
    EXPECT_THROW(ds.field("Money").setAsFloat(2), EngineError);
    EXPECT_THROW(ds.field("NoSuchField"), EngineError);
    EXPECT_FALSE(ds.findField("NoSuchField"));
    EXPECT_EQ(ds.findField("money")->name(), "Money");  // names match in any letter case
}

TEST_F(DatasetTest, NavigationSetsEndFlagsLikeTheClassicLoop) {
    // An empty dataset is at both ends at once.
    EXPECT_TRUE(ds.eof());
    EXPECT_TRUE(ds.bof());
    addRow(ds, "2024-01-01", "支出", 1, 1);
    addRow(ds, "2024-01-02", "支出", 2, 1);
    ds.first();
    EXPECT_TRUE(ds.bof());
    EXPECT_FALSE(ds.eof());
    ds.next();
    EXPECT_EQ(ds.recNo(), 2);
    // Stepping past the last row sets eof, but the cursor stays on row 2; recNo counts from 1.
    ds.next();
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.recNo(), 2);
    ds.prior();
    ds.prior();
    EXPECT_TRUE(ds.bof());
    EXPECT_EQ(ds.recNo(), 1);
}

TEST_F(DatasetTest, OrderByIndexFieldNamesAndEditsMoveTheRowWithTheCursor) {
    int a = addRow(ds, "2024-03-05", "支出", 1, 1);
    int b = addRow(ds, "2024-03-01", "支出", 2, 1);
    int c = addRow(ds, "2024-03-01", "收入", 3, 1);
    // Date, then id: b (03-01, id 2), c (03-01, id 3), a (03-05).
    ASSERT_TRUE(ds.setIndexFieldNames("RecordDate;RecordID"));
    EXPECT_EQ(idsInView(ds), (std::vector<int>{b, c, a}));

    ds.first();  // b moves behind a
    ds.edit();
    ds.field("RecordDate").setAsString("2024-03-09");
    // With its date now 03-09, b sorts last, and the cursor follows it to position 3.
    ds.post();
    EXPECT_EQ(ds.field("RecordID").asInteger(), b);
    EXPECT_EQ(ds.recNo(), 3);
    EXPECT_EQ(idsInView(ds), (std::vector<int>{c, a, b}));

    // d's date of 03-02 falls between c and a, and the cursor stands on it at position 2.
    int d = addRow(ds, "2024-03-02", "支出", 4, 1);  // posted into its place
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_EQ(idsInView(ds), (std::vector<int>{c, d, a, b}));
}

TEST_F(DatasetTest, NumberKeysOrderNullsFirstNegativesAndZerosByValueAndTiesByRowOrder) {
    // Money, UserNum; nullopt leaves the cell null.
    auto add = [&](std::optional<double> money, std::optional<int> user) {
        ds.append();
        if (money) ds.field("Money").setAsFloat(*money);
        if (user) ds.field("UserNum").setAsInteger(*user);
        ds.post();
        return ds.field("RecordID").asInteger();
    };
    // d holds negative zero; f has a null UserNum.
    const int a = add(3, 2), b = add(std::nullopt, 5), c = add(-2, 1), d = add(-0.0, 7), e = add(0, 1),
              f = add(3, std::nullopt), g = add(-1, 1), h = add(-1, 1);
    ASSERT_TRUE(ds.setIndexFieldNames("Money;UserNum"));
    // Ascending: b (null) first, then c (-2), g and h (-1, tied and kept in row order), e (0, user
    // 1) before d (-0.0, user 7, equal to 0), then f (3, null user) before a (3, user 2).
    EXPECT_EQ(idsInView(ds), (std::vector<int>{b, c, g, h, e, d, f, a}));
    // The third argument names the descending fields: Money reverses, UserNum stays ascending with
    // nulls first, and g and h keep row order.
    ASSERT_TRUE(ds.addIndex("down", "Money;UserNum", "Money"));
    ASSERT_TRUE(ds.setIndexName("down"));
    EXPECT_EQ(idsInView(ds), (std::vector<int>{f, a, e, d, g, h, c, b}));
}

TEST_F(DatasetTest, SetFloatAtWritesOneCellAsAnEditWouldAndTheRowFollowsTheOrder) {
    const int a = addRow(ds, "2024-03-01", "支出", 5, 1);
    const int b = addRow(ds, "2024-03-02", "支出", 2, 1);
    const int c = addRow(ds, "2024-03-03", "支出", 9, 1);
    // By Money: b (2), a (5), c (9), so row 0 is b.
    ASSERT_TRUE(ds.setIndexFieldNames("Money;RecordID"));
    const int money = ds.fieldIndex("Money");
    // With 10, b sorts after c (9), and the cursor moves with it to position 3.
    ds.setFloatAt(0, money, 10);  // b moves behind c, the cursor with it
    EXPECT_EQ(ds.field("RecordID").asInteger(), b);
    EXPECT_EQ(ds.recNo(), 3);
    EXPECT_EQ(ds.field("Money").asFloat(), 10);
    EXPECT_EQ(ds.field("Type").asString(), QStringLiteral("支出"));
    EXPECT_EQ(idsInView(ds), (std::vector<int>{a, c, b}));

    // Row 0 is now a; its null Rate gets the value.
    ds.setFloatAt(0, ds.fieldIndex("Rate"), 0.5);  // an empty cell gets its value
    EXPECT_EQ(ds.field("RecordID").asInteger(), a);
    EXPECT_EQ(ds.field("Rate").asFloat(), 0.5);
    EXPECT_EQ(ds.field("RecordDate").asString(), "2024-03-01");

    // b, last, is left with Remark x unposted; setFloatAt posts it first and ends in Browse.
    ds.last();  // a pending edit is posted first
    ds.edit();
    ds.field("Remark").setAsString("x");
    ds.setFloatAt(0, money, 1);
    EXPECT_EQ(ds.state(), Dataset::State::Browse);
    ds.last();
    EXPECT_EQ(ds.field("RecordID").asInteger(), b);
    EXPECT_EQ(ds.field("Remark").asString(), "x");

    // Remark is text and UserNum an integer, so both are refused; only Money and Rate are
    // accepted. Row 3 does not exist in a three-row view.
    EXPECT_THROW(ds.setFloatAt(0, ds.fieldIndex("Remark"), 1), EngineError);
    EXPECT_THROW(ds.setFloatAt(0, ds.fieldIndex("UserNum"), 1), EngineError);
    EXPECT_THROW(ds.setFloatAt(3, money, 1), EngineError);
}

TEST_F(DatasetTest, SetFloatsAtWritesManyRowsByTheirPlacesBeforeAndTheCursorStaysOnItsRow) {
    const int a = addRow(ds, "2024-03-01", "支出", 5, 1);
    const int b = addRow(ds, "2024-03-02", "支出", 2, 1);
    const int c = addRow(ds, "2024-03-03", "支出", 9, 1);
    const int money = ds.fieldIndex("Money");
    // By Money: b (2), a (5), c (9).
    ASSERT_TRUE(ds.setIndexFieldNames("Money;RecordID"));  // b, a, c
    ASSERT_TRUE(ds.locate("RecordID", Value(a)));
    // The order reads the field: the rows move, each written where it stood before.
    ds.setFloatsAt(money, {{0, 20}, {2, 1}});
    EXPECT_EQ(idsInView(ds), (std::vector<int>{c, a, b}));
    // Position 2 is a, whose Money is unchanged.
    ds.setRecNo(2);
    EXPECT_EQ(ds.field("Money").asFloat(), 5);
    ASSERT_TRUE(ds.locate("RecordID", Value(a)));
    // Neither order nor filter reads the field: the rows stay, and so does the cursor.
    ds.setFloatsAt(ds.fieldIndex("Rate"), {{0, 0.5}, {2, 0.25}});
    EXPECT_EQ(ds.field("RecordID").asInteger(), a);
    EXPECT_EQ(idsInView(ds), (std::vector<int>{c, a, b}));
    ds.first();
    EXPECT_EQ(ds.field("Rate").asFloat(), 0.5);
    // The filter reads the field: a row that no longer passes leaves the view.
    ASSERT_TRUE(ds.setFilter(std::string("Money < 10")));
    ASSERT_TRUE(ds.setFiltered(true));
    // Row 0, c, gets 11 and leaves the view.
    ds.setFloatsAt(money, {{0, 11}});
    EXPECT_EQ(idsInView(ds), (std::vector<int>{a}));

    // The view now holds only a, so place 1 is out of range.
    EXPECT_THROW(ds.setFloatsAt(money, {{1, 1}}), EngineError);
    EXPECT_THROW(ds.setFloatsAt(ds.fieldIndex("Remark"), {{0, 1}}), EngineError);
}

TEST_F(DatasetTest, SetBytesAtWritesOneTextCellAsAnEditWouldAndKeepsTheOtherCells) {
    const int a = addRow(ds, "2024-03-01", "支出", 5, 1);
    const int b = addRow(ds, "2024-03-02", "收入", 2, 1);
    ds.first();
    ds.edit();
    ds.field("Note").setAsString("备注");
    ds.field("Attachment").setAsBytes(std::string("\0\x01\xff", 3));
    ds.post();
    // Both Remarks are null, so the view is a, b by id.
    ASSERT_TRUE(ds.setIndexFieldNames("Remark;RecordID"));
    const int remark = ds.fieldIndex("Remark");

    // Remark holds 8 bytes: the cut never splits a GBK character. The row moves behind b.
    ds.setBytesAt(0, remark, G("a一二三四"));
    EXPECT_EQ(ds.state(), Dataset::State::Browse);
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_EQ(ds.field("RecordID").asInteger(), a);
    EXPECT_EQ(ds.field("Remark").asBytes(), G("a一二三"));
    EXPECT_EQ(ds.field("RecordDate").asString(), "2024-03-01");
    EXPECT_EQ(ds.field("Type").asString(), "支出");
    EXPECT_EQ(ds.field("Money").asFloat(), 5);
    EXPECT_EQ(ds.field("Note").asString(), "备注");
    EXPECT_EQ(ds.field("Attachment").asBytes(), std::string("\0\x01\xff", 3));
    EXPECT_TRUE(ds.field("Rate").isNull());
    EXPECT_EQ(idsInView(ds), (std::vector<int>{b, a}));

    // Texts before the cell grow and shrink around it; memo and blob cells are never cut.
    const std::string longText(300, 'x');
    // Row 1 is a: its Type shrinks from two characters to one.
    ds.setBytesAt(1, ds.fieldIndex("Type"), G("收"));
    // A memo is not cut at 300 bytes.
    ds.setBytesAt(1, ds.fieldIndex("Note"), longText);
    EXPECT_EQ(ds.field("Type").asString(), "收");
    EXPECT_EQ(ds.field("Note").asBytes(), longText);
    EXPECT_EQ(ds.field("Remark").asBytes(), G("a一二三"));
    EXPECT_EQ(ds.field("Attachment").asBytes(), std::string("\0\x01\xff", 3));

    // Empty bytes store null, and the row goes back before b.
    ds.setBytesAt(1, remark, "");
    EXPECT_TRUE(ds.field("Remark").isNull());
    EXPECT_EQ(ds.field("RecordID").asInteger(), a);
    EXPECT_EQ(ds.recNo(), 1);

    // b's pending Money edit is posted before the cell write to row 0, a.
    ds.last();  // a pending edit is posted first
    ds.edit();
    ds.field("Money").setAsFloat(9);
    ds.setBytesAt(0, ds.fieldIndex("Attachment"), std::string("\0", 1));
    EXPECT_EQ(ds.state(), Dataset::State::Browse);
    ds.last();
    EXPECT_EQ(ds.field("RecordID").asInteger(), b);
    EXPECT_EQ(ds.field("Money").asFloat(), 9);
    ds.first();
    EXPECT_EQ(ds.field("Attachment").asBytes(), std::string("\0", 1));

    // Money and UserNum are not text fields; place 2 is out of range with two rows.
    EXPECT_THROW(ds.setBytesAt(0, ds.fieldIndex("Money"), "1"), EngineError);
    EXPECT_THROW(ds.setBytesAt(0, ds.fieldIndex("UserNum"), "1"), EngineError);
    EXPECT_THROW(ds.setBytesAt(2, remark, "x"), EngineError);
}

TEST_F(DatasetTest, NamedIndexesStoredAndAddedAtRunTime) {
    int a = addRow(ds, "2024-03-01", "支出", 5, 1);
    int b = addRow(ds, "2024-03-02", "支出", 9, 1);
    int c = addRow(ds, "2024-03-03", "支出", 1, 1);
    // Money descending: b (9), a (5), c (1).
    ASSERT_TRUE(ds.addIndex("index1", "Money;RecordID", "Money"));
    ASSERT_TRUE(ds.setIndexName("index1"));
    EXPECT_EQ(idsInView(ds), (std::vector<int>{b, a, c}));
    // Deleting the index in use returns the view to row order.
    ds.deleteIndex("index1");
    EXPECT_EQ(idsInView(ds), (std::vector<int>{a, b, c}));
    // Deleting an unknown index does nothing; selecting it, or ordering by an unknown field,
    // returns false.
    ds.deleteIndex("absent");
    EXPECT_FALSE(ds.setIndexName("absent"));
    EXPECT_FALSE(ds.setIndexFieldNames("NoField"));
}

TEST_F(DatasetTest, FilterNarrowsTheViewAndPostedRowsJoinOrLeaveIt) {
    int a = addRow(ds, "2024-03-01", "支出", 5, 1);
    addRow(ds, "2024-03-02", "支出", 9, 2);
    int c = addRow(ds, "2024-03-03", "收入", 1, 1);
    ASSERT_TRUE(ds.setFilter(QString("UserNum=1")));
    ASSERT_TRUE(ds.setFiltered(true));
    EXPECT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(idsInView(ds), (std::vector<int>{a, c}));

    // A posted row that passes the filter joins the view.
    int d = addRow(ds, "2024-03-04", "支出", 2, 1);
    addRow(ds, "2024-03-04", "支出", 2, 3);  // another user's row does not show
    EXPECT_EQ(idsInView(ds), (std::vector<int>{a, c, d}));

    ds.first();
    ds.edit();
    // a no longer passes the filter and leaves the view once posted.
    ds.field("UserNum").setAsInteger(2);
    ds.post();
    EXPECT_EQ(idsInView(ds), (std::vector<int>{c, d}));

    // A filter that does not parse returns false and leaves the old text in place.
    EXPECT_FALSE(ds.setFilter(QString("UserNum = = 1")));
    EXPECT_EQ(ds.filter(), "UserNum=1");
    ASSERT_TRUE(ds.setFiltered(false));
    // Five rows were added in all; unfiltered, the view shows them all.
    EXPECT_EQ(ds.recordCount(), 5);
}

TEST_F(DatasetTest, RecordFilterInCodeWorksBesideTheText) {
    addRow(ds, "2024-03-01", "支出", 5, 1);
    int b = addRow(ds, "2024-03-02", "支出", 50, 1);
    addRow(ds, "2024-03-03", "支出", 70, 2);
    // Both the callback and the text must pass: only b is user 1 with Money above 10.
    ds.setOnFilterRecord([](Dataset& d) { return d.field("Money").asFloat() > 10; });
    ASSERT_TRUE(ds.setFilter(QString("UserNum=1")));
    ASSERT_TRUE(ds.setFiltered(true));
    EXPECT_EQ(idsInView(ds), (std::vector<int>{b}));
}

TEST_F(DatasetTest, CalculatedFieldsSeeTheRowAndItsPositionInTheView) {
    Dataset calc;
    calc.setFieldDefs(ledgerFields());
    // Calculated fields are added before createDataSet and are set by the OnCalcFields callback
    // for each row.
    calc.addCalculatedField("RowNo", FieldType::Integer);
    calc.addCalculatedField("Signed", FieldType::Currency);
    calc.setOnCalcFields([](Dataset& d) {
        d.field("RowNo").setAsInteger(d.recNo());
        double m = d.field("Money").asFloat();
        d.field("Signed").setAsFloat(d.field("Type").asString() == "收入" ? m : -m);
    });
    calc.createDataSet();
    addRow(calc, "2024-03-02", "支出", 5, 1);
    addRow(calc, "2024-03-01", "收入", 7, 1);
    ASSERT_TRUE(calc.setIndexFieldNames("RecordDate"));
    calc.first();
    EXPECT_EQ(calc.field("RowNo").asInteger(), 1);
    // By date, row 1 is the 03-01 income of 7, so Signed is +7; row 2, the expense of 5, gives -5.
    EXPECT_DOUBLE_EQ(calc.field("Signed").asFloat(), 7);
    const int signedField = calc.fieldIndex("Signed");
    // valueAt takes a zero-based row, so 1 is the second row, read without moving the cursor.
    EXPECT_DOUBLE_EQ(calc.valueAt(1, signedField).floatValue(), -5);
    EXPECT_EQ(calc.valueAt(1, calc.fieldIndex("RowNo")).intValue(), 2);
    EXPECT_EQ(calc.recNo(), 1);  // reading another row did not move the cursor
    // A calculated field cannot be written outside its callback.
    EXPECT_THROW(calc.field("RowNo").setAsInteger(3), EngineError);
}

TEST_F(DatasetTest, LookupFieldsAndLocateAndLookup) {
    Dataset accounts;
    accounts.setFieldDefs({{"RecordID", FieldType::AutoInc, 0}, {"AccountAlias", FieldType::String, 50}});
    accounts.createDataSet();
    for (const char* name : {"现金", "工商银行"}) {
        accounts.append();
        accounts.field("AccountAlias").setAsString(QString::fromUtf8(name));
        accounts.post();
    }
    Dataset ledger;
    ledger.setFieldDefs({{"RecordID", FieldType::AutoInc, 0}, {"Account", FieldType::String, 40}});
    // The Account text is matched against accounts' RecordID, and AccountAlias is returned; "2"
    // finds the second account.
    ledger.addLookupField("AccountName", FieldType::String, 50, "Account", &accounts, "RecordID",
                          "AccountAlias");
    ledger.createDataSet();
    ledger.append();
    ledger.field("Account").setAsString("2");
    ledger.post();
    EXPECT_EQ(ledger.field("AccountName").asString(), "工商银行");

    EXPECT_TRUE(accounts.locate("AccountAlias", QString("现金")));
    EXPECT_EQ(accounts.field("RecordID").asInteger(), 1);
    // locate matches whole values only, so a prefix is not found.
    EXPECT_FALSE(accounts.locate("AccountAlias", QString("现")));
    EXPECT_EQ(accounts.lookup("RecordID", Value(2), "AccountAlias").bytes(), G("工商银行"));
    // No matching key gives a null Value.
    EXPECT_TRUE(accounts.lookup("RecordID", Value(9), "AccountAlias").isNull());
}

TEST_F(DatasetTest, OldValueCancelAndDeleteWhileEditing) {
    addRow(ds, "2024-03-01", "支出", 5, 1);
    ds.edit();
    ds.field("Money").setAsFloat(8);
    // During the edit, oldValue holds the posted 5.
    EXPECT_DOUBLE_EQ(ds.field("Money").oldValue().floatValue(), 5);
    ds.cancel();
    EXPECT_DOUBLE_EQ(ds.field("Money").asFloat(), 5);

    ds.append();
    ds.field("Money").setAsFloat(1);
    // The unposted new row is discarded, and the one stored row remains.
    ds.del();  // deleting while inserting drops the new row
    EXPECT_EQ(ds.recordCount(), 1);
    ds.del();
    EXPECT_EQ(ds.recordCount(), 0);
    // Deleting on an empty view throws.
    EXPECT_THROW(ds.del(), EngineError);
}

TEST_F(DatasetTest, EditOnAnEmptyViewInsertsAndNavigationPostsAPendingEdit) {
    // Edit on an empty view starts an insert.
    ds.edit();
    EXPECT_EQ(ds.state(), Dataset::State::Insert);
    ds.field("Money").setAsFloat(3);
    // The row was written to, so leaving it posts it.
    ds.first();  // leaving the row posts it
    EXPECT_EQ(ds.state(), Dataset::State::Browse);
    EXPECT_EQ(ds.recordCount(), 1);
    ds.append();
    // The appended row was never written, so leaving it drops it.
    ds.last();  // nothing written: dropped
    EXPECT_EQ(ds.recordCount(), 1);
}

TEST_F(DatasetTest, ANewRowsStartingValuesAreKeptButDoNotMakeItModified) {
    // Starting values from the callback do not mark the row modified, so an untouched new row is
    // still dropped.
    ds.setOnNewRecord([](Dataset& d) { d.field("UserNum").setAsInteger(7); });
    addRow(ds, "2024-03-01", "支出", 5, 1);
    for (bool append : {true, false}) {
        SCOPED_TRACE(append);
        if (append)
            ds.append();
        else
            ds.insert();
        EXPECT_EQ(ds.field("UserNum").asInteger(), 7);
        EXPECT_FALSE(ds.modified());
        ds.first();  // untouched: dropped
        EXPECT_EQ(ds.recordCount(), 1);
    }
    ds.append();
    ds.field("Money").setAsFloat(2);
    ds.post();
    EXPECT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(ds.field("UserNum").asInteger(), 7) << "posted with its starting values";
}

TEST_F(DatasetTest, BlobsFromAndToFiles) {
    QTemporaryDir dir;
    const QString in = dir.filePath("in.bin"), out = dir.filePath("out.bin");
    QFile f(in);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The length is given explicitly because the data starts with a NUL: 3 bytes plus "
    // attachment" makes 14.
    f.write(QByteArray("\x00\x10\x20 attachment", 14));
    f.close();
    ds.append();
    // Called while appending, since writing a field outside Edit or Insert throws.
    ASSERT_TRUE(ds.field("Attachment").loadFromFile(in));
    ds.post();
    ASSERT_TRUE(ds.field("Attachment").saveToFile(out));
    QFile g(out);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(g.readAll(), QByteArray("\x00\x10\x20 attachment", 14));
    ds.edit();
    // A missing file gives an IoError status instead of throwing.
    EXPECT_EQ(ds.field("Attachment").loadFromFile(dir.filePath("missing")).code(),
              Status::Code::IoError);
    ds.cancel();
}

TEST_F(DatasetTest, PacketRoundTripKeepsDefinitionsRowsAndCounter) {
    // The dataset is created again so that it carries the index definition.
    ds.setIndexDefs({{"ByDate", "RecordDate", ""}});
    ds.createDataSet();
    addRow(ds, "2024-03-01", "收入", 5.5, 1);
    addRow(ds, "2024-03-02", "支出", 6.25, 2);
    ds.last();
    // Deleting row 2 leaves the counter past 2 with no row holding that id.
    ds.del();
    std::string packet = ds.saveToPacket();

    Dataset copy;
    ASSERT_TRUE(copy.loadFromPacket(packet));
    EXPECT_EQ(copy.fieldDefs(), ledgerFields());
    ASSERT_EQ(copy.indexDefs().size(), 1u);
    EXPECT_EQ(copy.indexDefs()[0].name, "ByDate");
    EXPECT_EQ(copy.recordCount(), 1);
    EXPECT_EQ(copy.field("Type").asString(), "收入");
    // The counter travels with the packet: id 2 was given once and is not given again.
    EXPECT_EQ(addRow(copy, "2024-03-03", "支出", 1, 1), 3);

    // A packet cut in half fails to load.
    EXPECT_FALSE(copy.loadFromPacket(packet.substr(0, packet.size() / 2)));
}

// Records the kind of each event it receives, in order.
struct EventLog : DatasetObserver {
    std::vector<DatasetEvent::Kind> kinds;
    void datasetEvent(Dataset&, const DatasetEvent& e) override { kinds.push_back(e.kind); }
};

TEST_F(DatasetTest, DisabledControlsHearOneResetAtTheEndOfABulkLoop) {
    for (int i = 0; i < 5; ++i) addRow(ds, "2024-03-01", "支出", i, 1);
    EventLog log;
    ds.addObserver(&log);
    // While disabled, observers hear nothing from the edit loop.
    ds.disableControls();
    for (ds.first(); !ds.eof(); ds.next()) {
        ds.edit();
        ds.field("Money").setAsFloat(ds.field("Money").asFloat() + 1);
        ds.post();
    }
    EXPECT_TRUE(log.kinds.empty());
    // Enabling controls again sends a Reset first.
    ds.enableControls();
    ASSERT_FALSE(log.kinds.empty());
    EXPECT_EQ(log.kinds.front(), DatasetEvent::Kind::Reset);
    log.kinds.clear();
    ds.first();
    ds.edit();
    ds.field("Money").setAsFloat(1);
    // Once enabled, a field write during an edit is reported as FieldChanged.
    EXPECT_NE(std::find(log.kinds.begin(), log.kinds.end(), DatasetEvent::Kind::FieldChanged),
              log.kinds.end());
    ds.cancel();
    // Removed because log, declared after ds, is destroyed before it.
    ds.removeObserver(&log);
}

}  // namespace
}  // namespace pelmora::engine
