// Line items: the rules of the item window, the list of all items with its signed amounts and
// its export, and the item windows inside the real program, opened from the ledger window.

#include "ledger/line_items.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <functional>

#include "ledger/account_balance.h"
#include "ledger/balance_detail_windows.h"
#include "ledger/ledger_book.h"
#include "ledger/ledger_fixture.h"
#include "ledger/ledger_window.h"
#include "ledger/ledger_window_fixture.h"
#include "ui/progress_sink.h"
#include "storage/settings.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"
#include "support/data_file_fixture.h"
#include "support/table_rows.h"
#include "support/typing.h"
#include "ui/grid/db_grid.h"

namespace pelmora::ledger::test {
namespace {

TEST(LineItemRules, AmountFromQuantityAndPriceAndTheHalfCentRule) {
    EXPECT_EQ(ItemMoneyOf(3, 2.5), std::optional<double>(7.5));
    EXPECT_EQ(ItemMoneyOf(3, 0), std::nullopt);
    EXPECT_EQ(ItemMoneyOf(0, 2.5), std::nullopt);
    struct Case {
        double sum, amount;
        bool addsUp;
    } cases[] = {{7.5, 7.5, true}, {7.504, 7.5, true}, {7.4951, 7.5, true}, {7.506, 7.5, false},
                 {7.49, 7.5, false}, {0, 0.01, false}, {-3, -3, true}};
    for (const Case& c : cases) EXPECT_EQ(ItemsAddUp(c.sum, c.amount), c.addsUp) << c.sum << " " << c.amount;
    EXPECT_EQ(EntryAmountText(7.5), QStringLiteral("收支金额为:7.50"));
    EXPECT_EQ(EntryAmountText(-0.0), QStringLiteral("收支金额为:0.00"));
}

TEST(LineItemRules, MovingToTheNextOrPreviousEntry) {
    const std::vector<bool> has{true, false, true, false};
    using S = DetailMoveStyle;
    struct Case {
        int current, step;
        S style;
        std::optional<int> target;
    } cases[] = {
        {1, 1, S::EveryEntry, 2},      {3, 1, S::EveryEntry, std::nullopt}, {0, -1, S::EveryEntry, std::nullopt},
        {0, 1, S::EntriesWithItems, 2}, {2, 1, S::EntriesWithItems, std::nullopt},
        {3, -1, S::EntriesWithItems, 2}, {2, -1, S::EntriesWithItems, 0}, {0, -1, S::EntriesWithItems, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetailMoveTarget(has, c.current, c.step, c.style), c.target) << c.current << " " << c.step;
}

class LineItemListTest : public LedgerTest {
protected:
    void SetUp() override {
        LedgerTest::SetUp();
        pelmora::test::createCatalogueTable("BalanceDetail");
    }
    static int entry(const QString& type, const QDate& date, const QString& remark, int hasDetail = 1, int user = kUser) {
        return pelmora::test::appendRow(kQuorvexTable, [&](Dataset& ds) {
            ds.field("UserNum").setAsInteger(user);
            ds.field("Type").setAsString(type);
            ds.field("Money").setAsCurrency(100);
            ds.field("RecordDate").setAsDate(date);
            ds.field("Remark").setAsString(remark);
            ds.field("HasDetail").setAsInteger(hasDetail);
        });
    }
    static void item(int entryId, const QString& name, double money) {
        pelmora::test::appendRow(kBalanceDetailTable, [&](Dataset& ds) {
            ds.field("BalanceID").setAsInteger(entryId);
            ds.field("ItemName").setAsString(name);
            ds.field("Amount").setAsFloat(1);
            ds.field("Price").setAsCurrency(money);
            ds.field("Money").setAsCurrency(money);
        });
    }
    static QStringList listed(Dataset& list) {
        QStringList out;
        for (list.first(); !list.eof(); list.next())
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(list.field("RowNo").asInteger())
                       .arg(list.field("BalanceDate").asDate().toString(QStringLiteral("MM-dd")),
                            list.field("ItemName").asString(), QString::number(list.field("Money").asFloat()));
        return out;
    }
};

TEST_F(LineItemListTest, TheListSignsPayoutItemsOrdersByDateAndKeepsToTheRange) {
    const int later = entry(kPayout, QDate(2024, 3, 10), QStringLiteral("超市"));
    const int earlier = entry(kIncome, QDate(2024, 3, 1), QStringLiteral("退款"));
    const int outside = entry(kPayout, QDate(2024, 4, 1), QStringLiteral("四月"));
    const int flagOff = entry(kPayout, QDate(2024, 3, 5), QStringLiteral("无详细"), 0);
    const int other = entry(kPayout, QDate(2024, 3, 5), QStringLiteral("别人"), 1, kUser + 1);
    item(later, QStringLiteral("米"), 30);
    item(earlier, QStringLiteral("鞋"), 12.5);
    item(later, QStringLiteral("油"), 20.25);
    item(outside, QStringLiteral("书"), 5);
    item(flagOff, QStringLiteral("茶"), 1);
    item(other, QStringLiteral("酒"), 9);

    Dataset list;
    ASSERT_TRUE(BuildAllLineItems(list, kUser, QDate(), QDate()));
    EXPECT_EQ(listed(list), (QStringList{QStringLiteral("1 03-01 鞋 12.5"), QStringLiteral("2 03-10 米 -30"),
                                         QStringLiteral("3 03-10 油 -20.25"), QStringLiteral("4 04-01 书 -5")}));
    ASSERT_TRUE(BuildAllLineItems(list, kUser, QDate(2024, 3, 1), QDate(2024, 3, 10)));
    EXPECT_EQ(listed(list).size(), 3);
    ASSERT_TRUE(BuildAllLineItems(list, kUser, QDate(2024, 3, 2), QDate(2024, 4, 1)));
    EXPECT_EQ(listed(list), (QStringList{QStringLiteral("1 03-10 米 -30"), QStringLiteral("2 03-10 油 -20.25"),
                                         QStringLiteral("3 04-01 书 -5")}));
    list.first();
    EXPECT_EQ(list.field("BalanceTitle").asString(), QStringLiteral("超市"));

    // The export writes every listed row under the title and heads.
    const QString path = dir.filePath(QStringLiteral("items.xls"));
    seams.files.paths.push_back(path);
    spreadsheets::ExportFileDialog dialog;
    ui::NoProgress progress;
    EXPECT_TRUE(spreadsheets::RunDirectExport(list, LineItemSheet(), dialog, progress));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("items.xlsx"))));
    EXPECT_EQ(seams.prompter.texts().last(), spreadsheets::kExportedTo + dir.filePath(QStringLiteral("items.xlsx")));
    EXPECT_EQ(LineItemSheet().columns.size(), 8u);
}

