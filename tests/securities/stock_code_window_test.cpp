/*
 * Tests the stock code window, its code and price editors and the stock picker against a StockCode
 * table seeded with three codes. Helpers append rows to a table as text and read rows back as
 * pipe-joined cells, either from a live dataset or freshly loaded from storage. Each test drives
 * widgets by object name, typing, choosing and clicking as a user would. It then compares what was
 * stored and which messages the prompter showed.
 */
#include "securities/stock_code_window.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "securities/securities_fixture.h"
#include "securities/stock_editors_dialog.h"
#include "securities/stock_lists.h"
#include "securities/stock_search_dialog.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"
#include "support/typing.h"
#include "ui/controls/db_combo.h"
#include "ui/controls/db_edit.h"
#include "ui/data_source.h"

namespace pelmora::securities::test {
namespace {

using Texts = QStringList;

// Appends one row per entry, filling the given fields in order from the row's cells, and then
// saves the whole table. Each row needs at least as many cells as there are fields.
void put(const std::string& table, const std::vector<Texts>& rows,
         const std::vector<const char*>& fields) {
    engine::Dataset ds;
    ASSERT_TRUE(ui::LoadTable(ds, table, QString()));
    for (const Texts& row : rows) {
        ds.append();
        for (size_t i = 0; i < fields.size(); ++i) ds.field(fields[i]).setAsString(row[int(i)]);
        ds.post();
    }
    ASSERT_TRUE(ui::SaveTable(ds, table));
}

// The view's rows as "field|field|…" of the fields given.
Texts rowsOf(engine::Dataset& ds, const std::vector<const char*>& fields) {
    Texts out;
    // The walk starts at the first row, so the dataset's cursor ends past the last row.
    for (ds.first(); !ds.eof(); ds.next()) {
        Texts cells;
        for (const char* f : fields) cells << ds.field(f).asString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Loads the table with no filter, so rows of every user appear, in stored order.
Texts stored(const std::string& table, const std::vector<const char*>& fields) {
    engine::Dataset ds;
    EXPECT_TRUE(ui::LoadTable(ds, table, QString()));
    return rowsOf(ds, fields);
}

const std::vector<const char*> kStockFields = {"StockCode", "StockName", "StockPY", "StockType"};
const std::vector<const char*> kWatchFields = {"StockCode", "StockName", "StockPY", "StockType",
                                               "UserNum"};

class StockCodeWindowTest : public SecuritiesTest {
protected:
    void SetUp() override {
        SecuritiesTest::SetUp();
        put("StockCode",
            {{"000001", "深发展Ａ", "SFZA", "深市股票"},
             {"600036", "招商银行", "ZSYH", "沪市股票"},
             {"900901", "云赛B股", "YSBG", "沪市B股"}},
            kStockFields);
    }

    // The editor is shown first so that typing reaches its fields; the code goes into DBEdit1 and
    // the name into DBEdit2.
    template <class Editor>
    static void fill(Editor& editor, const QString& code, const QString& name) {
        editor.show();
        pelmora::test::typeInto(&editor, "DBEdit1", code);
        pelmora::test::typeInto(&editor, "DBEdit2", name);
    }
};

// Typed text shows in upper case and is matched against code, name or pinyin initials. For
// example, 'sf' becomes SF and finds SFZA. Blanks around " 9009 " stay in the field but do not
// stop the match, and an empty search lists every row.
TEST_F(StockCodeWindowTest, TheSearchMatchesCodeNameOrPinyinInUpperCase) {
    TFM_StockCode window;
    window.show();
    auto* search = window.findChild<QLineEdit*>(QStringLiteral("Edt_Search"));
    const struct {
        const char* typed;
        Texts codes;
    } cases[] = {
        {"sf", {"000001"}}, {"招商", {"600036"}}, {"0", {"000001", "600036", "900901"}},
        {" 9009 ", {"900901"}}, {"XYZ", {}}, {"", {"000001", "600036", "900901"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        pelmora::test::typeInto(&window, "Edt_Search", QString::fromUtf8(c.typed));
        EXPECT_EQ(search->text(), QString::fromUtf8(c.typed).toUpper());
        EXPECT_EQ(rowsOf(window.stocks(), {"StockCode"}), c.codes);
    }
}

TEST_F(StockCodeWindowTest, AddingToTheWatchListLooksAtTheUsersOwnRowsOnly) {
    // The existing row belongs to user 2, so it must not stop user 1 from adding the same code.
    put("CustomStock", {{"600036", "招商银行", "ZSYH", "沪市股票", "2"}}, kWatchFields);
    TFM_StockCode window;
    auto* add = window.findChild<QAction*>(QStringLiteral("TB_AddCustom"));
    window.stocks().locate("StockCode", QStringLiteral("600036"));
    // Triggering twice stores one row for user 1, because the second add finds the first and
    // stores nothing more. The prompter still shows the added message both times.
    add->trigger();
    add->trigger();
    EXPECT_EQ(stored("CustomStock", kWatchFields),
              (Texts{"600036|招商银行|ZSYH|沪市股票|2", "600036|招商银行|ZSYH|沪市股票|1"}));
    EXPECT_EQ(rowsOf(window.watchList(), {"StockCode"}), Texts{"600036"});
    EXPECT_EQ(seams.prompter.texts(), (QStringList{kAddedToWatchList, kAddedToWatchList}));
}

TEST_F(StockCodeWindowTest, TheCodeEditorRefusesBadAndDuplicateCodes) {
    engine::Dataset ds;
    // The ZS filter hides 000001 from the view, yet it must still count as taken. The duplicate
    // check therefore reads stored codes, not the view.
    LoadStockList(ds, QStringLiteral("ZS"));  // the view hides 000001
    ui::DataSource source;
    source.setDataSet(&ds);
    const struct {
        const char* code;
        const char* name;
        QString refusal;
    } cases[] = {
        {" ", "某股", kCodeEmpty},       {"600519", " ", kNameEmpty},
        {"60A519", "某股", kCodeNotDigits}, {"000001", "某股", kCodeTaken},
        {"600519", "贵州茅台", QString()},
    };
    // Each case opens a fresh editor on a newly appended row. A blank code or name, a code with a
    // non-digit or a stored code is refused with exactly one message. The accepted case stores
    // 600519 with pinyin GZMT made from its name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        seams.prompter.asked.clear();
        ds.append();
        TFM_StockCodeEdit editor(&source, nullptr);
        fill(editor, QString::fromUtf8(c.code), QString::fromUtf8(c.name));
        editor.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        EXPECT_EQ(seams.prompter.texts(), c.refusal.isEmpty() ? QStringList() : QStringList{c.refusal});
        // A refused row stays in append state, so it is cancelled before the next case appends
        // again.
        if (ds.state() != engine::Dataset::State::Browse) ds.cancel();
    }
    EXPECT_EQ(stored("StockCode", {"StockCode", "StockPY"}),
              (Texts{"000001|SFZA", "600036|ZSYH", "900901|YSBG", "600519|GZMT"}));

    // Keeping its own code is no duplicate; closing the editor cancels the edit.
    ds.locate("StockCode", QStringLiteral("600036"));
    // Editing a row while keeping its own code passes the duplicate check, so only the name
    // changes.
    ds.edit();
    {
        TFM_StockCodeEdit editor(&source, nullptr);
        fill(editor, QStringLiteral("600036"), QStringLiteral("招行"));
        editor.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    }
    ds.append();
    {
        TFM_StockCodeEdit editor(&source, nullptr);
        fill(editor, QStringLiteral("600000"), QStringLiteral("浦发银行"));
        // BitBtn2 closes without saving: the dataset returns to Browse and 600000 is never stored.
        editor.findChild<QPushButton*>(QStringLiteral("BitBtn2"))->click();
    }
    EXPECT_EQ(ds.state(), engine::Dataset::State::Browse);
    EXPECT_EQ(stored("StockCode", {"StockCode", "StockName"}),
              (Texts{"000001|深发展Ａ", "600036|招行", "900901|云赛B股", "600519|贵州茅台"}));
    source.setDataSet(nullptr);
}

// The category list must give Shanghai B shares as 沪市B股, the same text the seeded row uses. The
// editor's combo box must offer exactly this list in this order.
TEST_F(StockCodeWindowTest, TheCategoryListSaysShanghaiBSharesProperly) {
    EXPECT_EQ(StockCategories(), (QStringList{"沪市股票", "沪市B股", "深市股票", "深市B股", "深市基金"}));
    engine::Dataset ds;
    LoadStockList(ds, QString());
    ui::DataSource source;
    source.setDataSet(&ds);
    TFM_StockCodeEdit editor(&source, nullptr);
    auto* list = editor.findChild<ui::DBComboBox*>(QStringLiteral("DBComboBox1"));
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
    EXPECT_EQ(items, StockCategories());
    source.setDataSet(nullptr);
}

TEST_F(StockCodeWindowTest, ThePriceEditorTakesAWatchedStockAndItsMarket) {
    // Only user 1's watched stock may be offered, because the second row belongs to user 2.
    put("CustomStock",
        {{"600036", "招商银行", "ZSYH", "沪市股票", "1"}, {"000001", "别人的", "BRD", "深市股票", "2"}},
        kWatchFields);
    engine::Dataset ds;
    EXPECT_TRUE(ui::LoadTable(ds, kStockPriceTable, CurrentUserFilter()));
    ui::DataSource source;
    source.setDataSet(&ds);
    ds.append();
    ds.field("UserNum").setAsInteger(1);
    {
        TFM_StockPriceEdit editor(&source, nullptr);
        editor.show();
        auto* watched = editor.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
        ASSERT_EQ(watched->count(), 1);
        // Items read as code, a colon, then name.
        EXPECT_EQ(watched->itemText(0), QStringLiteral("600036:招商银行"));
        pelmora::test::chooseByKeys(watched, 0);
        pelmora::test::typeInto(&editor, "DBEdit3", QStringLiteral("35.5"));
        editor.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    }
    // Choosing the watched stock fills code, name and category, and the price comes from DBEdit3.
    // The stored pinyin is ZSYX, not the watch row's ZSYH, so it is made from the name rather than
    // copied.
    EXPECT_EQ(stored("StockPrice", {"StockCode", "StockName", "StockPY", "StockType", "StockPrice"}),
              Texts{"600036|招商银行|ZSYX|沪市股票|35.5"});
    source.setDataSet(nullptr);
}

// The chosen code is empty until a search runs. 'zs' matches one row, which becomes the answer,
// and a search with no match empties it again.
TEST_F(StockCodeWindowTest, ThePickerReturnsTheCurrentRowOnceTheListWasSearched) {
    TFM_StockSearch picker;
    picker.show();
    EXPECT_EQ(picker.chosenCode(), QString()) << "empty until the first search";
    pelmora::test::typeInto(&picker, "Edit1", QStringLiteral("zs"));
    EXPECT_EQ(picker.chosenCode(), QStringLiteral("600036"));
    pelmora::test::typeInto(&picker, "Edit1", QStringLiteral("QQ"));
    EXPECT_EQ(picker.chosenCode(), QString());
}

TEST_F(StockCodeWindowTest, TheAddButtonOpensTheEditorOnANewRow) {
    TFM_StockCode window;
    window.show();
    // The editor opens as a modal dialog, so filling and confirming it are queued to run from the
    // dialog's event loop. The trigger below does not return until then.
    QTimer::singleShot(0, &window, [] {
        auto* editor = qobject_cast<TFM_StockCodeEdit*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        fill(*editor, QStringLiteral("000858"), QStringLiteral("五粮液"));
        editor->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    });
    window.findChild<QAction*>(QStringLiteral("TB_Add1"))->trigger();
    // The new row comes last, with pinyin WLY made from the name and a blank category because none
    // was chosen.
    EXPECT_EQ(stored("StockCode", {"StockCode", "StockPY", "StockType"}).last(),
              QStringLiteral("000858|WLY|"));
}

}  // namespace
}  // namespace pelmora::securities::test
