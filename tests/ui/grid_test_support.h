/*
 * Builds a seven-column ledger grid over a Dataset filled from kLedgerRows, shows it, and waits
 * until the window is exposed so that clicks land on real geometry. The helpers turn a column, a
 * view row or a group level into a point and send a real press and release through QTest. They
 * also reach the grid's column menu and its actions by object name. headerCommand chains
 * rightClickHeader and clickItem, so the menu must already be open when clickItem looks for it.
 */
#pragma once
// A small ledger-like dataset shown in a TdxDBGrid, and the mouse work the grid tests share:
// right clicks on the header, the rows and the group panel, and clicks on menu items.

#include <gtest/gtest.h>

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <QTreeView>
#include <memory>

#include "ui/grid/db_grid.h"
#include "ui/grid/group_panel.h"

namespace pelmora::ui::test {

struct LedgerRow {
    const char* date;
    const char* source;
    const char* remark;
    double income;
    double payout;
    const char* member;
};

// Six rows, appended in this order by SetUp; none of them carries a RecordID, because add never
// writes that field.
inline const std::vector<LedgerRow> kLedgerRows = {
    {"2024-03-01", "工资", "三月工资", 8000, 0, "张三"},
    {"2024-03-02", "餐饮", "午饭", 0, 35.5, "张三"},
    {"2024-03-02", "交通", "地铁", 0, 4, "李四"},
    {"2024-03-05", "餐饮", "晚饭", 0, 120, "李四"},
    {"2024-03-09", "购物", "010010", 0, 299.9, "张三"},
    {"2024-03-12", "餐饮", "早饭", 0, 12, "王五"},
};

class GridFixture : public ::testing::Test {
protected:
    void SetUp() override {
        using engine::FieldType;
        ds.setFieldDefs({{"RecordID", FieldType::AutoInc, 0},
                         {"RecordDate", FieldType::Date, 0},
                         {"Source", FieldType::String, 100},
                         {"Remark", FieldType::String, 200},
                         {"Income", FieldType::Currency, 0},
                         {"PayOut", FieldType::Currency, 0},
                         {"FamilyMemberName", FieldType::String, 50}});
        // createDataSet comes after setFieldDefs, so the seven fields exist before add writes to
        // them.
        ds.createDataSet();
        for (const LedgerRow& r : kLedgerRows) add(r);
        // Moves the cursor back to the first row after the appends, before the grid attaches
        // through source.
        ds.first();
        source.setDataSet(&ds);
        grid = std::make_unique<TdxDBGrid>();
        grid->setObjectName("dxDBGrid1");
        grid->setDataSource(&source);
        grid->addColumn("RecordID", "记录号", 60);
        grid->addColumn("RecordDate", "发生日期", 90);
        grid->addColumn("Source", "收支分类", 80);
        grid->addColumn("Remark", "说明", 120);
        grid->addColumn("Income", "收入", 80)->setDisplayFormat("0.00;-0.00");
        grid->addColumn("PayOut", "支出", 80)->setDisplayFormat("0.00;-0.00");
        grid->addColumn("FamilyMemberName", "收支人员", 80);
        grid->resize(900, 400);
        grid->show();
        // A fatal failure here ends SetUp, and gtest then skips the test body, so no test runs
        // against a window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    }
    // Destroys the grid explicitly at the end of the test, while ds and source still exist.
    void TearDown() override { grid.reset(); }

    // Appends one record and posts it; the text literals are UTF-8, so each goes through
    // QString::fromUtf8, while the plain date text converts directly.
    void add(const LedgerRow& r) {
        ds.append();
        ds.field("RecordDate").setAsString(r.date);
        ds.field("Source").setAsString(QString::fromUtf8(r.source));
        ds.field("Remark").setAsString(QString::fromUtf8(r.remark));
        ds.field("Income").setAsFloat(r.income);
        ds.field("PayOut").setAsFloat(r.payout);
        ds.field("FamilyMemberName").setAsString(QString::fromUtf8(r.member));
        ds.post();
    }

    GridColumn* col(const char* field) { return grid->columnByField(field); }

    // A right click (press and release) on the header section of the column.
    void rightClickHeader(GridColumn* c, QTreeView* view = nullptr) {
        QTreeView* v = view ? view : grid->view();
        QHeaderView* h = v->header();
        // The point is 8 pixels right of the section's left edge and 6 above the header's bottom,
        // so it falls inside the section; a section at x 150 is hit at (158, height - 6).
        const QPoint at(h->sectionViewportPosition(c->index()) + 8, h->height() - 6);
        QTest::mouseClick(h->viewport(), Qt::RightButton, {}, at);
    }
    void rightClickRow(int row) {
        QTreeView* v = grid->view();
        // Takes the cell of the first header column in that view row and clicks its centre, so the
        // click hits the row itself and not a gap or the header.
        const QRect r = v->visualRect(grid->model()->indexOfViewRow(row, grid->headerColumns().front()->index()));
        QTest::mouseClick(v->viewport(), Qt::RightButton, {}, r.center());
    }
    void leftClickRow(int row, Qt::KeyboardModifiers mods = {}) {
        QTreeView* v = grid->view();
        const QRect r = v->visualRect(grid->model()->indexOfViewRow(row, grid->headerColumns().front()->index()));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, mods, r.center());
    }
    void rightClickGroupPanel(const QPoint& at) {
        QTest::mouseClick(grid->groupPanel(), Qt::RightButton, {}, at);
    }
    // groupPanel() is cast to GroupPanel to reach buttonRect, which gives the rectangle of the
    // button at that grouping level.
    QRect groupButton(int level) { return static_cast<GroupPanel*>(grid->groupPanel())->buttonRect(level); }

    QMenu* columnMenu() { return grid->columnMenu(); }
    QAction* item(const char* name) { return columnMenu()->findChild<QAction*>(name); }
    // Clicks a visible menu's item with the mouse; the menu closes.
    void clickItem(QMenu* menu, const char* name) {
        QAction* a = menu->findChild<QAction*>(name);
        // An ASSERT inside a void helper returns only from this helper, so the calling test
        // carries on after the failure is recorded.
        ASSERT_NE(a, nullptr) << name;
        ASSERT_TRUE(menu->isVisible()) << name;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        // The menu is hidden explicitly after the click, so no open menu is left behind for the
        // next step.
        menu->hide();
    }
    // Right-clicks the column's header and clicks the item of the built-in menu.
    void headerCommand(GridColumn* c, const char* name) {
        rightClickHeader(c);
        clickItem(columnMenu(), name);
    }

    engine::Dataset ds;
    DataSource source;
    std::unique_ptr<TdxDBGrid> grid;
};

}  // namespace pelmora::ui::test
