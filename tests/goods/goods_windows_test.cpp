// The goods windows inside the real program: the administrator of a new data file keeps his
// goods under the default goods categories.

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRadioButton>
#include <QTreeWidget>
#include <limits>

#include "goods/good_type_dialog.h"
#include "goods/goods_import_dialog.h"
#include "goods/goods_info_dialog.h"
#include "goods/goods_manage_window.h"
#include "goods/goods_summary_dialog.h"
#include "goods/goods_types.h"
#include "ledger/linked_entry_dialog.h"
#include "ledger/widgets/category_drop_down.h"
#include "ledger/widgets/category_tree_items.h"
#include "platform/sheets_test_support.h"
#include "reports/print_preview_window.h"
#include "shell/group_bar.h"
#include "spreadsheets/export_wizard_dialog.h"
#include "stats/widgets/stat_chart_page.h"
#include "storage/settings.h"
#include "support/data_file_fixture.h"
#include "support/program_windows.h"
#include "support/table_rows.h"
#include "support/typing.h"
#include "ui/controls/date_edit.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_column.h"
#include "ui/grid/grid_model.h"
#include "ui/table_reports.h"

namespace pelmora::goods {
namespace {

using engine::Dataset;
using pelmora::test::child;
using pelmora::test::typeInto;
using pelmora::test::whenModal;
using platform::Answer;

// The helpers reach the goods window through its real menu action and read or write user 1's goods
// and category tables directly. This lets the checks compare what is stored with what the window
// lists.
class GoodsWindowsTest : public pelmora::test::ProgramWindowTest {
protected:
    // Fm_GoodsManage() returns the open goods window or null, so the trigger must come first.
    // Triggering again brings back the same window.
    TFm_GoodsManage* openGoods() {
        main->findChild<QAction*>(QStringLiteral("N_GoodsManage"))->trigger();
        return Fm_GoodsManage();
    }
    // The id of the user's category of that name.
    static int typeId(const QString& name) {
        // Returns 0 when user 1 has no category of that name. Later checks use the 0 to show that
        // a name is gone.
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, kGoodTypeTable, QStringLiteral("UserNum=1")));
        return ds.locate("GoodTypeName", name) ? ds.field("RecordID").asInteger() : 0;
    }
    // An item written straight into the goods table (made first when there is none).
    static int addItem(const QString& type, const QString& name, double cost, double price,
                       int sortNum) {
        // PrepareGoodsTable runs first because a new data file may not have a goods table yet. The
        // new row's id from appendRow is returned.
        EXPECT_TRUE(PrepareGoodsTable());
        return pelmora::test::appendRow(kGoodsTable, [&](Dataset& ds) {
            ds.field("UserNum").setAsInteger(1);
            ds.field("GoodsType").setAsString(type);
            ds.field("GoodsName").setAsString(name);
            ds.field("Amount").setAsFloat(1);
            ds.field("Cost").setAsCurrency(cost);
            ds.field("Price").setAsCurrency(price);
            ds.field("SortNum").setAsInteger(sortNum);
        });
    }
    static QStringList stored(const QStringList& fields) {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, kGoodsTable, QStringLiteral("UserNum=1")));
        // Sorting by SortNum gives the order the window shows, so the stored rows and the list
        // compare line by line. Each row joins the requested fields with '|', and an unset field
        // gives an empty piece.
        ds.setIndexFieldNames("SortNum");
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next()) {
            QStringList row;
            for (const QString& f : fields) row << ds.field(f.toStdString()).asString();
            out << row.join(u'|');
        }
        return out;
    }
    static QStringList listed(TFm_GoodsManage* window) {
        QStringList out;
        // Reads the window's own dataset rather than the table, so the result shows what the grid
        // holds after searches and moves. The cursor is left past the last row.
        Dataset& ds = window->book().goods();
        for (ds.first(); !ds.eof(); ds.next()) out << ds.field("GoodsName").asString();
        return out;
    }
    // Fills the editor's fields as a user types them.
    static void typeItem(TFm_GoodsInfoEdit* editor, const QString& name, const QString& amount,
                         const QString& cost) {
        typeInto(editor, "Edt_GoodsName", name);
        typeInto(editor, "Edt_Amount", amount);
        typeInto(editor, "Edt_Cost", cost);
    }
};