class LineItemWindowTest : public ProgramWindowTest {
protected:
    TFm_Quorvex* openLedger() { return openLedgerWindow(main); }
    // The ledger window showing every entry, on the entry `id`.
    TFm_Quorvex* openLedgerOn(int id) {
        TFm_Quorvex* w = openLedger();
        w->showAllRecords();
        EXPECT_TRUE(w->entries().locate("RecordID", engine::Value(id)));
        return w;
    }
    static std::vector<int> addEntries(std::initializer_list<double> amounts) {
        std::vector<LedgerEntry> entries;
        int day = 1;
        for (double a : amounts) {
            LedgerEntry e;
            e.type = kPayout;
            e.source = QStringLiteral("杂项");
            e.money = a;
            e.date = QDate(2024, 3, day++);
            entries.push_back(e);
        }
        return AddLedgerEntries(1, entries);
    }
    static int hasDetail(int id) {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, kQuorvexTable, QStringLiteral("RecordID=%1").arg(id)));
        ds.first();
        return ds.field("HasDetail").asInteger();
    }
    // Makes the item window the active window once the main window's own activation has come
    // through, so that cell editors keep the focus as they do for a user.
    static void activate(QWidget* d) {
        QCoreApplication::processEvents();
        QApplication::setActiveWindow(d);
    }
    // Opens 收支详细 on the ledger's current entry with the ledger's tool button and runs `body` on
    // it while it is shown, made the active window. False when it was not shown.
    template <typename Body>
    bool inDetail(TFm_Quorvex* w, Body body) {
        bool shown = false;
        whenModal<TFm_BalanceDetail>([&](TFm_BalanceDetail* d) {
            shown = true;
            activate(d);
            body(d);
        });
        child<QToolButton>(w, "TB_Detail")->click();
        return shown;
    }
    // The open cell editor of the item grid, nullptr when none is open.
    static QLineEdit* cellEditor(TFm_BalanceDetail* w) {
        QTreeView* view = w->grid()->view();
        return qobject_cast<QLineEdit*>(view->indexWidget(view->currentIndex()));
    }
    // Types into the open cell editor, replacing its text, and leaves it with the key.
    static void typeIntoCell(TFm_BalanceDetail* w, const QString& text, Qt::Key leave) {
        QLineEdit* editor = cellEditor(w);
        ASSERT_NE(editor, nullptr) << text.toStdString();
        editor->selectAll();
        if (text.isEmpty()) QTest::keyClick(editor, Qt::Key_Backspace);
        pelmora::test::typeText(editor, text);
        QTest::keyClick(editor, leave);
        // Enter commits when the event loop turns; what the commit leaves for the next turn (an
        // item whose save failed put back into editing) follows.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Adds an item as a user does: 添加, then 标题, 数量 and 单价 typed into the grid's cells,
    // Tab from one to the next and Enter at the end.
    static void typeItem(TFm_BalanceDetail* w, const QString& name, const QString& quantity,
                         const QString& price) {
        child<QToolButton>(w, "TB_Add")->click();
        typeIntoCell(w, name, Qt::Key_Tab);
        typeIntoCell(w, quantity, Qt::Key_Tab);
        typeIntoCell(w, price, Qt::Key_Return);
    }
    // Opens the editor of a cell with a double click, as a user does.
    static void doubleClickCell(TFm_BalanceDetail* w, int row, const char* field) {
        QTreeView* view = w->grid()->view();
        const QModelIndex cell = w->grid()->model()->indexOfViewRow(
            row, w->grid()->columnByField(QString::fromLatin1(field))->index());
        const QPoint at = view->visualRect(cell).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    }
    // The entry's stored items as "标题 数量×单价=金额", with " 备注" after them when asked for.
    static QStringList storedItems(int entryId, bool withRemark = false) {
        Dataset stored;
        EXPECT_TRUE(ui::LoadTable(stored, kBalanceDetailTable,
                                       QStringLiteral("BalanceID=%1").arg(entryId)));
        QStringList items;
        for (stored.first(); !stored.eof(); stored.next()) {
            QString item = QStringLiteral("%1 %2×%3=%4")
                               .arg(stored.field("ItemName").asString(),
                                    stored.field("Amount").asString(), stored.field("Price").asString(),
                                    stored.field("Money").asString());
            if (withRemark) item += QLatin1Char(' ') + stored.field("Remark").asString();
            items << item;
        }
        return items;
    }
    static QString statusColour(TFm_BalanceDetail* w) {
        return child<QLabel>(w, "StatusBar1")->styleSheet();
    }
};

