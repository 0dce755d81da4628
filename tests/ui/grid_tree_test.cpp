// The grid's tree of rows by a key and a parent field: where each row hangs, what stays open
// across loads of the rows, and the item model through edits, inserts, deletes and sorting.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QTest>
#include <QTreeView>
#include <memory>

#include "ui/grid/db_grid.h"

namespace pelmora::ui::test {
namespace {

using engine::FieldType;
using engine::Value;

// The parent value that marks a top-level row; it is passed as the root to setTree and used by the
// three totals.
constexpr int kRoot = -99;

struct Node {
    int id;
    int parent;
    const char* name;
};

// Two totals over their categories, a third total, a row naming no row, and a loop of two.
const Node kNodes[] = {
    {-1, kRoot, "收入"}, {11, -1, "工资"},  {-2, kRoot, "支出"}, {21, -2, "房租"}, {12, -1, "奖金"},
    {0, kRoot, "差额"},  {30, 777, "孤儿"}, {41, 42, "甲"},      {42, 41, "乙"},
};

// Holds an Id, Parent and Name dataset, shown as a tree that links Id to Parent, with kRoot as the
// top.
class GridTree : public ::testing::Test {
protected:
    void SetUp() override {
        fill(std::begin(kNodes), std::end(kNodes));
        source.setDataSet(&ds);
        grid = std::make_unique<TdxDBGrid>();
        grid->setDataSource(&source);
        grid->addColumn("Name", "分类名称", 120);
        grid->addColumn("Id", "编号", 60);
        grid->setTree("Id", "Parent", Value(kRoot));
        grid->resize(400, 400);
        grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    }

    template <typename It>
    void fill(It first, It last) {
        // Closes and redefines the dataset before refilling, so a test can reload fresh rows into
        // the same ds object.
        ds.close();
        ds.setFieldDefs({{"Id", FieldType::Integer, 0},
                         {"Parent", FieldType::Integer, 0},
                         {"Name", FieldType::String, 20}});
        ds.createDataSet();
        for (It n = first; n != last; ++n) add(*n);
        ds.first();
    }
    void add(const Node& n) {
        ds.append();
        ds.field("Id").setAsInteger(n.id);
        ds.field("Parent").setAsInteger(n.parent);
        ds.field("Name").setAsString(QString::fromUtf8(n.name));
        ds.post();
    }
    // The rows as the tree shows them, depth first: a name, its children in brackets.
    QString shape(const QModelIndex& parent = {}) {
        // Recurses into each row that has children, so the total 收入 with two children renders as
        // "收入(工资 奖金)", and siblings are joined by spaces.
        GridModel* m = grid->model();
        QStringList parts;
        for (int r = 0; r < m->rowCount(parent); ++r) {
            const QModelIndex i = m->index(r, 0, parent);
            QString text = m->data(i).toString();
            if (m->rowCount(i) > 0) text += QLatin1Char('(') + shape(i) + QLatin1Char(')');
            parts << text;
        }
        return parts.join(QLatin1Char(' '));
    }
    QModelIndex nodeOf(const char* name) {
        ds.locate("Name", QString::fromUtf8(name));
        // recNo() counts from 1, so subtracting 1 gives the zero-based row that indexOfViewRow
        // takes.
        return grid->model()->indexOfViewRow(ds.recNo() - 1);
    }
    bool isOpen(const char* name) { return grid->view()->isExpanded(nodeOf(name)); }

    engine::Dataset ds;
    DataSource source;
    std::unique_ptr<TdxDBGrid> grid;
};

TEST_F(GridTree, RowsHangUnderTheRowTheirParentNamesAndEveryNodeIsOpen) {
    EXPECT_TRUE(grid->isTree());
    // 孤儿 names parent 777, and no Id is 777; 甲 and 乙 name each other, and only 甲, the first row of
    // the loop, stays at the top.
    EXPECT_EQ(shape(), "收入(工资 奖金) 支出(房租) 差额 孤儿 甲(乙)")
        << "a parent naming no row puts the row at the top, and so does the first row of a loop";
    // Every child hangs directly under a top row, so the deepest level is 1.
    EXPECT_EQ(grid->model()->treeDepth(), 1);
    for (const char* parent : {"收入", "支出", "甲"}) EXPECT_TRUE(isOpen(parent)) << parent;
    EXPECT_TRUE(grid->view()->rootIsDecorated());

    // Empty key, parent and root values turn the tree off, so all nine rows become top-level rows.
    grid->setTree({}, {}, {});
    EXPECT_FALSE(grid->isTree());
    EXPECT_EQ(grid->model()->rowCount(), 9) << "a flat list again";
}

TEST_F(GridTree, ANodeTheUserClosedStaysClosedWhenTheRowsAreLoadedAgain) {
    const QRect branch = grid->view()->visualRect(nodeOf("收入"));
    // The branch sits left of the text, in the indentation of the first column.
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {},
                      QPoint(branch.left() - grid->view()->indentation() / 2, branch.center().y()));
    ASSERT_FALSE(isOpen("收入"));