TEST_F(GoodsWindowsTest, TheMenuEntryToolButtonAndNavigatorLinkOpenOneGoodsWindow) {
    TFm_GoodsManage* window = openGoods();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "物品管理");
    QMdiSubWindow* frame = main->mdiArea()->activeSubWindow();
    EXPECT_EQ(frame->widget(), window);
    EXPECT_TRUE(frame->isMaximized());
    // A plain sub-window is made active before each click. The goods window coming back to the
    // front shows the tool button and navigator link reuse it. Three sub-windows remain: the goods
    // window and the two plain ones.
    for (const char* name : {"TB_GoodsManage", "NL_GoodsManage"}) {
        main->mdiArea()->addSubWindow(new QWidget)->show();
        child<shell::ActionLink>(main, name)->click();
        EXPECT_EQ(main->mdiArea()->activeSubWindow()->widget(), window) << name;
    }
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 3) << "one goods window";

    QStringList captions;
    for (ui::GridColumn* column : window->grid()->headerColumns()) captions << column->caption();
    EXPECT_EQ(captions, (QStringList{"序号", "物品种类", "物品名称", "购买时间", "简要说明",
                                     "初始数量", "使用数量", "剩余数量", "成本", "估值"}));
    EXPECT_TRUE(window->grid()->isFooterVisible());
    QStringList tools;
    for (const char* name : {"TB_Add", "TB_Delete", "TB_Edit", "TB_Summary", "TB_Print",
                             "TB_Import", "TB_Export", "TB_Exit"})
        tools << child(window, name)->text();
    EXPECT_EQ(tools, (QStringList{" 添加(&A) ", "删除(&D)", "修改(&E)", "分类汇总(&C)", "打印(&P)",
                                  "导入(&I)", "导出(&O)", "退出(&X)"}));
    // The filter's tree: four blanks for every category, then the default categories.
    QTreeWidget* tree = window->categoryBox()->tree();
    // Nine entries: the blank all-categories entry, then the eight default top-level categories
    // that the category dialog also lists.
    ASSERT_EQ(tree->topLevelItemCount(), 9);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "    ");
    EXPECT_EQ(tree->topLevelItem(1)->text(0), "不动产类");
    EXPECT_EQ(window->categoryBox()->categoryText(), "    ");

    // The column layout comes back when the window is opened again.
    window->grid()->columnByField(QStringLiteral("Description"))->setWidth(222);
    // Exit only schedules the window's deletion. Sending the deferred deletes makes it go for good
    // before the null check and the reopen.
    child(window, "TB_Exit")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(Fm_GoodsManage(), nullptr);
    window = openGoods();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->grid()->columnByField(QStringLiteral("Description"))->width(), 222);
}

TEST_F(GoodsWindowsTest, ItemsAreAddedOneAfterAnotherThroughTheEditor) {
    TFm_GoodsManage* window = openGoods();
    ASSERT_NE(window, nullptr);
    const int appliances = typeId(QStringLiteral("电器类"));
    // whenModal registers the handler before the click that opens the editor, since the modal
    // editor blocks until it closes. Every step inside runs while the editor is shown.
    whenModal<TFm_GoodsInfoEdit>([&](TFm_GoodsInfoEdit* editor) {
        EXPECT_EQ(editor->windowTitle(), "物品信息");
        EXPECT_TRUE(child<QCheckBox>(editor, "Chk_AddFinance")->isVisible());
        EXPECT_FALSE(child<QCheckBox>(editor, "Chk_AddFinance")->isChecked());
        // Each refused save shows one prompt. Nothing typed asks for the name, a name alone asks
        // for the amount, and BitBtn3 without a cost asks for the cost. These are the three texts
        // checked after the editor closes.
        child(editor, "BitBtn1")->click();  // nothing typed
        typeInto(editor, "Edt_GoodsName", QStringLiteral("冰箱"));
        child(editor, "BitBtn1")->click();
        ASSERT_TRUE(child<ledger::CategoryDropDown>(editor, "TV_GoodsType")->choose(appliances));
        typeInto(editor, "DTP_BuyDate", QStringLiteral("20240305"));
        typeInto(editor, "Edt_Description", QStringLiteral("双开门"));
        typeInto(editor, "Edt_OriginalAmount", QStringLiteral("1"));
        typeItem(editor, QStringLiteral("冰箱"), QStringLiteral("1"), QString());
        child(editor, "BitBtn3")->click();  // no cost yet
        typeInto(editor, "Edt_Cost", QStringLiteral("3999"));
        typeInto(editor, "Edt_Price", QStringLiteral("2500.5"));
        // BitBtn3 stores the item and clears the editor for the next one, while BitBtn1 stores the
        // item and closes.
        child(editor, "BitBtn3")->click();  // 保存并添加
        EXPECT_TRUE(editor->isVisible());
        EXPECT_TRUE(child<QLineEdit>(editor, "Edt_GoodsName")->text().isEmpty()) << "a fresh item";
        typeItem(editor, QStringLiteral("电视"), QStringLiteral("2"), QStringLiteral("2999"));
        child(editor, "BitBtn1")->click();
    });
    child(window, "TB_Add")->click();
    EXPECT_EQ(seams.prompter.texts(),
              (QStringList{"请填写物品名称！", "请填写数量！", "请填写成本！"}));
    // The second item was typed with name, amount and cost only, so its type, date, description,
    // initial amount and value are stored empty. SortNum and RecordID count up from 1.
    EXPECT_EQ(
        stored({"GoodsType", "GoodsName", "BuyDate", "Description", "OriginalAmount", "Amount",
                "Cost", "Price", "SortNum", "RecordID"}),
        (QStringList{"电器类|冰箱|2024-03-05|双开门|1|1|3999|2500.5|1|1", "|电视||||2|2999||2|2"}));
    EXPECT_EQ(listed(window), (QStringList{"冰箱", "电视"}));
    // The unticked box is remembered as "0" once a new item is stored.
    EXPECT_EQ(storage::ReadUserSetting(kGoodsAddFinanceKey), "0");

    // Cancelling a change keeps the stored item.
    whenModal<TFm_GoodsInfoEdit>([](TFm_GoodsInfoEdit* editor) {
        EXPECT_FALSE(child<QCheckBox>(editor, "Chk_AddFinance")->isVisible())
            << "only for new items";
        typeInto(editor, "Edt_GoodsName", QStringLiteral("改了名"));
        child(editor, "BitBtn2")->click();
    });
    child(window, "TB_Edit")->click();
    EXPECT_EQ(stored({"GoodsName"}), (QStringList{"冰箱", "电视"}));
    EXPECT_EQ(listed(window), (QStringList{"冰箱", "电视"}));
}