TEST_F(LineItemWindowTest, ItemsTypedIntoTheGridAreSavedAndAddUpToTheEntry) {
    const std::vector<int> ids = addEntries({7.5, 20});
    TFm_Quorvex* w = openLedgerOn(ids[0]);
    ASSERT_TRUE(inDetail(w, [&](TFm_BalanceDetail* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("收支详细"));
        EXPECT_EQ(child<QLabel>(d, "StatusBar1")->text(), QStringLiteral("收支金额为:7.50"));
        typeItem(d, QStringLiteral("苹果"), QStringLiteral("3"), QStringLiteral("2.5"));
        EXPECT_EQ(storedItems(ids[0]), QStringList{QStringLiteral("苹果 3×2.5=7.5")})
            << "saved as it was posted";
        EXPECT_TRUE(d->itemsAddUp());
        EXPECT_EQ(statusColour(d), QStringLiteral("color: #008000;"));
        // Clearing the price keeps the amount.
        doubleClickCell(d, 0, "Price");
        typeIntoCell(d, QString(), Qt::Key_Return);
        EXPECT_EQ(storedItems(ids[0]), QStringList{QStringLiteral("苹果 3×=7.5")});
        // A second item: the sum no longer matches, the status line turns red.
        typeItem(d, QStringLiteral("梨"), QStringLiteral("1"), QStringLiteral("0.01"));
        EXPECT_FALSE(d->itemsAddUp());
        EXPECT_EQ(statusColour(d), QStringLiteral("color: #FF0000;"));
        EXPECT_EQ(d->grid()->footerText(d->grid()->columnByField(QStringLiteral("Money"))), QStringLiteral("7.51"));
        // Deleting it asks first and saves.
        seams.prompter.answers.push_back(Answer::Yes);
        child<QToolButton>(d, "TB_Delete")->click();
        EXPECT_TRUE(d->itemsAddUp());
        EXPECT_EQ(storedItems(ids[0]).size(), 1);
        // In the grid, Ctrl+Delete deletes after the question and Insert adds a row; an item
        // being typed is saved when the window closes.
        typeItem(d, QStringLiteral("多余"), QStringLiteral("1"), QStringLiteral("1"));
        d->grid()->view()->setFocus();
        seams.prompter.answers.push_back(Answer::Yes);
        QTest::keyClick(d->grid()->view(), Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(d->items().recordCount(), 1);
        EXPECT_EQ(seams.prompter.texts().last(), QStringLiteral("您确信要删除当前记录吗？"));
        QTest::keyClick(d->grid()->view(), Qt::Key_Insert);
        ASSERT_EQ(d->items().state(), engine::Dataset::State::Insert);
        QLineEdit* editor = cellEditor(d);
        ASSERT_NE(editor, nullptr);
        pelmora::test::typeText(editor, QStringLiteral("未完"));
        child<QToolButton>(d, "TB_Exit")->click();
    }));
    EXPECT_EQ(storedItems(ids[0]),
              (QStringList{QStringLiteral("苹果 3×=7.5"), QStringLiteral("未完 ×=")}));
    EXPECT_EQ(hasDetail(ids[0]), 1);
    EXPECT_EQ(hasDetail(ids[1]), 0);
    ASSERT_TRUE(w->entries().locate("RecordID", engine::Value(ids[0])));
    EXPECT_EQ(w->entries().field("HasDetail").asInteger(), 1);

    // The list of all items, from the grid's menu: the payout's items negative.
    bool ran = false;
    whenModal<TFm_AllBalanceDetail>([&](TFm_AllBalanceDetail* d) {
        ran = true;
        EXPECT_EQ(d->list().recordCount(), 2);
        EXPECT_EQ(d->grid()->footerText(d->grid()->columnByField(QStringLiteral("Money"))), QStringLiteral("-7.50"));
        d->reject();
    });
    w->findChild<QAction*>(QStringLiteral("N_PAllDetail"))->trigger();
    EXPECT_TRUE(ran);
}

