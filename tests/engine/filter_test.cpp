/*
 * Checks that Filter::compile turns filter texts, given as GBK bytes, into filters that pick the
 * expected rows of a fixed table, and that malformed texts fail. FilterTable builds the table
 * against its schema. selectionCases pairs each text with the RecordIDs it must select.
 * SelectsRowsByText compiles each case against that schema and compares FilterTable::select, which
 * lists ids in table order. RejectsInvalidTextsWithStatus expects, for every bad text,
 * InvalidArgument, a non-empty message and no filter, including very deep nesting and stray bytes.
 */
#include "engine/filter.h"

#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

#include "base/gbk.h"
#include "engine/row.h"
#include "engine/schema.h"
#include "engine/value.h"

namespace pelmora::engine {
namespace {

// Both filter texts and table texts are held as GBK bytes, so every Chinese literal goes through
// this conversion; ASCII text comes out as the same bytes.
std::string g(const char* utf8) { return gbk::fromUnicode(QString::fromUtf8(utf8)); }

double day(int y, int m, int d) { return encodeDate(y, m, d); }

// Seconds default to zero; the sum is the one number that a DateTime cell holds.
double at(int y, int m, int d, int hh, int mm, int ss = 0) {
    return encodeDate(y, m, d) + encodeTime(hh, mm, ss);
}

// A ledger-shaped table of two users with empty cells, Chinese texts and dates in 2009 and 2024.
class FilterTable {
public:
    FilterTable()
        : schema_({
              {"RecordID", FieldType::AutoInc},
              {"RecordDate", FieldType::Date},
              {"Type", FieldType::String, 10},
              {"Money", FieldType::Currency},
              {"Source", FieldType::String, 100},
              {"Remark", FieldType::String, 500},
              {"Account", FieldType::String, 40},
              {"RecordType", FieldType::Integer},
              {"UserNum", FieldType::Integer},
              {"Flag", FieldType::SmallInt},
              {"Created", FieldType::DateTime},
              {"IsDone", FieldType::Boolean},
              {"HappenTypeNum", FieldType::Integer},
          }) {
        // A default Value is a null cell; the rows scatter it to test how each operator treats
        // empty fields.
        const Value n;
        // clang-format off
        add({1, day(2024, 3, 1),  g("收入"), 12.5,   g("工资"), g("三月工资"),    "5",   n, 1, 0,  at(2024, 3, 1, 8, 30),     true,  12});
        // Row 2's Account " 5 " with blanks, like row 8's "5.0", still equals the number 5 but not
        // the text '5'.
        add({2, day(2024, 3, 31), g("支出"), 30.1,   g("餐饮"), g("午饭 Lunch"),  " 5 ", 3, 1, 1,  at(2024, 3, 31, 23, 59, 59), false, 13});
        add({3, day(2024, 4, 1),  g("支出"), 100.0,  g("交通"), n,                "12",  n, 1, n,  n,                         n,     14});
        add({4, day(2024, 2, 29), g("收入"), 1000.0, g("期初"), g("期初余额"),    n,     2, 1, 2,  at(2024, 2, 29, 0, 0),     true,  n});
        // Row 5 was created exactly at midnight, so it equals the date '2009-03-01', while row 6
        // at noon that day does not.
        add({5, day(2009, 3, 1),  g("支出"), 0.3,    g("房租"), g("房租还款"),    "abc", n, 2, -1, at(2009, 3, 1, 0, 0),      false, 12});
        add({6, day(2009, 2, 28), g("收入"), -5.25,  g("红包"), g("收到红包"),    "5",   2, 2, n,  at(2009, 3, 1, 12, 0),     n,     15});
        // Row 7 holds the only ASCII Source, with a quote that filter texts must double. Its
        // Created falls on the day before its RecordDate.
        add({7, day(2009, 3, 2),  g("支出"), 12.5,   "o'clock", g("还房租"),      n,     n, 2, 0,  at(2009, 2, 28, 23, 0),    true,  13});
        // Row 8's Source and dates are null, so patterns like '%' and every date range leave it
        // out.
        add({8, n,                n,         n,      n,         "LUNCH box_1",    "5.0", 3, 2, n,  n,                         false, n});
        // clang-format on
    }

    const Schema& schema() const { return schema_; }