// An item whose save fails: the editor stays with everything typed while the list holds the
// stored items only; 确定 once the file can be written stores the item whole, once.
TEST_F(GoodsWindowsTest, AnItemThatCannotBeSavedWaitsInTheEditorAsTyped) {
    addItem(QStringLiteral("电器类"), QStringLiteral("冰箱"), 3999, 2500, 1);
    TFm_GoodsManage* window = openGoods();
    ASSERT_NE(window, nullptr);
    whenModal<TFm_GoodsInfoEdit>([&](TFm_GoodsInfoEdit* editor) {
        typeInto(editor, "Edt_Description", QStringLiteral("客厅"));
        typeItem(editor, QStringLiteral("电视"), QStringLiteral("2"), QStringLiteral("2999"));
        // Saves of the goods table fail only between these two calls, so only the first 确定 fails.
        // The second stores the same typed values, and the four stored fields show the item was
        // stored once and whole.
        pelmora::test::failSavesOf(kGoodsTable);
        child(editor, "BitBtn1")->click();
        pelmora::test::allowSaves();
        EXPECT_TRUE(editor->isVisible());
        EXPECT_FALSE(window->book().goods().hasChanges()) << "the list holds the stored items";
        for (const auto& [name, text] : {std::pair{"Edt_GoodsName", "电视"},
                                         {"Edt_Description", "客厅"},
                                         {"Edt_Amount", "2"},
                                         {"Edt_Cost", "2999"}})
            EXPECT_EQ(child<QLineEdit>(editor, name)->text(), QString::fromUtf8(text)) << name;
        child(editor, "BitBtn1")->click();
    });
    child(window, "TB_Add")->click();
    ASSERT_EQ(seams.prompter.asked.size(), 1u);
    EXPECT_EQ(seams.prompter.asked.front().kind, platform::MessageKind::Error);
    EXPECT_EQ(stored({"GoodsName", "Description", "Amount", "Cost"}),
              (QStringList{"冰箱||1|3999", "电视|客厅|2|2999"}));
    EXPECT_EQ(listed(window), (QStringList{"冰箱", "电视"}));
}