// Every key typed into the item grid's cells is taken or refused aloud. A character the data
// file cannot hold is named in a box that comes after the key, a real box taking the focus,
// with the cell editor left open under it, and Enter stores the item without it; a number cell
// refuses a text that is no number when it is left, and takes the minus sign an input method
// types.
TEST_F(LineItemWindowTest, KeysTypedIntoTheItemGridAreTakenOrRefusedAloud) {
    const std::vector<int> ids = addEntries({10});
    TFm_Quorvex* w = openLedgerOn(ids[0]);
    ASSERT_TRUE(inDetail(w, [&](TFm_BalanceDetail* d) {
        seams.prompter.showsBoxes = true;
        child<QToolButton>(d, "TB_Add")->click();
        QLineEdit* name = cellEditor(d);
        ASSERT_NE(name, nullptr);
        pelmora::test::typeText(name, QStringLiteral("苹果😀"));
        QCoreApplication::processEvents();
        EXPECT_EQ(seams.prompter.texts(),
                  QStringList{QStringLiteral("数据文件存不下这些字符，已将它们略去：😀")});
        ASSERT_EQ(cellEditor(d), name) << "the editor lives on under the box";
        EXPECT_EQ(name->text(), QStringLiteral("苹果"));
        typeIntoCell(d, QStringLiteral("苹果"), Qt::Key_Tab);
        for (const QString bad : {QStringLiteral("1e5"), QStringLiteral("abc12.5x")}) {
            QLineEdit* quantity = cellEditor(d);
            typeIntoCell(d, bad, Qt::Key_Tab);
            EXPECT_EQ(seams.prompter.texts().last(), QStringLiteral("“%1”不是有效的数值。").arg(bad));
            ASSERT_EQ(cellEditor(d), quantity) << "left open with what was typed";
            EXPECT_EQ(quantity->text(), bad);
        }
        typeIntoCell(d, QStringLiteral("−5"), Qt::Key_Tab);
        typeIntoCell(d, QStringLiteral("2"), Qt::Key_Return);
        child<QToolButton>(d, "TB_Exit")->click();
    }));
    EXPECT_EQ(storedItems(ids[0]), QStringList{QStringLiteral("苹果 -5×2=-10")});
}

