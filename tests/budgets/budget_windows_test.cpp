// The budget windows in the running program, driven as a user drives them: the main window's
// entries, amounts typed into the grids' cell editors, the buttons, then the stored rows.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include "budgets/budget_detail_dialog.h"
#include "budgets/budget_exec_dialog.h"
#include "budgets/budget_manage_window.h"
#include "budgets/budget_set_dialog.h"
#include "budgets/year_budget_edit_dialog.h"
#include "budgets/year_budget_exec_dialog.h"
#include "shell/group_bar.h"
#include "storage/settings.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"
#include "support/program_windows.h"
#include "support/table_rows.h"
#include "support/typing.h"
#include "ui/grid/db_grid.h"

namespace pelmora::budgets::test {
namespace {

using engine::Dataset;
using pelmora::test::child;
using pelmora::test::whenModal;

// Drives the real main window. Actions are triggered by object name, modal dialogs are handled by
// whenModal callbacks registered before the action that opens them, and prompts go to
// seams.prompter, which records their texts and returns queued answers.
class BudgetWindowsTest : public pelmora::test::ProgramWindowTest {
protected:
    // ASSERT_NE ends only this helper, so after a missing action the caller goes on with the
    // failure recorded.
    void trigger(const char* entry) {
        auto* action = main->findChild<QAction*>(QString::fromLatin1(entry));
        ASSERT_NE(action, nullptr) << entry;
        action->trigger();
    }
    // Goes to the cell, opens its editor with F2, types the text and presses Enter, as a user does.
    static void typeIntoCell(ui::TdxDBGrid* grid, int viewRow, const QString& field, const QString& text) {
        QTreeView* view = grid->view();
        // The index comes from the grid's view row and from the column bound to the field.
        const QModelIndex cell = grid->model()->indexOfViewRow(viewRow, grid->columnByField(field)->index());
        ASSERT_TRUE(cell.isValid());
        view->setCurrentIndex(cell);
        // F2 opens the cell editor, which the view installs as that cell's index widget. A cell
        // without an editor leaves indexWidget null and fails the next check.
        QTest::keyClick(view, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(cell));
        ASSERT_NE(editor, nullptr) << field.toStdString() << " is not editable in row " << viewRow;
        // Selecting all first makes the typed text replace the old value instead of being added to
        // it.
        editor->selectAll();
        pelmora::test::typeText(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The window posts and stores the change once the editor has closed.
        for (int turn = 0; turn < 4; ++turn) QCoreApplication::processEvents();
    }
    // The tree row's parent as its name shows; empty for a row at the top. False when the node
    // of the row is closed or the tree is not shown with branches.
    static QString parentName(ui::TdxDBGrid* grid, int viewRow) {
        // The parent's text is the model data of its index. The two checks record failures; they
        // do not change what is returned.
        const QModelIndex cell = grid->model()->indexOfViewRow(viewRow);
        const QModelIndex parent = cell.parent();
        EXPECT_TRUE(grid->view()->rootIsDecorated());
        if (parent.isValid()) { EXPECT_TRUE(grid->view()->isExpanded(parent)) << "every node open"; }
        return parent.isValid() ? grid->model()->data(parent).toString() : QString();
    }
    static bool cellEditable(ui::TdxDBGrid* grid, int viewRow, const QString& field) {
        const QModelIndex cell = grid->model()->indexOfViewRow(viewRow, grid->columnByField(field)->index());
        // Judged from the model's flags, without trying to edit the cell.
        return grid->model()->flags(cell) & Qt::ItemIsEditable;
    }
    // The view position of the first row whose field reads as the value; moves the cursor.
    static int rowOf(Dataset& ds, const char* field, const QVariant& value) {
        // Records are numbered from 1 and view rows from 0, so record r is view row r - 1. Values
        // compare as strings, so an integer id matches its digits. The cursor stays on the match,
        // or on the last record when nothing matches.
        for (int r = 1; r <= ds.recordCount(); ++r) {
            ds.setRecNo(r);
            if (ds.field(field).asString() == value.toString()) return r - 1;
        }
        return -1;
    }
    // The text of a field at a view position; moves the cursor.
    static QString textAt(Dataset& ds, int row, const char* field) {
        ds.setRecNo(row + 1);
        return ds.field(field).asString();
    }
    static int categoryId(const QString& name) {
        Dataset ds;
        // Only user 1's categories, the user these windows run as.
        EXPECT_TRUE(ui::LoadTable(ds, "HappenType", QStringLiteral("UserNum=1")));
        EXPECT_TRUE(ds.locate("TypeName", name)) << name.toStdString();
        return ds.field("RecordID").asInteger();
    }
    // A payout row for user 1, written straight into the ledger table without going through the
    // ledger windows.
    static void ledgerRow(int category, const QDate& day, double money) {
        pelmora::test::appendRow("Quorvex", [&](Dataset& ds) {
            ds.field("UserNum").setAsInteger(1);
            ds.field("HappenTypeNum").setAsInteger(category);
            ds.field("Type").setAsString(QStringLiteral("支出"));
            ds.field("RecordDate").setAsDate(day);
            ds.field("Money").setAsCurrency(money);
        });
    }
    // Reads what is stored for user 1, not what the grid holds, so it shows whether a save took
    // place.
    static double storedBudget(int category) {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, "Budget", QStringLiteral("UserNum=1")));
        EXPECT_TRUE(ds.locate("HappenTypeNum", engine::Value(category)));
        return ds.field("BudgetValue").asFloat();
    }
};

TEST_F(BudgetWindowsTest, TheSetupStoresTypedAmountsAndAsksBeforeDroppingThem) {
    // ran proves the handler was reached; whenModal runs it when the trigger at the end opens the
    // setup dialog.
    bool ran = false;
    whenModal<TFM_BudgetSet>([&](TFM_BudgetSet* w) {
        ran = true;
        Dataset& rows = w->budget().rows();
        ASSERT_GT(rows.recordCount(), 1);
        const int category = int(rows.valueAt(0, rows.fieldIndex("HappenTypeNum")).intValue());
        // The category name is read-only, so only the amount and the remark are typed.
        EXPECT_FALSE(cellEditable(w->grid(), 0, "HappenTypeName"));
        typeIntoCell(w->grid(), 0, "BudgetValue", "1234.5");
        typeIntoCell(w->grid(), 0, "Remark", QStringLiteral("每月固定"));
        child<QToolButton>(w, "TB_Save")->click();
        // Save writes the typed amount and remark together.
        EXPECT_EQ(storedBudget(category), 1234.5);

        typeIntoCell(w->grid(), 0, "BudgetValue", "99");
        // The next prompt is answered Cancel: the dialog must stay open after asking exactly once
        // whether to save.
        seams.prompter.answers = {platform::Answer::Cancel};
        child<QToolButton>(w, "TB_Exit")->click();
        EXPECT_TRUE(w->isVisible()) << "Cancel stays";
        EXPECT_EQ(seams.prompter.texts().join('|'), "预算已修改，是否保存？");
        // Answered No, the dialog closes and the unsaved 99 is dropped.
        seams.prompter.answers = {platform::Answer::No};
        child<QToolButton>(w, "TB_Exit")->click();
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(storedBudget(category), 1234.5) << "No drops the edit";
    });
    trigger("N_MonthBudgetSet");
    EXPECT_TRUE(ran);
}

// Both budget grids take every key typed into a cell or refuse it aloud: a character the data
// file cannot hold is named after the key, with the cell editor left open under the box, and
// the cell stores what is left; an amount that is no number is refused when it is left, and a
// minus sign from an input method is taken.
TEST_F(BudgetWindowsTest, KeysTypedIntoTheBudgetGridsAreTakenOrRefusedAloud) {
    seams.prompter.showsBoxes = true;
    const QString dropped = QStringLiteral("数据文件存不下这些字符，已将它们略去：😀");
    // Each non-number must raise exactly one prompt naming the typed text and leave the editor
    // open holding it. Then a minus sign as an input method produces it, followed by 5, must be
    // accepted as -5.
    auto refusals = [&](ui::TdxDBGrid* grid, int row, const QString& field) {
        for (const QString& bad : {QStringLiteral("1e5"), QStringLiteral("abc12.5x")}) {
            seams.prompter.asked.clear();
            typeIntoCell(grid, row, field, bad);
            EXPECT_EQ(seams.prompter.texts(), QStringList{QStringLiteral("“%1”不是有效的数值。").arg(bad)});
            auto* editor = qobject_cast<QLineEdit*>(grid->view()->indexWidget(grid->view()->currentIndex()));
            ASSERT_NE(editor, nullptr) << "left open with what was typed";
            EXPECT_EQ(editor->text(), bad);
        }
        typeIntoCell(grid, row, field, QStringLiteral("−5"));
    };
    bool ran = false;
    whenModal<TFM_BudgetSet>([&](TFM_BudgetSet* w) {
        ran = true;
        const int category = int(w->budget().rows().valueAt(0, w->budget().rows().fieldIndex("HappenTypeNum")).intValue());
        // The emoji is reported by the first prompt and left out of what is stored, as the remark
        // read back later shows.
        typeIntoCell(w->grid(), 0, "Remark", QStringLiteral("每月😀固定"));
        EXPECT_EQ(seams.prompter.texts(), QStringList{dropped});
        refusals(w->grid(), 0, "BudgetValue");
        child<QToolButton>(w, "TB_Save")->click();
        // The stored amount is the accepted minus five, not either refused text.
        EXPECT_EQ(storedBudget(category), -5.0);
        Dataset stored;
        ASSERT_TRUE(ui::LoadTable(stored, "Budget", QStringLiteral("HappenTypeNum=%1").arg(category)));
        EXPECT_EQ(stored.field("Remark").asString(), QStringLiteral("每月固定"));
        child<QToolButton>(w, "TB_Exit")->click();
    });
    trigger("N_MonthBudgetSet");
    EXPECT_TRUE(ran);

    trigger("N_YearBudget");
    TFm_BudgetManage* window = Fm_BudgetManage();
    ASSERT_NE(window, nullptr);
    // No boxes while the add dialog is accepted with its defaults, then boxes again for the detail
    // grid.
    seams.prompter.showsBoxes = false;
    whenModal<TFm_YearBudgetEdit>([](TFm_YearBudgetEdit* e) { child(e, "BitBtn1")->click(); });
    child<QToolButton>(window, "TB_Add")->click();
    seams.prompter.showsBoxes = true;
    const int daily = categoryId(QStringLiteral("生活费"));
    whenModal<TFm_BudgetDetail>([&](TFm_BudgetDetail* d) {
        // The category's row in the detail tree; the typed amounts go into its month columns
        // BudgetValue3 and BudgetValue4.
        const int row = rowOf(d->tree(), "HappenTypeNum", daily);
        ASSERT_GE(row, 0);
        seams.prompter.asked.clear();
        // The emoji is dropped and the remaining digits are stored, giving the 300 read back after
        // the dialog.
        typeIntoCell(d->grid(), row, "BudgetValue3", QStringLiteral("3😀00"));
        EXPECT_EQ(seams.prompter.texts(), QStringList{dropped});
        refusals(d->grid(), row, "BudgetValue4");
        child(d, "BitBtn2")->click();
    });
    // The detail dialog opens from this click, and the handler above runs before the click
    // returns.
    child<QToolButton>(window, "TB_Detail")->click();
    Dataset stored;
    ASSERT_TRUE(ui::LoadTable(stored, "BudgetDetail", QStringLiteral("HappenTypeNum=%1").arg(daily)));
    EXPECT_EQ(stored.field("BudgetValue3").asFloat(), 300.0);
    EXPECT_EQ(stored.field("BudgetValue4").asFloat(), -5.0);
}

TEST_F(BudgetWindowsTest, TheExecutionShowsTheChosenMonth) {
    bool ran = false;
    whenModal<TFM_BudgetSet>([&](TFM_BudgetSet* w) {
        // Sets a 500 budget on one named category, then saves and closes the setup before the
        // execution window opens.
        const int row = rowOf(w->budget().rows(), "HappenTypeName", QStringLiteral("生活费"));
        ASSERT_GE(row, 0);
        typeIntoCell(w->grid(), row, "BudgetValue", "500");
        child<QToolButton>(w, "TB_Save")->click();
        w->accept();
    });
    trigger("N_MonthBudgetSet");
    const int daily = categoryId(QStringLiteral("生活费"));
    // Payouts on the first and last day of that December sum to 200.00; the third row, on the
    // first day of the next year, must not count for December.
    ledgerRow(daily, QDate(2023, 12, 1), 123.45);
    ledgerRow(daily, QDate(2023, 12, 31), 76.55);
    ledgerRow(daily, QDate(2024, 1, 1), 50);

    whenModal<TFm_BudgetExecInfo>([&](TFm_BudgetExecInfo* w) {
        ran = true;
        EXPECT_EQ(child<QSpinBox>(w, "SpinEdit1")->value(), 2024);
        EXPECT_EQ(child<QSpinBox>(w, "SpinEdit2")->value(), 3);
        EXPECT_EQ(child<QSpinBox>(w, "SpinEdit1")->maximum(), 2100);
        // Moves the window to the month of the ledger rows; BitBtn1 then computes the figures.
        child<QSpinBox>(w, "SpinEdit1")->setValue(2023);
        child<QSpinBox>(w, "SpinEdit2")->setValue(12);
        child(w, "BitBtn1")->click();
        Dataset& rows = w->execution();
        const int r = rowOf(rows, "HappenTypeName", QStringLiteral("生活费"));
        ASSERT_GE(r, 0);
        const QAbstractItemModel* m = w->grid()->model();
        auto cell = [&](const char* field) {
            return m->data(w->grid()->model()->indexOfViewRow(r, w->grid()->columnByField(field)->index())).toString();
        };
        // Balance is actual less budget, 200.00 - 500.00 = -300.00, and the rate is that balance
        // over the budget, -300 / 500 = -60.00%.
        EXPECT_EQ(cell("BudgetValue"), "500.00");
        EXPECT_EQ(cell("RealValue"), "200.00");
        EXPECT_EQ(cell("Balance"), "-300.00");
        EXPECT_EQ(cell("BalanceRate"), "-60.00%");
        // Ticking the box stores the user setting as "1" at once, with no button pressed.
        ASSERT_NO_FATAL_FAILURE(pelmora::test::tickBox(child<QCheckBox>(w, "CheckBox1"), true));
        EXPECT_EQ(storage::ReadUserSetting(QStringLiteral("MonthBudgetContainSubType")), "1");
        child(w, "BitBtn3")->click();
    });
    trigger("N_MonthBudgetExec");
    EXPECT_TRUE(ran);
}

TEST_F(BudgetWindowsTest, TheYearlyBudgetWindowOpensOnceFromItsEntries) {
    // The navigator link is a second way into the same window.
    auto* navigatorLink = main->findChild<shell::ActionLink*>(QStringLiteral("NL_YearBudget"));
    ASSERT_NE(navigatorLink, nullptr);
    EXPECT_EQ(navigatorLink->text(), "年度预算");
    trigger("N_YearBudget");
    TFm_BudgetManage* window = Fm_BudgetManage();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "年度预算管理");
    // A blank sub-window is made active, so the link must bring the budget window back to the
    // front.
    main->mdiArea()->addSubWindow(new QWidget)->show();
    navigatorLink->click();
    EXPECT_EQ(main->mdiArea()->activeSubWindow()->widget(), window);
    // Two sub-windows, the budget window and the blank one, show that the link reused the open
    // window instead of opening another.
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 2);
    EXPECT_TRUE(main->closeModuleWindows());
    // The window is deleted later; flushing deferred deletes lets Fm_BudgetManage report it gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Fm_BudgetManage(), nullptr);
}