TEST_F(GoodsWindowsTest, ATickedBoxProposesThePurchaseAsALedgerPayoutAndIsRemembered) {
    // The blanks around 1 still read as a ticked box. The value is written back as a plain "1"
    // after the new item is stored.
    storage::WriteUserSetting(kGoodsAddFinanceKey, QStringLiteral(" 1 "));
    TFm_GoodsManage* window = openGoods();
    ASSERT_NE(window, nullptr);
    QString caption;
    QDate proposedDate;
    QString proposedAmount;
    whenModal<TFm_GoodsInfoEdit>([&](TFm_GoodsInfoEdit* editor) {
        EXPECT_TRUE(child<QCheckBox>(editor, "Chk_AddFinance")->isChecked());
        typeItem(editor, QStringLiteral("沙发"), QStringLiteral("1"), QStringLiteral("1200"));
        // The payout dialog opens from inside the editor's save, so its handler is nested. It is
        // cancelled, and the item is still stored.
        whenModal<ledger::TFm_AddPayOut>([&](ledger::TFm_AddPayOut* payout) {
            caption = payout->windowTitle();
            proposedDate = child<ui::DateEdit>(payout, "DBDateEdit1")->date();
            proposedAmount = child<QLineEdit>(payout, "DBEdit1")->text();
            child(payout, "BitBtn2")->click();
        });
        child(editor, "BitBtn1")->click();
    });
    child(window, "TB_Add")->click();
    EXPECT_EQ(caption, "购置物品支出");
    EXPECT_EQ(proposedDate, seams.clock.today()) << "a blank purchase date proposes today";
    EXPECT_EQ(proposedAmount, "1200");
    EXPECT_EQ(stored({"GoodsName"}), QStringList{"沙发"});
    EXPECT_EQ(storage::ReadUserSetting(kGoodsAddFinanceKey), "1");

    // Editing an item stores "0", so the next new item starts with the box clear.
    whenModal<TFm_GoodsInfoEdit>(
        [](TFm_GoodsInfoEdit* editor) { child(editor, "BitBtn1")->click(); });
    child(window, "TB_Edit")->click();
    EXPECT_EQ(storage::ReadUserSetting(kGoodsAddFinanceKey), "0");
}

TEST_F(GoodsWindowsTest, TheContextMenuMovesAndDeletesAndTheFilterBarSearches) {
    // A category whose name holds a quote is written straight into the table, and its returned id
    // is chosen in the filter below.
    const int quoted = pelmora::test::appendRow(kGoodTypeTable, [](Dataset& ds) {
        ds.field("UserNum").setAsInteger(1);
        ds.field("GoodTypeName").setAsString(QStringLiteral("Tom's"));
    });
    addItem(QStringLiteral("Tom's"), QStringLiteral("模型"), 10, 0, 1);
    addItem(QStringLiteral("家俱类"), QStringLiteral("书架"), 20, 0, 2);
    addItem(QStringLiteral("家俱类"), QStringLiteral("椅子"), 30, 0, 3);
    TFm_GoodsManage* window = openGoods();
    ASSERT_NE(window, nullptr);
    QMenu* menu = window->grid()->userPopupMenu();
    ASSERT_NE(menu, nullptr);
    QStringList items;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) items << a->text();
    EXPECT_EQ(items, (QStringList{"添加", "删除", "修改", "上移", "下移"}));

    // With the last row 椅子 (SortNum 3) current, 上移 swaps it with 书架, and the stored SortNums
    // become 1, 2, 3 in the new order. 下移 on the first row, 模型, then swaps the first two rows.
    window->book().goods().last();
    child<QAction>(menu, "N_Up")->trigger();
    EXPECT_EQ(listed(window), (QStringList{"模型", "椅子", "书架"}));
    EXPECT_EQ(stored({"GoodsName", "SortNum"}), (QStringList{"模型|1", "椅子|2", "书架|3"}));
    window->book().goods().first();
    child<QAction>(menu, "N_Down")->trigger();
    EXPECT_EQ(stored({"GoodsName"}), (QStringList{"椅子", "模型", "书架"}));

    // A category name with a quote filters as it is written.
    window->refreshCategories();
    ASSERT_TRUE(window->categoryBox()->choose(quoted));
    child(window, "Btn_Search")->click();
    EXPECT_EQ(listed(window), QStringList{"模型"});
    // Choice 0 with four blanks is the all-categories entry. A start date then leaves out every
    // item, and clearing the date brings all three back.
    window->categoryBox()->setChoice(0, QStringLiteral("    "));
    typeInto(window, "DTP_Begin", QStringLiteral("20240101"));
    child(window, "Btn_Search")->click();
    EXPECT_EQ(listed(window), QStringList()) << "none of them has a purchase date";
    child<ui::DateEdit>(window, "DTP_Begin")->clearDate();
    child(window, "Btn_Search")->click();
    EXPECT_EQ(listed(window).size(), 3);

    // After the search the first row is 椅子, and the Yes answer confirms its deletion.
    window->book().goods().first();
    seams.prompter.answers = {Answer::Yes};
    child<QAction>(menu, "N_Delete")->trigger();
    EXPECT_EQ(stored({"GoodsName"}), (QStringList{"模型", "书架"}));
}