TEST_F(LineItemWindowTest, AnItemAddedAndLeftUntouchedIsDroppedAndHasDetailFollowsTheItems) {
    const std::vector<int> ids = addEntries({12, 30});
    TFm_Quorvex* w = openLedgerOn(ids[1]);
    ASSERT_TRUE(inDetail(w, [&](TFm_BalanceDetail* d) {
        // 添加 twice without typing, then closing: nothing is stored.
        child<QToolButton>(d, "TB_Add")->click();
        EXPECT_EQ(d->grid()->rowCount(), 1) << "the new row is shown";
        child<QToolButton>(d, "TB_Add")->click();
        EXPECT_EQ(d->grid()->rowCount(), 1);
        EXPECT_TRUE(storedItems(ids[1]).isEmpty());
        child<QToolButton>(d, "TB_Exit")->click();
    }));
    EXPECT_TRUE(storedItems(ids[1]).isEmpty());
    EXPECT_EQ(hasDetail(ids[1]), 0);

    // Items typed in, then all deleted again: the flag goes back to 0.
    ASSERT_TRUE(inDetail(w, [&](TFm_BalanceDetail* d) {
        typeItem(d, QStringLiteral("电费"), QStringLiteral("100"), QStringLiteral("0.3"));
        EXPECT_TRUE(d->itemsAddUp());
        child<QToolButton>(d, "TB_Exit")->click();
    }));
    EXPECT_EQ(storedItems(ids[1]), QStringList{QStringLiteral("电费 100×0.3=30")});
    EXPECT_EQ(hasDetail(ids[1]), 1);
    ASSERT_TRUE(inDetail(w, [&](TFm_BalanceDetail* d) {
        seams.prompter.answers.push_back(Answer::Yes);
        child<QToolButton>(d, "TB_Delete")->click();
        child<QToolButton>(d, "TB_Exit")->click();
    }));
    EXPECT_TRUE(storedItems(ids[1]).isEmpty());
    EXPECT_EQ(hasDetail(ids[1]), 0);
}