TEST_F(BudgetWindowsTest, AYearlyBudgetIsNamedFilledAndCompared) {
    trigger("N_YearBudget");
    TFm_BudgetManage* window = Fm_BudgetManage();
    ASSERT_NE(window, nullptr);

    // The year list runs from 2000 to 2100, and the title follows the chosen year.
    whenModal<TFm_YearBudgetEdit>([](TFm_YearBudgetEdit* e) {
        auto* year = child<QComboBox>(e, "Cmb_Year");
        EXPECT_EQ(year->currentText(), "2024") << "opens on the current year";
        EXPECT_EQ(year->itemText(0), "2000");
        EXPECT_EQ(year->itemText(year->count() - 1), "2100");
        EXPECT_EQ(child<QLineEdit>(e, "Edt_Title")->text(), "2024年年度预算");
        ASSERT_NO_FATAL_FAILURE(pelmora::test::chooseByKeys(year, QStringLiteral("2025")));
        EXPECT_EQ(child<QLineEdit>(e, "Edt_Title")->text(), "2025年年度预算");
        child(e, "BitBtn1")->click();
    });
    child<QToolButton>(window, "TB_Add")->click();
    Dataset& list = window->list().rows();
    // The new budget is the only row, and the list's cursor is on it.
    ASSERT_EQ(list.recordCount(), 1);
    EXPECT_EQ(list.field("BudgetYear").asInteger(), 2025);
    EXPECT_EQ(list.field("Title").asString(), "2025年年度预算");

    const int daily = categoryId(QStringLiteral("生活费"));
    whenModal<TFm_BudgetDetail>([&](TFm_BudgetDetail* d) {
        EXPECT_EQ(child<QLabel>(d, "Label1")->text(), "2025年年度预算");
        Dataset& tree = d->tree();
        const int income = rowOf(tree, "HappenTypeNum", kIncomeTotalId);
        const int difference = rowOf(tree, "HappenTypeNum", kDifferenceId);
        // The income total and difference rows are computed, so their month cells do not take
        // typing.
        EXPECT_FALSE(cellEditable(d->grid(), income, "BudgetValue1"));
        EXPECT_FALSE(cellEditable(d->grid(), difference, "BudgetValue1"));
        const int row = rowOf(tree, "HappenTypeNum", daily);
        ASSERT_GE(row, 0);
        // The category sits under the expense group in the tree, while the difference row is at
        // the top level.
        EXPECT_EQ(parentName(d->grid(), row), "支出");
        EXPECT_EQ(parentName(d->grid(), difference), "");
        EXPECT_EQ(textAt(tree, row, "HappenTypeName"), "生活费");
        typeIntoCell(d->grid(), row, "BudgetValue2", "300");
        EXPECT_EQ(tree.field("HappenTypeNum").asInteger(), daily) << "back on the edited row";
        const int expense = rowOf(tree, "HappenTypeNum", kExpenseTotalId);
        // With no income, the expense total becomes 300 and the difference 0 - 300 = -300 as soon
        // as the cell is left.
        EXPECT_EQ(textAt(tree, expense, "BudgetValue2"), "300");
        EXPECT_EQ(textAt(tree, rowOf(tree, "HappenTypeNum", kDifferenceId), "BudgetValue2"), "-300");

        // BitBtn1 raises exactly one prompt with the text checked, and BitBtn2 then closes the
        // dialog with the amount stored.
        child(d, "BitBtn1")->click();
        EXPECT_EQ(seams.prompter.texts().join('|'), "同步完成");
        child(d, "BitBtn2")->click();
    });
    child<QToolButton>(window, "TB_Detail")->click();
    Dataset stored;
    ASSERT_TRUE(ui::LoadTable(stored, "BudgetDetail", QStringLiteral("HappenTypeNum=%1").arg(daily)));
    EXPECT_EQ(stored.field("BudgetValue2").asFloat(), 300.0);

    ledgerRow(daily, QDate(2025, 2, 14), 120);
    bool compared = false;
    whenModal<TFm_YearBudgetExec>([&](TFm_YearBudgetExec* x) {
        compared = true;
        EXPECT_EQ(x->windowTitle(), "2025年年度预算");
        ui::TdxDBGrid* grid = x->grid();
        // Twelve month bands of three columns each; band 1 is the second month, and the category
        // name column belongs to no band.
        ASSERT_EQ(grid->bands().size(), 12u);
        EXPECT_EQ(grid->bands()[1].caption, "二月");
        EXPECT_EQ(grid->bands()[1].columns.size(), 3u);
        EXPECT_EQ(grid->bandOf(grid->columnByField("HappenTypeName")), -1);
        EXPECT_FALSE(child(x, "BitBtn1")->isEnabled());
        EXPECT_FALSE(child(x, "BitBtn2")->isVisible());
        Dataset& table = x->comparison();
        const int row = rowOf(table, "HappenTypeNum", daily);
        EXPECT_EQ(parentName(grid, row), "支出");
        // The 120 payout in February, against a budget of 300, gives an actual of 120 and a
        // balance of 120 - 300 = -180.
        EXPECT_EQ(textAt(table, row, "RealValue2"), "120");
        EXPECT_EQ(textAt(table, row, "Balance2"), "-180");
        child(x, "BitBtn3")->click();
    });
    child<QToolButton>(window, "TB_Compare")->click();
    EXPECT_TRUE(compared);

    // Yes answers the delete confirmation, and the budget's detail rows are deleted with it,
    // leaving the detail table empty.
    seams.prompter.answers = {platform::Answer::Yes};
    child<QToolButton>(window, "TB_Delete")->click();
    EXPECT_EQ(list.recordCount(), 0);
    Dataset detail;
    ASSERT_TRUE(ui::LoadTable(detail, "BudgetDetail", QString()));
    EXPECT_EQ(detail.recordCount(), 0) << "the amounts went with the budget";
}

}  // namespace
}  // namespace pelmora::budgets::test