TEST_F(GoodsWindowsTest, TheSummaryFollowsTheFilterBarAndItsBasis) {
    // By cost, 电器类 has 300+0 and 家俱类 has 100, giving 75% and 25%. By value, 100 and 300 give 25%
    // and 75%. After RB_Price the pie and the bars both take the values 100 and 300.
    addItem(QStringLiteral("电器类"), QStringLiteral("冰箱"), 300, 100, 1);
    addItem(QStringLiteral("家俱类"), QStringLiteral("书架"), 100, 300, 2);
    addItem(QStringLiteral("电器类"), QStringLiteral("电视"), 0, 0, 3);
    TFm_GoodsManage* window = openGoods();
    ASSERT_NE(window, nullptr);
    QStringList shares;
    std::vector<double> pie, bars;
    QString titleBefore, titleAfter;
    // The start values are the opposite of those expected, so the checks fail if the handler never
    // runs.
    bool zoomWithPie = true, zoomWithBars = false;
    const QString exported = programDir.filePath(QStringLiteral("汇总.xlsx"));
    // The file seam answers the export's file request with this path, so 导出 writes there without a
    // dialog.
    seams.files.paths = {exported};
    whenModal<TFm_GoodsTypeCol>([&](TFm_GoodsTypeCol* summary) {
        EXPECT_EQ(summary->windowTitle(), "分类汇总");
        Dataset& table = summary->table();
        for (table.first(); !table.eof(); table.next())
            shares << table.field("TypeName").asString() + u'|' + table.field("Percent").asString();
        child<QRadioButton>(summary, "RB_Price")->click();
        for (table.first(); !table.eof(); table.next())
            shares << table.field("TypeName").asString() + u'|' + table.field("Percent").asString();
        stats::StatChartPage* page = summary->chartPage();
        for (const chart::ChartPoint& p : page->chart().series().at(0).points)
            pie.push_back(p.value);
        zoomWithPie = child(page, "Btn_ZoomIn")->isEnabled();
        child<QRadioButton>(page, "RB_Bar")->click();
        for (const chart::ChartPoint& p : page->chart().series().at(0).points)
            bars.push_back(p.value);
        zoomWithBars = child(page, "Btn_ZoomIn")->isEnabled();
        EXPECT_EQ(child(page, "Btn_Exit")->text(), "关闭(&C)");
        // The chart title starts empty although the edit shows 物品分类汇总. Typing into the edit sets
        // the title.
        titleBefore = page->chart().titleText();
        EXPECT_EQ(child<QLineEdit>(page, "Edit1")->text(), "物品分类汇总");
        typeInto(page, "Edit1", QStringLiteral("我家的物品"));
        titleAfter = page->chart().titleText();
        child(summary, "BitBtn1")->click();  // 导出
        child(summary, "BitBtn2")->click();
    });
    child(window, "TB_Summary")->click();
    EXPECT_EQ(shares, (QStringList{"电器类|     75.00%", "家俱类|     25.00%", "电器类|     25.00%",
                                   "家俱类|     75.00%"}));
    EXPECT_EQ(pie, (std::vector<double>{100, 300}));
    EXPECT_EQ(bars, (std::vector<double>{100, 300})) << "bars by the chosen basis too";
    EXPECT_FALSE(zoomWithPie);
    EXPECT_TRUE(zoomWithBars);
    EXPECT_EQ(titleBefore, "");
    EXPECT_EQ(titleAfter, "我家的物品");
    EXPECT_TRUE(QFile::exists(exported));
    EXPECT_EQ(seams.prompter.texts(), QStringList{QStringLiteral("数据已导出到") + exported});
}

// Goods that older imports stored from "1e20" and "nan": the summary says once that some totals
// are past the range, shows them at its end without "NAN" or "INF", and works out no share.
TEST_F(GoodsWindowsTest, TheSummaryOfTotalsPastTheRangeSaysSoAndShowsNoNan) {
    // The two 1e20 costs add past the range, so 不动产类 shows its end. The fridge's NaN value shows
    // as 0.00. Only one out-of-range message is shown for the whole summary.
    addItem(QStringLiteral("不动产类"), QStringLiteral("甲"), 1e20, 0, 1);
    addItem(QStringLiteral("不动产类"), QStringLiteral("乙"), 1e20, 0, 2);
    addItem(QStringLiteral("电器类"), QStringLiteral("冰箱"), 300,
            std::numeric_limits<double>::quiet_NaN(), 3);
    TFm_GoodsManage* window = openGoods();
    ASSERT_NE(window, nullptr);
    QStringList cells;
    whenModal<TFm_GoodsTypeCol>([&](TFm_GoodsTypeCol* summary) {
        ui::TdxDBGrid* grid = summary->grid();
        for (int row = 0; row < grid->rowCount(); ++row)
            for (const char* field : {"Cost", "Price", "Percent"})
                cells << grid->model()
                             ->indexOfViewRow(
                                 row, grid->columnByField(QString::fromLatin1(field))->index())
                             .data()
                             .toString();
        // The footers hold the column totals. 922337203685477.5807 plus 300 is
        // 922337203685777.5807, shown to 15 digits as 922,337,203,685,778.00. The cells show no
        // thousands separator.
        for (const char* field : {"Cost", "Price"})
            cells << grid->footerText(grid->columnByField(QString::fromLatin1(field)));
        child(summary, "BitBtn2")->click();
    });
    child(window, "TB_Summary")->click();
    EXPECT_EQ(seams.prompter.texts(), QStringList{kSummaryOutOfRange});
    // The end of the range read to 15 digits, as every amount is shown.
    EXPECT_EQ(cells, (QStringList{"922337203685478.00", "0.00", "", "300.00", "0.00", "",
                                  "922,337,203,685,778.00", "0.00"}));
}