// An item whose save fails (reported once) stays in the grid as typed, still being edited; the
// next cell committed tries again without another report, and once saves succeed the item is
// stored whole, once. A stored item changed while saves fail keeps its stored values until a
// retry succeeds.
TEST_F(LineItemWindowTest, AnItemWhoseSaveFailsStaysAsTypedAndIsStoredOnceOnRetry) {
    const std::vector<int> ids = addEntries({7.5, 9});
    TFm_Quorvex* w = openLedgerOn(ids[0]);
    ASSERT_TRUE(inDetail(w, [&](TFm_BalanceDetail* d) {
        pelmora::test::failSavesOf(kBalanceDetailTable);
        child<QToolButton>(d, "TB_Add")->click();
        typeIntoCell(d, QStringLiteral("苹果"), Qt::Key_Return);
        ASSERT_EQ(seams.prompter.asked.size(), 1u) << "the failed save is reported once";
        EXPECT_TRUE(seams.prompter.texts().first().startsWith(
            QStringLiteral("数据文件写入失败，本次修改没有保存！")));
        EXPECT_TRUE(storedItems(ids[0]).isEmpty());
        ASSERT_EQ(d->grid()->rowCount(), 1) << "the typed item is still shown";
        EXPECT_EQ(d->items().state(), engine::Dataset::State::Insert);
        EXPECT_EQ(d->items().field("ItemName").asString(), QStringLiteral("苹果"));
        // Still failing: the next cell is not reported again and the item keeps both.
        doubleClickCell(d, 0, "Amount");
        typeIntoCell(d, QStringLiteral("3"), Qt::Key_Tab);
        EXPECT_EQ(seams.prompter.asked.size(), 1u);
        EXPECT_TRUE(storedItems(ids[0]).isEmpty());
        ASSERT_EQ(d->grid()->rowCount(), 1);
        EXPECT_EQ(d->items().field("ItemName").asString(), QStringLiteral("苹果"));
        EXPECT_EQ(d->items().field("Amount").asFloat(), 3.0);
        pelmora::test::allowSaves();
        doubleClickCell(d, 0, "Price");
        typeIntoCell(d, QStringLiteral("2.5"), Qt::Key_Return);
        EXPECT_EQ(seams.prompter.asked.size(), 1u);
        EXPECT_EQ(storedItems(ids[0]), QStringList{QStringLiteral("苹果 3×2.5=7.5")});
        EXPECT_EQ(d->items().state(), engine::Dataset::State::Browse);
        EXPECT_EQ(d->items().recordCount(), 1);

        // A stored item changed while saves fail.
        pelmora::test::failSavesOf(kBalanceDetailTable);
        doubleClickCell(d, 0, "Amount");
        typeIntoCell(d, QStringLiteral("4"), Qt::Key_Return);
        EXPECT_EQ(seams.prompter.asked.size(), 2u);
        EXPECT_EQ(storedItems(ids[0]), QStringList{QStringLiteral("苹果 3×2.5=7.5")});
        EXPECT_EQ(d->items().state(), engine::Dataset::State::Edit);
        EXPECT_EQ(d->items().field("Amount").asFloat(), 4.0);
        EXPECT_EQ(d->items().field("Money").asFloat(), 10.0);
        // Moving to another entry keeps the window on this one while the item is not stored.
        child<QToolButton>(d, "TB_Next")->click();
        EXPECT_EQ(seams.prompter.asked.size(), 3u);
        EXPECT_EQ(d->entryId(), ids[0]);
        EXPECT_EQ(d->items().field("Amount").asFloat(), 4.0);
        pelmora::test::allowSaves();
        child<QToolButton>(d, "TB_Exit")->click();
    }));
    EXPECT_EQ(storedItems(ids[0]), QStringList{QStringLiteral("苹果 4×2.5=10")})
        << "closing stores the item being edited";
    EXPECT_EQ(seams.prompter.asked.size(), 3u);
    EXPECT_EQ(hasDetail(ids[0]), 1);
}

