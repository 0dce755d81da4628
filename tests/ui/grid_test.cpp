// The data grid apart from its menu: the current row in both directions, sorting, grouping with
// group summaries, selections, drag and drop of columns, the frozen band, hooks, layouts and
// skin colours.

#include <QAbstractItemModelTester>
#include <QListWidget>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include "grid_test_support.h"
#include "platform/ini_file.h"
#include "storage/app_state.h"
#include "ui/grid/column_chooser.h"
#include "ui/grid/grid_colors.h"
#include "ui/grid/grid_drag.h"
#include "ui/grid/grid_summary.h"

namespace pelmora::ui::test {
namespace {

using Grid = GridFixture;

// Joins the display text of column c for rows 0 to rowCount()-1, as the dataset model returns it,
// so two row orders can be compared as one string.
QString columnTexts(TdxDBGrid* grid, GridColumn* c) {
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r) out << grid->datasetModel()->displayText(r, c->index());
    return out.join(' ');
}

// Collects the group text of each top-level group row in model order; nested levels are not
// visited.
QStringList groupTexts(TdxDBGrid* grid) {
    QStringList out;
    GridModel* m = grid->model();
    for (int g = 0; g < m->rowCount(); ++g) out << m->groupText(m->index(g, 0));
    return out;
}

// The dataset cursor is 1-based and the grid row 0-based, so clicking row 3 puts the cursor on
// record 4. The currentRowChanged signal carries the new grid row.
TEST_F(Grid, ClickingARowMovesTheCursorAndMovingTheCursorSelectsTheRow) {
    QSignalSpy moved(grid.get(), &TdxDBGrid::currentRowChanged);
    leftClickRow(3);
    EXPECT_EQ(ds.recNo(), 4);
    EXPECT_EQ(grid->currentRow(), 3);
    EXPECT_EQ(moved.takeLast().at(0).toInt(), 3);

    ds.setRecNo(2);
    EXPECT_EQ(grid->currentRow(), 1);
    // Moving the dataset cursor also replaces the selection with that single row.
    EXPECT_EQ(grid->selectedRows(), std::vector<int>{1});
    ds.last();
    EXPECT_EQ(grid->currentRow(), 5);
    EXPECT_EQ(moved.takeLast().at(0).toInt(), 5);
}

TEST_F(Grid, TheCursorOpensTheGroupOfItsRow) {
    ASSERT_TRUE(grid->groupBy(col("Source")));
    GridModel* m = grid->model();
    ds.setRecNo(2);  // 晚饭, the second 餐饮 entry
    QCoreApplication::processEvents();  // the grid catches up with the cursor
    const QModelIndex current = grid->view()->currentIndex();
    // viewRowOf maps a model index inside a group to its flat row number: record 2 becomes row 1,
    // and its group has been expanded.
    EXPECT_EQ(m->viewRowOf(current), 1);
    EXPECT_TRUE(grid->view()->isExpanded(current.parent()));
    EXPECT_EQ(grid->datasetModel()->displayText(1, col("Remark")->index()), "晚饭");

    // groupRange(...).first is the flat row of the group's first entry. Clicking it moves the
    // dataset to a 餐饮 record and keeps recNo - 1 equal to currentRow.
    leftClickRow(m->groupRange(current.parent()).first);  // the first entry of the group
    EXPECT_EQ(ds.field("Source").asString(), "餐饮");
    EXPECT_EQ(ds.recNo() - 1, grid->currentRow());
}

TEST_F(Grid, HeaderClicksSortAndClearingBringsBackTheDatasetsOrder) {
    ASSERT_TRUE(ds.setIndexFieldNames("Source"));
    QHeaderView* h = grid->header();
    // Ten pixels into the PayOut section at mid height. The first click sorts ascending, the
    // second descending.
    const QPoint payout(h->sectionViewportPosition(col("PayOut")->index()) + 10, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, payout);
    EXPECT_EQ(col("PayOut")->sortOrder(), SortOrder::Ascending);
    EXPECT_EQ(h->sortIndicatorSection(), col("PayOut")->index());
    EXPECT_EQ(columnTexts(grid.get(), col("PayOut")), "0.00 4.00 12.00 35.50 120.00 299.90");
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, payout);
    EXPECT_EQ(col("PayOut")->sortOrder(), SortOrder::Descending);
    EXPECT_EQ(h->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(columnTexts(grid.get(), col("PayOut")), "299.90 120.00 35.50 12.00 4.00 0.00");

    // Clearing the grid's sort restores the dataset's own Source index order and removes the
    // header's sort indicator (section -1).
    grid->clearSorting();
    EXPECT_EQ(ds.indexFieldNames(), "Source");
    EXPECT_EQ(columnTexts(grid.get(), col("Source")), "餐饮 餐饮 餐饮 工资 购物 交通");
    EXPECT_EQ(h->sortIndicatorSection(), -1);
}

TEST_F(Grid, EqualSortKeysKeepTheDatasetsOwnOrder) {
    // The dataset is indexed by RecordDate, so rows with equal Source values must stay in date
    // order after the grid's descending sort: the sort is stable.
    ASSERT_TRUE(ds.setIndexFieldNames("RecordDate"));
    ASSERT_TRUE(grid->sortBy(col("Source"), SortOrder::Descending));
    EXPECT_EQ(columnTexts(grid.get(), col("Remark")), "地铁 010010 三月工资 午饭 晚饭 早饭");
}

TEST_F(Grid, AnOrderSetByTheWindowWinsOverTheGridsSortButNotOverItsGroups) {
    grid->sortBy(col("PayOut"), SortOrder::Ascending);
    // Setting an index on the dataset drops the grid's sort completely: no sort columns, the
    // column order back to None, and no indicator.
    ASSERT_TRUE(ds.setIndexFieldNames("Remark"));
    EXPECT_TRUE(grid->sortColumns().empty());
    EXPECT_EQ(col("PayOut")->sortOrder(), SortOrder::None);
    EXPECT_EQ(grid->header()->sortIndicatorSection(), -1);

    grid->groupBy(col("FamilyMemberName"));
    // A later index change does not undo grouping. The three member groups remain, and within each
    // group the rows follow RecordDate.
    ASSERT_TRUE(ds.setIndexFieldNames("RecordDate"));
    EXPECT_EQ(grid->model()->rowCount(), 3);  // 张三, 李四, 王五 stay one group each
    EXPECT_EQ(columnTexts(grid.get(), col("FamilyMemberName")), "李四 李四 王五 张三 张三 张三");
    EXPECT_EQ(columnTexts(grid.get(), col("Remark")), "地铁 晚饭 早饭 三月工资 午饭 010010");
}

TEST_F(Grid, CalculatedColumnsCannotBeSortedOrGrouped) {
    engine::Dataset calc;
    calc.setFieldDefs({{"A", engine::FieldType::Integer, 0}});
    calc.addCalculatedField("Twice", engine::FieldType::Integer);
    // Twice is computed in OnCalcFields as twice A. The rows are appended as 3, 1, 2, so the first
    // row shows 6.
    calc.setOnCalcFields([](engine::Dataset& d) { d.field("Twice").setAsInteger(d.field("A").asInteger() * 2); });
    calc.createDataSet();
    for (int i : {3, 1, 2}) {
        calc.append();
        calc.field("A").setAsInteger(i);
        calc.post();
    }
    DataSource src;
    src.setDataSet(&calc);
    TdxDBGrid g;
    g.setDataSource(&src);
    GridColumn* twice = g.addColumn("Twice");
    g.addColumn("A");
    EXPECT_EQ(g.datasetModel()->displayText(0, twice->index()), "6");
    // A calculated column refuses sorting (sortBy returns false) and grouping, while the stored
    // column A can still be grouped.
    EXPECT_FALSE(g.sortBy(twice, SortOrder::Ascending));
    EXPECT_FALSE(g.canGroupBy(twice));
    EXPECT_TRUE(g.canGroupBy(g.columnByField("A")));
}

TEST_F(Grid, SeveralRowsAreSelectedInTheOrderOfTheClicks) {
    leftClickRow(1);
    leftClickRow(4, Qt::ControlModifier);
    leftClickRow(2, Qt::ControlModifier);
    // selectedRows keeps the order of the clicks, 1, 4, 2, not ascending order.
    EXPECT_EQ(grid->selectedRows(), (std::vector<int>{1, 4, 2}));
    EXPECT_EQ(grid->selectedCount(), 3);
    grid->setMultiSelect(false);
    leftClickRow(0);
    // With multi-select off, a Ctrl click replaces the selection instead of adding to it.
    leftClickRow(3, Qt::ControlModifier);
    EXPECT_EQ(grid->selectedRows(), std::vector<int>{3});
}

TEST_F(Grid, GroupRowsShowTheirValueAndSummaries) {
    // The Count summary is formatted as "0条" and the PayOut Sum as a positive;negative format with
    // a leading caption. The group text takes the form "caption : value  (summaries)". For 餐饮, 12
    // + 35.5 + 120 = 167.50.
    grid->setGroupSummaries({{col("RecordID"), {SummaryKind::Count, {}, "0条", {}}},
                             {col("PayOut"), {SummaryKind::Sum, {}, "   支出合计：￥,0.00;-￥,0.00", {}}}});
    ASSERT_TRUE(grid->groupBy(col("Source")));
    EXPECT_EQ(groupTexts(grid.get()), QStringList({"收支分类 : 餐饮  (3条    支出合计：￥167.50)",
                                                   "收支分类 : 工资  (1条    支出合计：￥0.00)",
                                                   "收支分类 : 购物  (1条    支出合计：￥299.90)",
                                                   "收支分类 : 交通  (1条    支出合计：￥4.00)"}));
    // A second level splits the groups by member.
    ASSERT_TRUE(grid->groupBy(col("FamilyMemberName")));
    GridModel* m = grid->model();
    const QModelIndex food = m->index(0, 0);
    // The first group is 餐饮; its three entries belong to three different members, so the second
    // level splits it into three subgroups.
    ASSERT_EQ(m->rowCount(food), 3);
    EXPECT_EQ(m->groupText(m->index(0, 0, food)), "收支人员 : 李四  (1条    支出合计：￥120.00)");
    EXPECT_EQ(m->rowCount(m->index(0, 0, food)), 1);
    // Reversing the first level.
    grid->sortBy(col("Source"), SortOrder::Descending);
    EXPECT_TRUE(m->groupText(m->index(0, 0)).startsWith("收支分类 : 交通"));
}

TEST_F(Grid, GroupsFollowEditsInsertsAndDeletesAndStayOpen) {
    ASSERT_TRUE(grid->groupBy(col("Source")));
    GridModel* m = grid->model();
    // In Fatal mode the tester aborts the test at the first item-model rule broken by any change
    // below.
    QAbstractItemModelTester tester(m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    grid->view()->expand(m->index(0, 0));  // 餐饮

    add({"2024-03-21", "医疗", "药", 0, 50, "李四"});
    EXPECT_EQ(m->rowCount(), 5);
    // Adding a fifth group keeps 餐饮 expanded and leaves the other groups collapsed.
    EXPECT_TRUE(grid->view()->isExpanded(m->index(0, 0)));
    EXPECT_FALSE(grid->view()->isExpanded(m->index(2, 0)));

    ASSERT_TRUE(ds.locate("Remark", QString("午饭")));
    ds.edit();
    ds.field("Source").setAsString("交通");
    ds.post();
    // Moving 午饭 from 餐饮 to 交通 changes their counts from 3 and 1 to 2 and 2.
    EXPECT_EQ(m->rowCount(m->index(0, 0)), 2);  // 餐饮
    EXPECT_EQ(m->rowCount(m->index(3, 0)), 2);  // 交通

    ASSERT_TRUE(ds.locate("Remark", QString("010010")));
    ds.del();
    // 010010 was the only entry of 购物, so deleting it removes that group: five groups become four.
    EXPECT_EQ(m->rowCount(), 4);
    EXPECT_EQ(groupTexts(grid.get()).join('|'), "收支分类 : 餐饮|收支分类 : 工资|收支分类 : 交通|收支分类 : 医疗");

    ds.first();
    ds.edit();
    ds.field("Remark").setAsString("改");  // a value that leaves the groups alone
    ds.post();
    EXPECT_EQ(m->rowCount(), 4);
    grid->clearGrouping();
    EXPECT_EQ(m->rowCount(), 6);
}

TEST_F(Grid, TheItemModelStaysConsistentThroughEveryKindOfChange) {
    // Every change from here to ds.close() runs under the Fatal tester, covering inserts, edits,
    // deletes, sorting, two grouping levels, a filter, ungrouping and closing the dataset.
    QAbstractItemModelTester tester(grid->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    add({"2024-03-22", "交通", "打车", 0, 30, "王五"});
    ds.setRecNo(2);
    ds.edit();
    ds.field("PayOut").setAsFloat(36);
    ds.post();
    // The dataset reports a removal once the row is gone, so the last row is the one that keeps
    // the tester's look at the next row meaningful.
    ds.last();
    ds.del();
    grid->sortBy(col("Income"), SortOrder::Descending);
    grid->groupBy(col("FamilyMemberName"));
    grid->groupBy(col("Source"));
    add({"2024-03-23", "书籍", "小说", 0, 40, "赵六"});
    ASSERT_TRUE(ds.setFilter(QString("PayOut > 10")));
    ASSERT_TRUE(ds.setFiltered(true));
    grid->ungroup(col("FamilyMemberName"));
    grid->clearGrouping();
    ds.close();
    EXPECT_EQ(grid->model()->rowCount(), 0);
}

TEST_F(Grid, FooterSumsFollowTheRowsAndMayNameAnotherField) {
    col("Source")->setFooterText("合计：");
    col("PayOut")->setFooterSum("0.00");
    // The FamilyMemberName footer sums another field, Income, with its own prefix. The Max footer
    // on RecordDate gives the latest date.
    col("FamilyMemberName")->setFooter({SummaryKind::Sum, "Income", "差额：,0.00", {}});
    col("RecordDate")->setFooter({SummaryKind::Max, {}, {}, {}});
    EXPECT_EQ(grid->footerText(col("Source")), "合计：");
    // 0 + 4 + 12 + 35.5 + 120 + 299.9 = 471.40. footerValue returns the same sum as a raw number.
    EXPECT_EQ(grid->footerText(col("PayOut")), "471.40");
    EXPECT_EQ(grid->footerText(col("FamilyMemberName")), "差额：8,000.00");
    EXPECT_EQ(grid->footerText(col("RecordDate")), "2024-03-12");
    EXPECT_EQ(grid->footerValue(col("PayOut")), std::optional<double>(471.4));
    add({"2024-03-22", "交通", "打车", 0, 28.6, "王五"});
    EXPECT_EQ(grid->footerText(col("PayOut")), "500.00");
    // Adding 28.6 gives 500.00. Filtering to PayOut > 100 keeps only 120 and 299.9, which sum to
    // 419.90.
    ASSERT_TRUE(ds.setFilter(QString("PayOut > 100")));
    ASSERT_TRUE(ds.setFiltered(true));
    EXPECT_EQ(grid->footerText(col("PayOut")), "419.90");  // only the rows in view
}

// Several summaries read in one walk come out as each alone, for every kind: a stored number, a
// Boolean, a text and a calculated field, null cells passed over, a field out of range and no
// summary at all giving none, an empty range giving a sum and a count of 0 and nothing else.
TEST(GridSummaries, EveryKindReadInOneWalkComesOutAsAlone) {
    using engine::FieldType;
    engine::Dataset ds;
    ds.setFieldDefs({{"A", FieldType::Integer, 0},
                     {"Flag", FieldType::Boolean, 0},
                     {"S", FieldType::String, 10}});
    ds.addCalculatedField("Twice", FieldType::Integer);
    ds.setOnCalcFields(
        [](engine::Dataset& d) { d.field("Twice").setAsInteger(d.field("A").asInteger() * 2); });
    ds.createDataSet();
    // A is null in row 1 and Flag is null in row 2; S holds "7" in every row.
    const std::vector<std::optional<int>> as{3, std::nullopt, 1, 2};
    const std::vector<std::optional<bool>> flags{true, false, std::nullopt, true};
    for (size_t i = 0; i < as.size(); ++i) {
        ds.append();
        if (as[i]) ds.field("A").setAsInteger(*as[i]);
        if (flags[i]) ds.field("Flag").setAsBoolean(*flags[i]);
        ds.field("S").setAsString(QStringLiteral("7"));
        ds.post();
    }
    const int a = ds.fieldIndex("A"), flag = ds.fieldIndex("Flag"), s = ds.fieldIndex("S"),
              twice = ds.fieldIndex("Twice");
    // Each item pairs a summary kind with a field index: -1 for Count, and 99 for a field that
    // does not exist.
    const std::vector<std::pair<SummaryKind, int>> items{
        {SummaryKind::Sum, a},    {SummaryKind::Count, -1},  {SummaryKind::Min, twice},
        {SummaryKind::Max, a},    {SummaryKind::Average, a}, {SummaryKind::Average, s},
        {SummaryKind::Sum, s},    {SummaryKind::None, a},    {SummaryKind::Sum, 99},
        {SummaryKind::Max, flag}, {SummaryKind::Min, flag},  {SummaryKind::Average, flag},
        {SummaryKind::Sum, twice}};
    using V = std::optional<double>;
    const V none;
    struct Case {
        int first, count;
        std::vector<V> want;
    };
    // In the full range, Sum A = 3 + 1 + 2 = 6 with the null skipped, Average A = 6 / 3 = 2, and
    // Average Flag = 2 true out of 3 non-null = 2/3. Twice runs 6, 0, 2, 4, giving Min 0 and Sum
    // 12. The range starting at 3 with count 10 is clipped to row 3 alone.
    for (const Case& k :
         {Case{0, 4, {6, 4, 0, 3, 2, none, 0, none, none, 1, 0, 2.0 / 3, 12}},
          Case{1, 2, {1, 2, 0, 1, 1, none, 0, none, none, 0, 0, 0, 2}},
          Case{3, 10, {2, 1, 4, 2, 2, none, 0, none, none, 1, 1, 1, 4}},
          Case{4, 0, {0, 0, none, none, none, none, 0, none, none, none, none, none, 0}}}) {
        const std::vector<V> together = computeSummaries(ds, items, k.first, k.count);
        ASSERT_EQ(together.size(), items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(together[i], k.want[i]) << k.first << " " << i;
            // Each item computed alone through computeSummary must give the same value as in the
            // combined walk.
            EXPECT_EQ(computeSummary(ds, items[i].first, items[i].second, k.first, k.count),
                      k.want[i])
                << k.first << " " << i;
        }
    }
}

TEST_F(Grid, DroppedColumnsMoveBetweenHeaderPanelAndChooser) {
    // Builds the column's MIME data tagged with its drag origin and sends a DragEnter and then a
    // Drop straight to the target, without a real drag loop. The MIME object lives until both
    // events have been handled.
    auto drop = [&](QWidget* target, GridColumn* c, DragOrigin origin, QPoint at) {
        std::unique_ptr<QMimeData> mime(columnMimeData(c, origin));
        QDragEnterEvent enter(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(at), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
    };
    QHeaderView* h = grid->header();
    grid->setGroupPanelVisible(true);

    drop(grid->groupPanel(), col("Source"), DragOrigin::Header, QPoint(20, 10));
    EXPECT_EQ(grid->groupColumns(), std::vector<GridColumn*>{col("Source")});
    // At x = 2 the drop lands left of the existing Source button, so FamilyMemberName becomes the
    // first group level.
    drop(grid->groupPanel(), col("FamilyMemberName"), DragOrigin::Header, QPoint(2, 10));  // before 收支分类
    EXPECT_EQ(grid->groupColumns(), (std::vector<GridColumn*>{col("FamilyMemberName"), col("Source")}));

    // Back from the panel to the header, in front of 说明.
    const QPoint beforeRemark(h->sectionViewportPosition(col("Remark")->index()) + 2, h->height() / 2);
    // A drop with the GroupPanel origin ungroups Source and reinserts it in the header before
    // Remark.
    drop(h->viewport(), col("Source"), DragOrigin::GroupPanel, beforeRemark);
    EXPECT_EQ(grid->groupColumns(), std::vector<GridColumn*>{col("FamilyMemberName")});
    auto headerNames = [&] {
        QStringList out;
        for (GridColumn* c : grid->headerColumns()) out << c->caption();
        return out.join(' ');
    };
    // FamilyMemberName is absent from the header because it is still grouped; Source now sits at
    // visual index 2.
    EXPECT_EQ(headerNames(), "记录号 发生日期 收支分类 说明 收入 支出");
    EXPECT_EQ(h->visualIndex(col("Source")->index()), 2);

    // Into the chooser and out of it again, behind the last column.
    grid->setColumnChooserVisible(true);
    auto* chooser = qobject_cast<ColumnChooser*>(grid->columnChooser());
    drop(chooser, col("Income"), DragOrigin::Header, QPoint(10, 10));
    EXPECT_FALSE(col("Income")->isVisible());
    EXPECT_EQ(chooser->list()->count(), 1);
    // Two pixels from the end of the header, so Income is placed after PayOut and leaves the
    // chooser.
    drop(h->viewport(), col("Income"), DragOrigin::Chooser, QPoint(h->length() - 2, h->height() / 2));
    EXPECT_TRUE(col("Income")->isVisible());
    EXPECT_EQ(headerNames(), "记录号 发生日期 收支分类 说明 支出 收入");
    EXPECT_EQ(chooser->list()->count(), 0);

    // A column of another grid is refused.
    TdxDBGrid other;
    GridColumn* foreign = other.addColumn("Source");
    // A column owned by another grid is refused; the group columns stay as they were.
    drop(grid->groupPanel(), foreign, DragOrigin::Header, QPoint(2, 10));
    EXPECT_EQ(grid->groupColumns(), std::vector<GridColumn*>{col("FamilyMemberName")});
}

TEST_F(Grid, TheFrozenBandSharesSelectionScrollAndOpenGroups) {
    // The sixty extra rows give the vertical scroll bar enough range to reach the value 20.
    for (int i = 0; i < 60; ++i) add({"2024-04-01", "餐饮", "加餐", 0, 1, "张三"});
    grid->setColumnFrozen(col("Remark"), true);
    QTreeView* frozen = grid->frozenView();
    ASSERT_NE(frozen, nullptr);
    // Both views use one selection model, so moving the cursor to record 3 selects row 2 in the
    // frozen view as well.
    EXPECT_EQ(frozen->selectionModel(), grid->view()->selectionModel());
    EXPECT_GE(frozen->width(), col("Remark")->width());
    grid->view()->verticalScrollBar()->setValue(20);
    EXPECT_EQ(frozen->verticalScrollBar()->value(), 20);
    ds.setRecNo(3);
    QCoreApplication::processEvents();
    EXPECT_TRUE(frozen->selectionModel()->isRowSelected(2, {}));

    grid->groupBy(col("Source"));
    grid->view()->expand(grid->model()->index(3, 0));
    // Expanding a group in the main view expands it in the frozen view too.
    EXPECT_TRUE(frozen->isExpanded(grid->model()->index(3, 0)));
    grid->setFrozenBand(false);
    EXPECT_FALSE(col("Remark")->isFrozen());
}

TEST_F(Grid, HooksColourRowsCheckColumnsTickAndDoubleClicksReport) {
    // The hook receives the view row and column plus a CellStyle to fill. Only rows whose PayOut
    // exceeds 100 get cyan; other cells have no BackgroundRole value at all.
    grid->setCellStyleHook([this](int row, int, CellStyle& s) {
        if (ds.valueAt(row, ds.fieldIndex("PayOut")).floatValue() > 100) s.background = Qt::cyan;
    });
    GridModel* m = grid->model();
    EXPECT_EQ(m->indexOfViewRow(3, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::cyan));
    EXPECT_FALSE(m->indexOfViewRow(2, 2).data(Qt::BackgroundRole).isValid());

    // A cell of this column is checked when its value equals "2": row 1 is checked and row 0 is
    // not.
    col("RecordID")->setCheckedValue("2");
    EXPECT_EQ(m->indexOfViewRow(1, col("RecordID")->index()).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(m->indexOfViewRow(0, col("RecordID")->index()).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);

    QSignalSpy dbl(grid.get(), &TdxDBGrid::rowDoubleClicked);
    const QRect r = grid->view()->visualRect(m->indexOfViewRow(4, col("Remark")->index()));
    // A single click comes before the double click, and rowDoubleClicked must still fire exactly
    // once, carrying row 4.
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, r.center());
    ASSERT_EQ(dbl.size(), 1);
    EXPECT_EQ(dbl.at(0).at(0).toInt(), 4);
}

TEST_F(Grid, EditableColumnsWriteThroughTheDataset) {
    grid->setEditable(true);
    col("Source")->setReadOnly(true);
    GridModel* m = grid->model();
    // A read-only column lacks the editable flag even though the grid itself is editable.
    EXPECT_FALSE(m->flags(m->indexOfViewRow(1, col("Source")->index())) & Qt::ItemIsEditable);
    const QModelIndex cell = m->indexOfViewRow(1, col("Remark")->index());
    ASSERT_TRUE(m->flags(cell) & Qt::ItemIsEditable);
    // setData writes to the current record; the test posts the record before reading the field
    // back from the dataset.
    EXPECT_TRUE(m->setData(cell, "改过"));
    ds.post();
    EXPECT_EQ(ds.field("Remark").asString(), "改过");
}

TEST_F(Grid, ADestroyedDatasetLeavesAnEmptyGrid) {
    auto temp = std::make_unique<engine::Dataset>();
    temp->setFieldDefs({{"Source", engine::FieldType::String, 20}});
    temp->createDataSet();
    temp->append();
    temp->field("Source").setAsString("x");
    temp->post();
    DataSource src;
    src.setDataSet(temp.get());
    grid->setDataSource(&src);
    EXPECT_EQ(grid->rowCount(), 1);
    // Destroying the dataset while the grid still points at it leaves zero rows and an empty
    // footer.
    temp.reset();
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_EQ(grid->footerText(col("Source")), "");
}

TEST_F(Grid, LayoutsAreSavedToTheIniFileAndRestored) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("QuorvexCfg.Ini");
    col("Remark")->setWidth(150);
    col("Source")->setAlignment(Qt::AlignHCenter);
    col("Income")->setVisible(false);
    grid->moveColumn(col("PayOut"), 1);
    grid->sortBy(col("RecordDate"), SortOrder::Descending);
    grid->setGroupPanelVisible(true);
    grid->groupBy(col("FamilyMemberName"));
    // Each column is stored as one key, named after its field, in the section given here.
    ASSERT_TRUE(grid->saveLayout(ini, "dxDBGrid1"));
    EXPECT_EQ(platform::ReadIniString(ini, "dxDBGrid1", "Remark"), "1,150,4,0,-1,-1,L");
    EXPECT_EQ(platform::ReadIniString(ini, "dxDBGrid1", "FamilyMemberName"), "1,80,6,1,-1,0,L");
    grid.reset();  // gives the dataset its order back

    TdxDBGrid fresh;
    fresh.setDataSource(&source);
    for (const char* f : {"RecordID", "RecordDate", "Source", "Remark", "Income", "PayOut", "FamilyMemberName"})
        fresh.addColumn(f);
    // A missing section or a missing file makes loadLayout return false.
    EXPECT_FALSE(fresh.loadLayout(ini, "OtherGrid"));
    EXPECT_FALSE(fresh.loadLayout(dir.filePath("none.ini"), "dxDBGrid1"));
    ASSERT_TRUE(fresh.loadLayout(ini, "dxDBGrid1"));
    QStringList shown;
    for (GridColumn* c : fresh.headerColumns()) shown << c->fieldName();
    // Income is hidden and FamilyMemberName is grouped, so neither appears; PayOut keeps its moved
    // place second.
    EXPECT_EQ(shown.join(' '), "RecordID PayOut RecordDate Source Remark");
    EXPECT_EQ(fresh.columnByField("Remark")->width(), 150);
    // The restored width reaches the header section as well, not only the column object.
    EXPECT_EQ(fresh.header()->sectionSize(fresh.columnByField("Remark")->index()), 150);
    EXPECT_EQ(fresh.columnByField("Source")->alignment(), Qt::AlignHCenter);
    EXPECT_FALSE(fresh.columnByField("Income")->isVisible());
    EXPECT_EQ(fresh.groupColumns(), std::vector<GridColumn*>{fresh.columnByField("FamilyMemberName")});
    EXPECT_EQ(fresh.columnByField("RecordDate")->sortOrder(), SortOrder::Descending);
    EXPECT_TRUE(fresh.isGroupPanelVisible());
    // Three member groups, with rows ordered by RecordDate descending within each group.
    EXPECT_EQ(fresh.model()->rowCount(), 3);
    EXPECT_EQ(columnTexts(&fresh, fresh.columnByField("Remark")), "晚饭 地铁 早饭 010010 午饭 三月工资");
}

TEST_F(Grid, LayoutsOfTheSettingsFolderAreKeptUnderTheGridsName) {
    QTemporaryDir dir;
    const QString saved = appState().SysCfgPath;
    // appState is shared by all tests, so the original path is saved and restored at the end. The
    // trailing slash is part of the folder value.
    appState().SysCfgPath = dir.path() + "/";
    col("Remark")->setWidth(133);
    ASSERT_TRUE(grid->saveSysCfgLayout("GoodsManageCfg.Ini"));
    // The file lands in the settings folder, under a section named after the grid, dxDBGrid1.
    EXPECT_EQ(platform::ReadIniString(dir.filePath("GoodsManageCfg.Ini"), "dxDBGrid1", "Remark"), "1,133,3,0,-1,-1,L");
    col("Remark")->setWidth(50);
    ASSERT_TRUE(grid->loadSysCfgLayout("GoodsManageCfg.Ini"));
    EXPECT_EQ(col("Remark")->width(), 133);
    appState().SysCfgPath = saved;
}

TEST_F(Grid, TheLayoutLeavesColumnsTheWindowHidesForGoodHidden) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("AccountCfg.Ini");
    platform::WriteIniString(ini, "g", "RecordID", "1,60,0,0,-1,-1,L");
    col("RecordID")->setCustomizable(false);
    col("RecordID")->setVisible(false);
    // The stored entry for RecordID does not make it visible when the window has marked the column
    // non-customizable and hidden.
    ASSERT_TRUE(grid->loadLayout(ini, "g"));
    EXPECT_FALSE(col("RecordID")->isVisible());
}

// A skin index and the expected panel, node and header colours. A null means the skin sets
// nothing: the header keeps the colour the test set, and the panel colour stays invalid.
struct SkinCase {
    int skin;
    const char *panel, *node, *header;
};

class GridSkin : public GridFixture, public ::testing::WithParamInterface<SkinCase> {
protected:
    void TearDown() override {
        appState().CurrentSkinIndex = saved;
        GridFixture::TearDown();
    }
    // The shared skin index is captured when the fixture is built and restored in TearDown.
    int saved = appState().CurrentSkinIndex;
};

TEST_P(GridSkin, ApplyGridColorsTakesTheSkinsColours) {
    const SkinCase& c = GetParam();
    grid->setHeaderColor(QColor("#123456"));
    appState().CurrentSkinIndex = c.skin;
    ApplyGridColors(grid.get());
    const char* expectHeader = c.header ? c.header : "#123456";
    EXPECT_EQ(grid->headerColor(), QColor(expectHeader));
    EXPECT_EQ(grid->header()->palette().color(QPalette::Button), QColor(expectHeader));
    if (c.panel) {
        EXPECT_EQ(grid->groupPanelColor(), QColor(c.panel));
        EXPECT_EQ(grid->groupNodeColor(), QColor(c.node));
    } else {
        EXPECT_FALSE(grid->groupPanelColor().isValid());
    }
}

// Indexes 6 and -2 have no colours of their own.
INSTANTIATE_TEST_SUITE_P(Skins, GridSkin,
                         ::testing::Values(SkinCase{0, "#6B85DC", "#D5DEF2", "#D5DEF2"},
                                           SkinCase{4, "#6B85DC", "#D5DEF2", "#E3EEFD"},
                                           SkinCase{5, "#91BBFF", "#E8E8E8", "#E8E8E8"},
                                           SkinCase{6, nullptr, nullptr, nullptr},
                                           SkinCase{-2, nullptr, nullptr, nullptr}));

TEST(TreeListColors, HeaderGroupNodesAndBandTakeTheSkinsColours) {
    const int saved = appState().CurrentSkinIndex;
    // Skin 4 sets the header's button colour, a bandColor property, and the colour painted on
    // group nodes.
    appState().CurrentSkinIndex = 4;
    QStandardItemModel model;
    auto* parent = new QStandardItem("收入");
    parent->appendRow(new QStandardItem("工资"));
    model.appendRow(parent);
    QTreeView tree;
    tree.setModel(&model);
    ApplyTreeListColors(&tree);
    EXPECT_EQ(tree.header()->palette().color(QPalette::Button), QColor("#D5DEF2"));
    EXPECT_EQ(tree.property("bandColor").value<QColor>(), QColor("#E3EEFD"));
    tree.resize(300, 200);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    // The view is grabbed collapsed, then again after expandAll. The pixel three pixels in from
    // the right edge of the top-level row must be near the panel colour, while the same spot on
    // the child row must not.
    const QImage shot = tree.viewport()->grab().toImage();
    const QRect node = tree.visualRect(model.index(0, 0));
    tree.expandAll();
    const QImage opened = tree.viewport()->grab().toImage();
    const QRect leaf = tree.visualRect(model.index(0, 0, model.index(0, 0)));
    // Compared loosely: the offscreen surface may store fewer bits per channel.
    auto near = [](QColor a, QColor b) {
        return qAbs(a.red() - b.red()) < 12 && qAbs(a.green() - b.green()) < 12 && qAbs(a.blue() - b.blue()) < 12;
    };
    EXPECT_TRUE(near(shot.pixelColor(node.right() - 3, node.center().y()), QColor("#6B85DC")));
    EXPECT_FALSE(near(opened.pixelColor(leaf.right() - 3, leaf.center().y()), QColor("#6B85DC")));

    // The header palette is first set to red so that the check below can tell the palette was left
    // untouched.
    appState().CurrentSkinIndex = 9;  // any other index leaves everything as it is
    tree.header()->setPalette(QPalette(Qt::red));
    ApplyTreeListColors(&tree);
    EXPECT_EQ(tree.header()->palette().color(QPalette::Button), QColor(Qt::red));
    // Restores the shared skin index for the tests that follow.
    appState().CurrentSkinIndex = saved;
}

}  // namespace
}  // namespace pelmora::ui::test