TEST_F(GoodsWindowsTest, TheCategoryDialogAddsRenamesAndRefusesToDeleteWhatIsUsed) {
    const int appliances = typeId(QStringLiteral("电器类"));
    addItem(QStringLiteral("电器类"), QStringLiteral("冰箱"), 300, 100, 1);
    TFm_GoodsManage* window = openGoods();
    ASSERT_NE(window, nullptr);
    QStringList seen;
    whenModal<TFm_GoodType>([&](TFm_GoodType* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "物品分类维护");
        QTreeWidget* tree = dialog->tree();
        // The dialog lists the eight default top-level categories without a blank entry and
        // selects the first. 电器类 is the fourth.
        ASSERT_EQ(tree->topLevelItemCount(), 8);
        EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
        // Four levels below 电器类 through the tool button, which then stops.
        tree->setCurrentItem(tree->topLevelItem(3));
        // Three clicks add levels 2, 3 and 4, each new node becoming current. After that the tool
        // button is disabled.
        for (int level = 2; level <= 4; ++level) child(dialog, "TB_AddChild")->click();
        EXPECT_EQ(tree->currentItem()->text(0), "新增分类");
        EXPECT_FALSE(child(dialog, "TB_AddChild")->isEnabled());
        // Typing renames the current node in the tree at once, before any save.
        typeInto(dialog, "Edt_GoodTypeName", QStringLiteral("变频空调"));
        EXPECT_EQ(tree->currentItem()->text(0), "变频空调");
        child(dialog, "Btn_Save")->click();
        seen << child<QLabel>(dialog, "Lbl_Status")->text();
        // A name typed but not saved is dropped when another node is chosen.
        typeInto(dialog, "Edt_GoodTypeName", QStringLiteral("不保存"));
        QTreeWidgetItem* typed = tree->currentItem();
        tree->setCurrentItem(tree->topLevelItem(0));
        seen << typed->text(0);
        // 电器类 has sub-categories now, and goods use it.
        tree->setCurrentItem(tree->topLevelItem(3));
        // The delete button is disabled for 电器类, yet the menu action still runs. It shows the
        // has-children refusal, the first prompt checked later.
        EXPECT_FALSE(child(dialog, "TB_Delete")->isEnabled());
        child<QAction>(dialog, "N_Delete")->trigger();
        tree->setCurrentItem(tree->topLevelItem(7));
        // A top-level node added beside the last one is deleted again with Yes. That confirmation
        // is the second prompt checked.
        child(dialog, "TB_Add")->click();
        EXPECT_EQ(tree->topLevelItemCount(), 9);
        seams.prompter.answers = {Answer::Yes};
        child(dialog, "TB_Delete")->click();
        EXPECT_EQ(tree->topLevelItemCount(), 8);
        child(dialog, "TB_Exit")->click();
    });
    child<shell::ActionLink>(main, "NL_GoodType")->click();
    EXPECT_EQ(seen, (QStringList{"已保存...", "变频空调"}));
    EXPECT_EQ(seams.prompter.texts(),
              (QStringList{kGoodTypeHasChildren, "您确信要删除当前记录吗？"}));
    QStringList outline;
    // Walking depth first, only 电器类 and the nodes with a parent are collected, so the outline
    // shows the four-level chain built above.
    std::function<void(const std::vector<ledger::CategoryNode>&)> walk = [&](const auto& nodes) {
        for (const ledger::CategoryNode& n : nodes) {
            if (n.id == appliances || n.parentId != 0)
                outline << QStringLiteral("%1:%2").arg(n.level).arg(n.text);
            walk(n.children);
        }
    };
    walk(LoadGoodTypeTree(1));
    EXPECT_EQ(outline, (QStringList{"1:电器类", "2:新增分类", "3:新增分类", "4:变频空调"}));
    // The goods window's filter shows the new categories.
    EXPECT_EQ(window->categoryBox()->tree()->topLevelItem(4)->child(0)->text(0), "新增分类");
}