// While one item's saves keep failing, tabbing through its cells reports the failure once; what
// was typed stays in the grid and is stored whole once saves succeed. A failure on another item,
// after a success, or from a command that cannot go on (添加) is reported again.
TEST_F(LineItemWindowTest, SavesThatKeepFailingOnOneItemAreReportedOnce) {
    const std::vector<int> ids = addEntries({12});
    TFm_Quorvex* w = openLedgerOn(ids[0]);
    const auto failuresShown = [this] {
        return std::count_if(seams.prompter.asked.begin(), seams.prompter.asked.end(),
                             [](const auto& a) { return a.kind == platform::MessageKind::Error; });
    };
    const auto stored = [&] { return storedItems(ids[0], true); };
    ASSERT_TRUE(inDetail(w, [&](TFm_BalanceDetail* d) {
        typeItem(d, QStringLiteral("米"), QStringLiteral("1"), QStringLiteral("5"));
        ASSERT_EQ(stored(), QStringList{QStringLiteral("米 1×5=5 ")});

        // A new item typed cell by cell while every save fails.
        pelmora::test::failSavesOf(kBalanceDetailTable);
        child<QToolButton>(d, "TB_Add")->click();
        typeIntoCell(d, QStringLiteral("苹果"), Qt::Key_Tab);
        typeIntoCell(d, QStringLiteral("3"), Qt::Key_Tab);
        typeIntoCell(d, QStringLiteral("2.5"), Qt::Key_Tab);
        typeIntoCell(d, QStringLiteral("7.5"), Qt::Key_Tab);
        typeIntoCell(d, QStringLiteral("红富士"), Qt::Key_Return);
        EXPECT_EQ(failuresShown(), 1);
        EXPECT_EQ(d->items().state(), engine::Dataset::State::Insert);
        EXPECT_EQ(d->items().field("ItemName").asString(), QStringLiteral("苹果"));
        EXPECT_EQ(d->items().field("Money").asFloat(), 7.5);
        EXPECT_EQ(d->items().field("Remark").asString(), QStringLiteral("红富士"));
        EXPECT_EQ(stored(), QStringList{QStringLiteral("米 1×5=5 ")});
        // Given up with 删除; the stored item changed next fails anew and is reported again.
        seams.prompter.answers.push_back(Answer::Yes);
        child<QToolButton>(d, "TB_Delete")->click();
        ASSERT_EQ(d->grid()->rowCount(), 1);
        doubleClickCell(d, 0, "Amount");
        typeIntoCell(d, QStringLiteral("2"), Qt::Key_Tab);
        typeIntoCell(d, QStringLiteral("6"), Qt::Key_Tab);
        typeIntoCell(d, QStringLiteral("12"), Qt::Key_Tab);
        EXPECT_EQ(failuresShown(), 2);

        // Saves succeed again: the item is stored whole, with every cell typed while they failed.
        pelmora::test::allowSaves();
        typeIntoCell(d, QStringLiteral("大米"), Qt::Key_Return);
        EXPECT_EQ(failuresShown(), 2);
        EXPECT_EQ(stored(), QStringList{QStringLiteral("米 2×6=12 大米")});
        EXPECT_EQ(d->items().state(), engine::Dataset::State::Browse);

        // The first failure after a success is reported again, the next cells' are not.
        pelmora::test::failSavesOf(kBalanceDetailTable);
        doubleClickCell(d, 0, "Price");
        typeIntoCell(d, QStringLiteral("7"), Qt::Key_Tab);
        typeIntoCell(d, QStringLiteral("14"), Qt::Key_Tab);
        typeIntoCell(d, QStringLiteral("香米"), Qt::Key_Return);
        EXPECT_EQ(failuresShown(), 3);
        // 添加 cannot go on while the item is not stored: that is reported.
        child<QToolButton>(d, "TB_Add")->click();
        EXPECT_EQ(failuresShown(), 4);
        EXPECT_EQ(d->grid()->rowCount(), 1);
        EXPECT_EQ(stored(), QStringList{QStringLiteral("米 2×6=12 大米")});
        pelmora::test::allowSaves();
        child<QToolButton>(d, "TB_Exit")->click();
    }));
    EXPECT_EQ(failuresShown(), 4);
    EXPECT_EQ(seams.prompter.asked.size(), 5u) << "no message but those and 删除's question";
    EXPECT_EQ(stored(), QStringList{QStringLiteral("米 2×7=14 香米")});
}

// Quitting right after a failed save: the window does not close without the item, which stays as
// typed (the failure told again, as 退出 cannot go on); once saves succeed, 退出 stores it and
// closes.
TEST_F(LineItemWindowTest, QuittingRightAfterAFailedSaveKeepsTheItemAndTheWindow) {
    const std::vector<int> ids = addEntries({7.5});
    TFm_Quorvex* w = openLedgerOn(ids[0]);
    ASSERT_TRUE(inDetail(w, [&](TFm_BalanceDetail* d) {
        pelmora::test::failSavesOf(kBalanceDetailTable);
        child<QToolButton>(d, "TB_Add")->click();
        typeIntoCell(d, QStringLiteral("苹果"), Qt::Key_Tab);
        ASSERT_EQ(seams.prompter.asked.size(), 1u);
        for (const auto quit : {std::function<void()>([d] { child<QToolButton>(d, "TB_Exit")->click(); }),
                                std::function<void()>([d] { QTest::keyClick(d, Qt::Key_Escape); })}) {
            quit();
            QCoreApplication::processEvents();
            EXPECT_TRUE(d->isVisible()) << "the window stays with what was typed";
            EXPECT_EQ(d->items().state(), engine::Dataset::State::Insert);
            EXPECT_EQ(d->items().field("ItemName").asString(), QStringLiteral("苹果"));
            EXPECT_TRUE(storedItems(ids[0]).isEmpty());
        }
        EXPECT_EQ(seams.prompter.asked.size(), 3u);
        for (const auto& told : seams.prompter.asked)
            EXPECT_TRUE(told.text.startsWith(QStringLiteral("数据文件写入失败，本次修改没有保存！")));
        pelmora::test::allowSaves();
        child<QToolButton>(d, "TB_Exit")->click();
    }));
    EXPECT_EQ(storedItems(ids[0]), QStringList{QStringLiteral("苹果 ×=")});
    EXPECT_EQ(seams.prompter.asked.size(), 3u);
    EXPECT_EQ(hasDetail(ids[0]), 1);
}