    // RecordIDs of the rows that the filter selects, in table order.
    std::vector<int> select(const Filter& f) const {
        std::vector<int> ids;
        // Field 0 is RecordID, and rows are tested in insertion order, so the result lists ids in
        // table order.
        for (const RowPtr& r : rows_)
            if (f.matches(*r)) ids.push_back(int(r->intAt(0)));
        return ids;
    }

private:
    // Values must follow the schema's field order, and each row gets a new row id.
    void add(std::vector<Value> values) { rows_.push_back(Row::make(schema_, values, newRowId())); }

    Schema schema_;
    std::vector<RowPtr> rows_;
};

struct FilterCase {
    std::string label;  // UTF-8, for failure messages
    std::string text;   // GBK bytes
    std::vector<int> ids;
};

std::vector<FilterCase> selectionCases() {
    const std::vector<int> all{1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<FilterCase> cases;
    // Each case keeps its UTF-8 text as the label for messages and its GBK bytes as the text to
    // compile.
    auto add = [&](const char* utf8, std::vector<int> ids) {
        cases.push_back({utf8, g(utf8), std::move(ids)});
    };

    // Blank texts and constant tests.
    add("", all);
    // Only blanks means no condition, so, as with the empty text, every row is selected.
    add("   ", all);
    add(" 1>2 ", {});
    add(" (1 = 2) ", {});
    add("1=1", all);
    add("1 <> 1", {});
    add("2 >= 2.0", all);
    add("'a' < 'b'", all);
    add("'收入' = '收入'", all);
    // 1 = 2 is false for every row, so only the HappenTypeNum terms decide: 12 picks rows 1 and 5,
    // and 13 picks rows 2 and 7.
    add("( (1 = 2)  or (HappenTypeNum = 12)  or (HappenTypeNum = 13) )", {1, 2, 5, 7});
    add(" (1>2)  or (HappenTypeNum = 15) ", {6});

    // Every operator, constant on either side; <> keeps empty fields.
    add("RecordType=2", {4, 6});
    add("RecordType<>2", {1, 2, 3, 5, 7, 8});
    add("RecordType != 2", {1, 2, 3, 5, 7, 8});
    // A null RecordType fails every ordering test. Of rows 2, 4, 6 and 8, holding 3, 2, 2 and 3,
    // only 4 and 6 are below 3.
    add("RecordType<3", {4, 6});
    add("RecordType<=3", {2, 4, 6, 8});
    add("RecordType>2", {2, 8});
    add("RecordType>=2", {2, 4, 6, 8});
    add("2<RecordType", {2, 8});
    add("3>=RecordType", {2, 4, 6, 8});
    // The nulls of rows 1, 3, 5 and 7 are kept, together with rows 4 and 6, which hold 2.
    add("3<>RecordType", {1, 3, 4, 5, 6, 7});
    add("not RecordType=2", {1, 2, 3, 5, 7, 8});
    add("NOT (RecordType = 2)", {1, 2, 3, 5, 7, 8});
    add("RecordID<=2.5", {1, 2});
    add("Flag = -1", {5});
    add("Flag>=0", {1, 2, 4, 7});
    // A quoted number against a SmallInt field is read as that number.
    add("Flag = '2'", {4});

    // Field names in any case or in brackets; blanks anywhere; keywords glued to numbers.
    add("UserNum=1", {1, 2, 3, 4});
    add(" UserNum=2 ", {5, 6, 7, 8});
    add("userNUM  =  2", {5, 6, 7, 8});
    add("[UserNum]=1", {1, 2, 3, 4});
    add("  UserNum  =  1   And   Type = '支出'  ", {2, 3});
    add("UserNum=1\tand\r\nRecordType=3", {2});
    // A keyword right after a number ends it, so 1And reads as 1 And.
    add("UserNum=1And Type='收入'", {1, 4});
    add("UserNum=1 and(Type='支出')", {2, 3});
    add("UserNum=2or RecordID=1", {1, 5, 6, 7, 8});
    add("((((UserNum=1))))", {1, 2, 3, 4});

    // And binds tighter than Or; Not binds to one condition.
    add("HappenTypeNum=12 or UserNum=1 and RecordType=3", {1, 2, 5});
    // Without the parentheses, the line above reads as 12 or (user 1 and type 3): that is rows 1
    // and 5, plus row 2. With them, rows 1 to 5 narrow to RecordType 3, which leaves row 2.
    add("(HappenTypeNum=12 or UserNum=1) and RecordType=3", {2});
    add("UserNum=2 AND HappenTypeNum=13 OR RecordType=2", {4, 6, 7});
    add("UserNum=2 aNd (HappenTypeNum=13 oR RecordType=2)", {6, 7});
    // Not takes only UserNum=1: RecordType 2 picks rows 4 and 6, and row 4 belongs to user 1.
    add("not UserNum=1 and RecordType=2", {6});

    // is null.
    add("RecordType is null", {1, 3, 5, 7});
    add("RecordType IS NOT NULL", {2, 4, 6, 8});
    add(" (Remark is Null) ", {3});
    add("RecordID <> 1 And (Remark is Null) ", {3});
    add("(Account is null) And UserNum=1", {4});
    // Rows 4 and 7, whose Account is null, are the ones left out.
    add("Account is not null", {1, 2, 3, 5, 6, 8});

    // like: % and _ per byte, ASCII letters in any case, empty fields never match.
    add("Remark like '%lunch%'", {2, 8});
    // Without a leading %, the match is anchored at the start. Row 2's Remark begins with Chinese
    // bytes, so only row 8 matches.
    add("Remark LIKE 'LUNCH%'", {8});
    add("Remark like '%box_1'", {8});
    add("Remark like 'l_nch%__'", {8});
    // With no wildcard, the whole field must match.
    add("Remark like 'lunch'", {});
    // Unlike like, not like keeps row 3, whose Remark is null.
    add("Remark not like '%lunch%'", {1, 3, 4, 5, 6, 7});
    // _ stands for one byte and a Chinese character takes two, so 收 plus one byte cannot cover the
    // four bytes of 收入. Two underscores can.
    add("Type like '收_'", {});
    add("Type like '收__'", {1, 4, 6});
    add("Source like '%'", {1, 2, 3, 4, 5, 6, 7});
    add("Remark like '%余%'", {4});
    // A doubled quote inside a pattern is one literal quote.
    add("Source like 'o''c%'", {7});

    // Texts compare byte-wise, a prefix first; Chinese bytes sort after ASCII.
    add("Type='收入'", {1, 4, 6});
    add("Type = '支出' and UserNum=2", {5, 7});
    add("Type<>'收入'", {2, 3, 5, 7, 8});
    // Chinese bytes sort above every ASCII byte, so only "o'clock" is below 'p'.
    add("Source < 'p'", {7});
    add("Source >= 'p'", {1, 2, 3, 4, 5, 6});
    add("Source = 'o''clock'", {7});
    add("Source < 'o''clockx'", {7});
    // "o'cloc" is a prefix of "o'clock" and so sorts before it.
    add("Source > 'o''cloc'", {1, 2, 3, 4, 5, 6, 7});

    // A text field against a number compares only texts that read as numbers.
    add("Account=5", {1, 2, 6, 8});
    // Accounts that are null or do not read as numbers count as unequal: "12", null, "abc", null.
    add("Account<>5", {3, 4, 5, 7});
    add("Account>5", {3});
    // Text against text needs the exact bytes, so " 5 " and "5.0" fall out.
    add("Account='5'", {1, 6});

    // Currency against decimals, exactly.
    add("Money=12.5", {1, 7});
    add("Money = 0.3", {5});
    add("Money=30.1", {2});
    add("Money=100.00", {3});
    add("Money < 0", {6});
    add("Money = -5.25", {6});
    // '100' is read as a number here: row 3 holds 100 and row 4 holds 1000.
    add("Money >= '100'", {3, 4});
    add("Money<>12.5", {2, 3, 4, 5, 6, 8});

    // Dates against date and date-time fields.
    add("RecordDate >= '2024-03-01' And RecordDate <= '2024-03-31' And  UserNum=1", {1, 2});
    add(" RecordDate >= '2024-03-01' And RecordDate<='2024-03-31' And UserNum=1", {1, 2});
    // Months and days may be written with one digit.
    add("RecordDate = '2009-3-1'", {5});
    add("RecordDate < '2009-3-2'", {5, 6});
    add("RecordDate >= '2009-03-01' and RecordDate<'2009-03-02'", {5});
    add("RecordDate > 45352", {2, 3});
    add("Created >= '2009-3-1' and Created < '2009-3-2'", {5, 6});
    add("Created = '2009-03-01'", {5});
    add("Created > '2009-03-01 11:59:59'", {1, 2, 4, 6});
    // A bare date means midnight, so row 2, created at 23:59:59 on 31 March, falls outside.
    add("Created <= '2024-03-31'", {1, 4, 5, 6, 7});
    // The time may omit seconds; row 1, created at exactly 8:30, fails the strict <.
    add("Created < '2024-3-1 8:30'", {4, 5, 6, 7});

    // Boolean fields.
    add("IsDone = True", {1, 4, 7});
    // The keywords false and true match in any case; the null IsDone of rows 3 and 6 matches
    // neither.
    add("isdone=false", {2, 5, 8});
    add("IsDone=1", {1, 4, 7});
    add("IsDone = 'False'", {2, 5, 8});
    // <> keeps the null IsDone of rows 3 and 6.
    add("IsDone <> true", {2, 3, 5, 6, 8});

    // The search dialog's pattern for one Chinese character: its lead byte, then anywhere later
    // its trail byte ("房租还款" holds 房 = B7 BF, then 还 = BB B9).
    const std::string fan = g("饭");
    // The pattern ends in a blank, so the And appended below stays a separate word.
    const std::string pattern = "'%" + fan.substr(0, 1) + "%" + fan.substr(1, 1) + "%' ";
    cases.push_back({"Remark like lead/trail of 饭", "Remark like " + pattern, {2, 5}});
    cases.push_back(
        {"Remark like lead/trail of 饭, user 1", "Remark like " + pattern + " And UserNum=1", {2}});

    // Nesting within the limit.
    cases.push_back({"200 parentheses",
                     std::string(200, '(') + "UserNum=2" + std::string(200, ')'),
                     {5, 6, 7, 8}});
    return cases;
}

// SCOPED_TRACE names the case in any failure, and a failed ASSERT stops at that case.
TEST(FilterTest, SelectsRowsByText) {
    const FilterTable table;
    for (const FilterCase& c : selectionCases()) {
        SCOPED_TRACE(c.label);
        std::unique_ptr<Filter> f;
        // compile reports through its Status and fills f only when it succeeds.
        const Status st = Filter::compile(c.text, table.schema(), f);
        ASSERT_TRUE(st.isOk()) << st.message();
        ASSERT_TRUE(f);
        EXPECT_EQ(table.select(*f), c.ids);
    }
}

// Besides syntax errors, the list holds texts that parse but do not fit the schema: unknown
// fields, values of the wrong type, a month of 13, like on a field that is not text or with a
// pattern that is not text. All are refused while compiling, before any row is seen.
TEST(FilterTest, RejectsInvalidTextsWithStatus) {
    const FilterTable table;
    std::vector<std::pair<std::string, std::string>> cases;  // label, GBK text
    // clang-format off
    for (const char* utf8 : {
             "(", ")", "a=", "= 1", "'abc", "UserNum = = 1", "UserNum=1 And", "UserNum=1 or", "1>",
             "()", "UserNum=1 and ()", "Nope = 1", "UserNum = 1e5", "UserNum=1 Type='x'",
             "UserNum is", "UserNum is not", "UserNum is 1", "[Remark", "[] = 1", "UserNum ! 1",
             "Type = '收入", "UserNum = 1)", "(UserNum = 1", "not", "and UserNum=1",
             "UserNum = Money", "UserNum = null", "UserNum not 1", "RecordDate >= '2024-13-45'",
             "RecordDate = 'abc'", "RecordDate = true", "Money = 'x'", "UserNum = '1x'",
             "IsDone = 'maybe'", "Type = true", "UserNum = true", "Remark like 5",
             "Remark like Type", "Money like '1%'", "1 like 'x'", "'a' < 1", "UserNum = --1",
             "UserNum = 1.2.3", "收入 = 1",
         }) {
        cases.emplace_back(utf8, g(utf8));
    }
    // clang-format on
    cases.emplace_back("10000 '('", std::string(10000, '('));
    cases.emplace_back("10000 nested parentheses",
                       std::string(10000, '(') + "1=1" + std::string(10000, ')'));
    std::string nots;
    for (int i = 0; i < 10000; ++i) nots += "not ";
    cases.emplace_back("10000 not", nots + "1=1");
    // A byte of 0x80 or above is accepted only inside quotes.
    cases.emplace_back("byte 0x80 outside quotes", "UserNum=\x80");
    // The explicit length keeps the final NUL byte, which construction from the bare literal would
    // stop before.
    cases.emplace_back("embedded NUL", std::string("UserNum=1\0", 10));

    for (const auto& [label, text] : cases) {
        SCOPED_TRACE(label);
        std::unique_ptr<Filter> f;
        const Status st = Filter::compile(text, table.schema(), f);
        EXPECT_EQ(st.code(), Status::Code::InvalidArgument);
        EXPECT_FALSE(st.message().empty());
        EXPECT_FALSE(f);
    }
}

}  // namespace
}  // namespace pelmora::engine