// A rename whose save fails: the categories stay as stored and the typed name waits in the edit
// for another 保存 (stored then) or for 取消 (the stored name back on the node).
TEST_F(GoodsWindowsTest, ARenameThatCannotBeSavedWaitsAsTypedAndIsNotKeptAsStored) {
    QStringList seen;
    whenModal<TFm_GoodType>([&](TFm_GoodType* dialog) {
        QTreeWidget* tree = dialog->tree();
        // The fourth node is 电器类. Each name is typed, its save is made to fail, and saves are then
        // allowed again.
        tree->setCurrentItem(tree->topLevelItem(3));
        Dataset& types = dialog->book().types();
        for (const QString& name : {QStringLiteral("家电"), QStringLiteral("大家电")}) {
            typeInto(dialog, "Edt_GoodTypeName", name);
            pelmora::test::failSavesOf(kGoodTypeTable);
            child(dialog, "Btn_Save")->click();
            pelmora::test::allowSaves();
            // After the failed save the dataset holds no pending change but stays in Edit, and the
            // edit keeps the typed name, so another 保存 can store it.
            EXPECT_FALSE(types.hasChanges()) << "nothing unsaved is kept as if stored";
            EXPECT_EQ(types.state(), Dataset::State::Edit);
            EXPECT_EQ(child<QLineEdit>(dialog, "Edt_GoodTypeName")->text(), name);
            seen << tree->currentItem()->text(0) + u'|' +
                        child<QLabel>(dialog, "Lbl_Status")->text();
            // 家电 is cancelled, which puts 电器类 back in both the node and the edit. 大家电 is saved
            // again and stored. The status label shows no saved text after either failure: first
            // it is empty, and later it still shows the cancel's 已取消....
            if (name == QStringLiteral("家电")) {
                child(dialog, "Btn_Cancel")->click();
                seen << tree->currentItem()->text(0) + u'|' +
                            child<QLineEdit>(dialog, "Edt_GoodTypeName")->text();
            } else {
                child(dialog, "Btn_Save")->click();
                seen << child<QLabel>(dialog, "Lbl_Status")->text();
            }
        }
        child(dialog, "TB_Exit")->click();
    });
    child<shell::ActionLink>(main, "NL_GoodType")->click();
    EXPECT_EQ(seen, (QStringList{"家电|", "电器类|电器类", "大家电|已取消...", "已保存..."}));
    // One error for each failed save.
    ASSERT_EQ(seams.prompter.asked.size(), 2u);
    for (const auto& told : seams.prompter.asked)
        EXPECT_EQ(told.kind, platform::MessageKind::Error);
    EXPECT_NE(typeId(QStringLiteral("大家电")), 0);
    EXPECT_EQ(typeId(QStringLiteral("电器类")), 0);
}

TEST_F(GoodsWindowsTest, TheCategoryTreeStartsAgainFromNothingAndItsMenuGoesDeeper) {
    // The user has deleted every category.
    Dataset types;
    ASSERT_TRUE(ui::LoadTable(types, kGoodTypeTable, QStringLiteral("UserNum=1")));
    while (!types.isEmpty()) types.del();
    ASSERT_TRUE(ui::SaveTable(types, kGoodTypeTable));
    QStringList seen;
    whenModal<TFm_GoodType>([&](TFm_GoodType* dialog) {
        QTreeWidget* tree = dialog->tree();
        EXPECT_EQ(tree->topLevelItemCount(), 0);
        // With an empty tree, only adding at the top level is possible.
        EXPECT_TRUE(child(dialog, "TB_Add")->isEnabled());
        EXPECT_FALSE(child(dialog, "TB_AddChild")->isEnabled());
        child(dialog, "TB_Add")->click();
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        for (int level = 2; level <= 4; ++level) child(dialog, "TB_AddChild")->click();
        EXPECT_FALSE(child(dialog, "TB_AddChild")->isEnabled());

        auto* menu = child<QMenu>(dialog, "PopupMenu1");
        auto rightClick = [tree](const QPoint& at) {
            QContextMenuEvent event(QContextMenuEvent::Mouse, at,
                                    tree->viewport()->mapToGlobal(at));
            QApplication::sendEvent(tree->viewport(), &event);
        };
        auto enabled = [menu] {
            QString states;
            for (QAction* a : menu->actions()) states += a->isEnabled() ? u'1' : u'0';
            return states;
        };
        // On the fourth level the menu still adds below it, and a node with children cannot go.
        rightClick(tree->visualItemRect(tree->currentItem()).center());
        seen << enabled();
        child<QAction>(menu, "N_AddChild")->trigger();
        EXPECT_EQ(tree->currentItem()->data(0, ledger::kCategoryLevelRole).toInt(), 5);
        rightClick(tree->visualItemRect(tree->topLevelItem(0)).center());
        seen << enabled();
        EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
        // A point near the viewport's bottom-left corner lies outside every node.
        rightClick(QPoint(5, tree->viewport()->height() - 5));  // beside the nodes
        seen << enabled();
        menu->hide();

        typeInto(dialog, "Edt_GoodTypeName", QStringLiteral("不要了"));
        // Cancel restores the stored name 新增分类 and sets the status to 已取消....
        child(dialog, "Btn_Cancel")->click();
        seen << tree->currentItem()->text(0) << child<QLabel>(dialog, "Lbl_Status")->text();
        child(dialog, "TB_Exit")->click();
    });
    main->findChild<QAction*>(QStringLiteral("N_GoodType"))->trigger();
    EXPECT_EQ(seen, (QStringList{"111", "110", "000", "新增分类", "已取消..."}));
    int depth = 0;
    // Following the first child down from the top counts the levels. A count of 5 shows that the
    // level added through the menu was stored.
    for (auto nodes = LoadGoodTypeTree(1); !nodes.empty();
         nodes = std::move(nodes.front().children))
        ++depth;
    EXPECT_EQ(depth, 5);
}