// A new item whose save failed is given up with 删除 after the question, without another try.
TEST_F(LineItemWindowTest, ANewItemWhoseSaveFailedIsDeletedWithoutAnotherTry) {
    const std::vector<int> ids = addEntries({5});
    TFm_Quorvex* w = openLedgerOn(ids[0]);
    ASSERT_TRUE(inDetail(w, [&](TFm_BalanceDetail* d) {
        pelmora::test::failSavesOf(kBalanceDetailTable);
        child<QToolButton>(d, "TB_Add")->click();
        typeIntoCell(d, QStringLiteral("苹果"), Qt::Key_Return);
        ASSERT_EQ(d->grid()->rowCount(), 1);
        for (const Answer answer : {Answer::No, Answer::Yes}) {
            seams.prompter.answers.push_back(answer);
            child<QToolButton>(d, "TB_Delete")->click();
        }
        EXPECT_EQ(seams.prompter.texts().mid(1),
                  QStringList(2, QStringLiteral("您确信要删除当前记录吗？")));
        EXPECT_EQ(d->grid()->rowCount(), 0);
        EXPECT_EQ(d->items().state(), engine::Dataset::State::Browse);
        pelmora::test::allowSaves();
        child<QToolButton>(d, "TB_Exit")->click();
    }));
    EXPECT_EQ(seams.prompter.asked.size(), 3u);
    EXPECT_TRUE(storedItems(ids[0]).isEmpty());
    EXPECT_EQ(hasDetail(ids[0]), 0);
}

TEST_F(LineItemWindowTest, NextAndPreviousFollowTheLedgerViewInEitherStyle) {
    const std::vector<int> ids = addEntries({1, 2, 3, 4});
    TFm_Quorvex* w = openLedgerOn(ids[1]);
    ASSERT_TRUE(inDetail(w, [&](TFm_BalanceDetail* d) {
        // Every entry: 下一条 goes to the third, whose items are added there.
        child<QToolButton>(d, "TB_Next")->click();
        EXPECT_EQ(d->entryId(), ids[2]);
        EXPECT_EQ(child<QLabel>(d, "StatusBar1")->text(), QStringLiteral("收支金额为:3.00"));
        typeItem(d, QStringLiteral("甲"), QStringLiteral("1"), QStringLiteral("3"));
        child<QToolButton>(d, "TB_Prior")->click();
        EXPECT_EQ(d->entryId(), ids[1]);
        typeItem(d, QStringLiteral("乙"), QStringLiteral("1"), QStringLiteral("2"));
        // Entries with items only, chosen in the settings.
        whenModal<TFm_BalanceDetailSet>([](TFm_BalanceDetailSet* s) {
            child(s, "RB_WithItems")->click();
            child(s, "BitBtn1")->click();
        });
        child<QToolButton>(d, "TB_Set")->click();
        EXPECT_EQ(storage::ReadUserSetting(QStringLiteral("BalanceDetailMoveStyle")), QStringLiteral("2"));
        child<QToolButton>(d, "TB_Next")->click();
        EXPECT_EQ(d->entryId(), ids[2]);
        // The last entry with items: 下一条 stays with its items shown.
        child<QToolButton>(d, "TB_Next")->click();
        EXPECT_EQ(d->entryId(), ids[2]);
        EXPECT_EQ(d->items().recordCount(), 1);
        EXPECT_EQ(w->entries().field("RecordID").asInteger(), ids[2]);
        d->reject();
    }));
    EXPECT_EQ(hasDetail(ids[1]), 1);
    EXPECT_EQ(hasDetail(ids[2]), 1);
    EXPECT_EQ(hasDetail(ids[3]), 0);
}

}  // namespace
}  // namespace pelmora::ledger::test