    // Detaching, refilling and reattaching the dataset stands for a reload of the rows.
    source.setDataSet(nullptr);
    fill(std::begin(kNodes), std::end(kNodes));
    source.setDataSet(&ds);
    EXPECT_FALSE(isOpen("收入")) << "closed by the user";
    EXPECT_TRUE(isOpen("支出"));

    ASSERT_TRUE(ds.locate("Name", QStringLiteral("奖金")));
    // Once the cursor is on 奖金, syncing it must open 收入, even though the user closed that node
    // before.
    grid->syncCursor();
    EXPECT_TRUE(isOpen("收入")) << "the current row is never hidden";
    EXPECT_EQ(grid->currentRow(), ds.recNo() - 1);
    // A collapseAll followed by a reload keeps every node closed, and an expandAll followed by a
    // reload opens them all again.
    grid->collapseAll();
    source.setDataSet(nullptr);
    source.setDataSet(&ds);
    EXPECT_FALSE(isOpen("支出"));
    grid->expandAll();
    source.setDataSet(nullptr);
    source.setDataSet(&ds);
    EXPECT_TRUE(isOpen("收入"));
    EXPECT_TRUE(isOpen("支出"));
}

TEST_F(GridTree, TheTreeFollowsEditsInsertsDeletesAndSorting) {
    // Fatal mode aborts the test at the first broken model signal or index during the edits below.
    QAbstractItemModelTester tester(grid->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The appended row goes through the dataset only; the grid must pick up the post and place 利息
    // under 收入.
    add({13, -1, "利息"});
    EXPECT_EQ(shape(), "收入(工资 奖金 利息) 支出(房租) 差额 孤儿 甲(乙)");
    EXPECT_TRUE(isOpen("收入"));

    ASSERT_TRUE(ds.locate("Name", QStringLiteral("孤儿")));
    // Changing only Parent moves 孤儿 from the top level to under 支出.
    ds.edit();
    ds.field("Parent").setAsInteger(-2);
    ds.post();
    EXPECT_EQ(shape(), "收入(工资 奖金 利息) 支出(房租 孤儿) 差额 甲(乙)");

    ASSERT_TRUE(ds.locate("Name", QStringLiteral("工资")));
    ds.edit();
    ds.field("Name").setAsString(QStringLiteral("薪水"));
    ds.post();
    EXPECT_EQ(shape(), "收入(薪水 奖金 利息) 支出(房租 孤儿) 差额 甲(乙)");

    ASSERT_TRUE(ds.locate("Name", QStringLiteral("房租")));
    ds.del();
    EXPECT_EQ(shape(), "收入(薪水 奖金 利息) 支出(孤儿) 差额 甲(乙)");

    // The expected child order is read back from the dataset after the sort, and the EXPECT_NE
    // proves that the order really changed from the insertion order.
    ASSERT_TRUE(grid->sortBy(grid->columnByField("Name"), SortOrder::Descending));
    const QModelIndex income = nodeOf("收入");
    QStringList children;
    for (int r = 0; r < grid->model()->rowCount(income); ++r)
        children << grid->model()->data(grid->model()->index(r, 0, income)).toString();
    QStringList sorted;
    for (ds.first(); !ds.eof(); ds.next())
        if (ds.field("Parent").asInteger() == -1) sorted << ds.field("Name").asString();
    EXPECT_EQ(children, sorted) << "siblings follow the sort";
    EXPECT_NE(children, (QStringList{"薪水", "奖金", "利息"}));
}

TEST_F(GridTree, AChosenRowIsTheDatasetsRowAndTreesAreNotGrouped) {
    const QModelIndex bonus = nodeOf("奖金");
    ds.first();
    // Setting the view's current index must move the dataset cursor, even though ds.first() had
    // just put it elsewhere.
    grid->view()->setCurrentIndex(bonus);
    EXPECT_EQ(ds.field("Name").asString(), "奖金");
    // The row of 乙 is taken while the cursor is on it, and then syncCursor realigns the grid
    // before the selection.
    const int second = grid->model()->viewRowOf(nodeOf("乙"));
    grid->syncCursor();
    grid->selectRows({grid->model()->viewRowOf(bonus), second});
    EXPECT_EQ(grid->selectedRows(), (std::vector<int>{grid->model()->viewRowOf(bonus), second}));
    // In tree mode, grouping by a column is refused, both when asked and when tried.
    EXPECT_FALSE(grid->canGroupBy(grid->columnByField("Name")));
    EXPECT_FALSE(grid->groupBy(grid->columnByField("Name")));
}

// Nodes keyed by texts: closing one keeps the others open, whatever characters their keys hold.
TEST(GridTreeByText, ANodeClosedByTheUserIsTheOnlyOneThatStaysClosed) {
    engine::Dataset ds;
    ds.setFieldDefs({{"Key", FieldType::String, 20}, {"Parent", FieldType::String, 20}});
    ds.createDataSet();
    for (const auto& [key, parent] :
         {std::pair{"甲", ""}, {"甲一", "甲"}, {"乙", ""}, {"乙一", "乙"}}) {
        ds.append();
        ds.field("Key").setAsString(QString::fromUtf8(key));
        // Rows with an empty parent text leave Parent unset, and the root passed to setTree is an
        // empty Value.
        if (*parent) ds.field("Parent").setAsString(QString::fromUtf8(parent));
        ds.post();
    }
    DataSource source;
    source.setDataSet(&ds);
    TdxDBGrid grid;
    grid.setDataSource(&source);
    grid.addColumn("Key", "分类", 120);
    grid.setTree("Key", "Parent", Value());
    grid.resize(300, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // Maps a key to the model index of its row through the dataset's record number, the same way
    // nodeOf does.
    auto node = [&](const char* key) {
        EXPECT_TRUE(ds.locate("Key", QString::fromUtf8(key)));
        return grid.model()->indexOfViewRow(ds.recNo() - 1);
    };
    const QRect branch = grid.view()->visualRect(node("甲"));
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {},
                      QPoint(branch.left() - grid.view()->indentation() / 2, branch.center().y()));
    ASSERT_FALSE(grid.view()->isExpanded(node("甲")));
    ASSERT_TRUE(grid.view()->isExpanded(node("乙")));

    source.setDataSet(nullptr);
    source.setDataSet(&ds);
    EXPECT_FALSE(grid.view()->isExpanded(node("甲")));
    EXPECT_TRUE(grid.view()->isExpanded(node("乙")));
}

// Fractional keys: a row hangs under the row whose key is exactly its parent's value.
TEST(GridTreeByFloat, KeysThatDifferOnlyFarBehindThePointAreDifferentNodes) {
    engine::Dataset ds;
    ds.setFieldDefs({{"Key", FieldType::Float, 0},
                     {"Parent", FieldType::Float, 0},
                     {"Name", FieldType::String, 20}});
    ds.createDataSet();
    const struct {
        double key, parent;
        const char* name;
    } rows[] = {{1.0000001, 0, "甲"}, {1.0000002, 0, "乙"}, {3, 1.0000002, "乙下"}};
    for (const auto& r : rows) {
        ds.append();
        ds.field("Key").setAsFloat(r.key);
        ds.field("Parent").setAsFloat(r.parent);
        ds.field("Name").setAsString(QString::fromUtf8(r.name));
        ds.post();
    }
    DataSource source;
    source.setDataSet(&ds);
    TdxDBGrid grid;
    grid.setDataSource(&source);
    grid.addColumn("Name", "分类", 120);
    grid.setTree("Key", "Parent", Value(0));
    GridModel* m = grid.model();
    // Two top rows: the first, 甲, has no children, and the second, 乙, holds only 乙下, so the nearby
    // key 1.0000001 did not capture it.
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->rowCount(m->index(0, 0)), 0);
    ASSERT_EQ(m->rowCount(m->index(1, 0)), 1);
    EXPECT_EQ(m->data(m->index(0, 0, m->index(1, 0))).toString(), "乙下");
}

}  // namespace
}  // namespace pelmora::ui::test