TEST_F(GoodsWindowsTest, AnImportAppendsEveryRowOrNoneAndTheOtherButtonsOpenTheirWindows) {
    TFm_GoodsManage* window = openGoods();
    ASSERT_NE(window, nullptr);
    // bad.csv fails on row 3, counting the heads as row 1, where 一台 is not a number. None of it is
    // stored, not even the valid 冰箱 row before it. good.csv has an empty line between its rows,
    // and both rows are appended.
    const QString bad = programDir.filePath(QStringLiteral("bad.csv"));
    sheets::testing::writeBytes(bad, "物品名称,剩余数量,成本\n冰箱,1,3999\n电视,一台,2999\n");
    const QString good = programDir.filePath(QStringLiteral("good.csv"));
    sheets::testing::writeBytes(good, "物品名称,剩余数量,成本\n冰箱,1,3999\n\n电视,1,2999\n");
    QString mapHead;
    for (const QString& path : {bad, good}) {
        seams.files.paths = {path};
        whenModal<TFm_ImportGoodsFromExcel>([&](TFm_ImportGoodsFromExcel* dialog) {
            EXPECT_EQ(dialog->windowTitle(), "导入物品");
            // Column 2 of the mapping grid's header names the program's goods fields.
            mapHead = child<QAbstractItemView>(dialog, "Grid_Map")
                          ->model()
                          ->headerData(2, Qt::Horizontal)
                          .toString();
            child(dialog, "Btn_Import")->click();
        });
        child(window, "TB_Import")->click();
    }
    EXPECT_EQ(mapHead, "本系统物品字段(可重新选择)");
    EXPECT_EQ(seams.prompter.texts(),
              QStringList{"导入出错：第3行，剩余数量：“一台”不是有效的数字。\n没有导入任何数据。"});
    EXPECT_EQ(stored({"GoodsName", "SortNum"}), (QStringList{"冰箱|2", "电视|3"}));
    EXPECT_EQ(listed(window), (QStringList{"冰箱", "电视"}));

    QStringList fields;
    // The export wizard is only inspected and then cancelled. Its field table pairs the ten grid
    // columns' field names with their captions.
    whenModal<spreadsheets::TFm_ExportToExcel>([&fields](spreadsheets::TFm_ExportToExcel* wizard) {
        for (const spreadsheets::InnerField& f : wizard->fieldTable())
            fields << f.InnerEnFieldName + u':' + f.InnerFieldName;
        EXPECT_EQ(wizard->proposedFileName(), "物品信息.xlsx");
        child(wizard, "Btn_Cancel")->click();
    });
    child(window, "TB_Export")->click();
    EXPECT_EQ(fields,
              (QStringList{"RecId:序号", "GoodsType:物品种类", "GoodsName:物品名称",
                           "BuyDate:购买时间", "Description:简要说明", "OriginalAmount:初始数量",
                           "UseAmount:使用数量", "Amount:剩余数量", "Cost:成本", "Price:估值"}));

    QString title;
    // The preview's report title holds the current user's name in brackets before 物品列表.
    whenModal<reports::TrbPrintPreview>([&title](reports::TrbPrintPreview* preview) {
        title = preview->report().title;
        preview->close();
    });
    child(window, "TB_Print")->click();
    EXPECT_EQ(title, "(" + appState().CurrentUserName + ")物品列表");
}

}  // namespace
}  // namespace pelmora::goods
