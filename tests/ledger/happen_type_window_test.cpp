/*
 * Drives the category maintenance window TFm_HappenType the way a user would. Each test opens the
 * window through the main window, acts on its tree, toolbar and name box, and then checks the
 * tree, the prompter's recorded messages and the HappenType and Quorvex tables. The fixture
 * helpers find tree items by their display text and read record ids for user 1. They also append
 * ledger rows directly, so that deleting and renaming meet categories already in use. Export and
 * import are tested by handling the wizard and import dialogs while the window is open.
 */
#include "ledger/happen_type_window.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>

#include "ledger/import_family_member_dialog.h"
#include "ledger/import_happen_type_dialog.h"
#include "ledger/ledger_window_fixture.h"
#include "ledger/widgets/category_tree_items.h"
#include "platform/sheets/sheet_reader.h"
#include "shell/group_bar.h"
#include "spreadsheets/export_wizard_dialog.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"
#include "support/typing.h"
#include "ui/grid/db_grid.h"

namespace pelmora::ledger::test {
namespace {

// Lookups go by display text, so the helpers assume a category name appears once in the tree, and
// item and select report a failure when it does not.
class HappenTypeWindowTest : public ProgramWindowTest {
protected:
    // Opens the window from the main menu and runs `act` on it while it is shown.
    void withWindow(const std::function<void(TFm_HappenType*)>& act) {
        // shown catches the case where the window never opens, since act would then silently not
        // run.
        bool shown = false;
        // The handler is set up before trigger() so it is in place when the window appears. It
        // closes the window itself so that trigger() can return.
        whenModal<TFm_HappenType>([&](TFm_HappenType* w) {
            shown = true;
            act(w);
            w->close();
        });
        main->findChild<QAction*>(QStringLiteral("N_HappenType"))->trigger();
        EXPECT_TRUE(shown);
    }

    static QTreeWidget* tree(TFm_HappenType* w) { return child<QTreeWidget>(w, "TreeView1"); }
    static QTreeWidgetItem* item(TFm_HappenType* w, const QString& name) {
        const auto found = tree(w)->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        // The size check fails the test on a name that is absent or repeated. value(0) then yields
        // nullptr instead of reading past an empty list.
        EXPECT_EQ(found.size(), 1) << name.toStdString();
        return found.value(0);
    }
    // Chooses the category `name` with a click on it in the tree.
    static void select(TFm_HappenType* w, const QString& name) {
        QAbstractItemModel* model = tree(w)->model();
        // Matching from the first top-level index, with -1 hits and MatchRecursive, finds nested
        // categories too. The click then goes through the view as a user's would.
        const QModelIndexList found = model->match(model->index(0, 0), Qt::DisplayRole, name, -1,
                                                   Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        ASSERT_NO_FATAL_FAILURE(pelmora::test::clickItem(tree(w), found.first()));
    }
    static QStringList childTexts(QTreeWidgetItem* parent) {
        QStringList out;
        for (int i = 0; i < parent->childCount(); ++i) out << parent->child(i)->text(0);
        return out;
    }
    static int idOf(const QString& name) {
        Dataset ds;
        // Looks the name up among user 1's rows only.
        EXPECT_TRUE(ui::LoadTable(ds, "HappenType", QStringLiteral("UserNum=1")));
        EXPECT_TRUE(ds.locate("TypeName", name));
        return ds.field("RecordID").asInteger();
    }
    static QStringList column(const std::string& table, const QString& filter) {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, table, filter));
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next()) out << ds.field("RecordID").asString();
        return out;
    }
    static void addLedgerRow(int categoryId, const QString& source) {
        Dataset ds;
        // Writes a ledger row straight into the table, with only user, category and Source set, so
        // the window sees the category as used without going through the entry editor.
        ASSERT_TRUE(ui::LoadTable(ds, "Quorvex", QString()));
        ds.append();
        ds.field("UserNum").setAsInteger(1);
        ds.field("HappenTypeNum").setAsInteger(categoryId);
        ds.field("Source").setAsString(source);
        ds.post();
        ASSERT_TRUE(ui::SaveTable(ds, "Quorvex"));
    }
};

TEST_F(HappenTypeWindowTest, TheMenuAndTheNavigatorOpenTheWindow) {
    int shown = 0;
    // Opens the window once for each navigator link. withWindow below adds the menu path, so two
    // openings are expected in all.
    for (const char* link : {"NL_HappenType"}) {
        whenModal<TFm_HappenType>([&](TFm_HappenType* w) {
            ++shown;
            EXPECT_EQ(w->windowTitle(), QStringLiteral("收支分类维护"));
            w->close();
        });
        main->findChild<shell::ActionLink*>(QString::fromLatin1(link))->click();
    }
    withWindow([&](TFm_HappenType*) { ++shown; });
    EXPECT_EQ(shown, 2);
}

TEST_F(HappenTypeWindowTest, ANewUsersTreeShowsBothRootsWithTheDefaultsAndTheIncomeOutline) {
    withWindow([](TFm_HappenType* w) {
        QTreeWidget* t = tree(w);
        // For a new user the income root comes first and is current, so the outline grid lists its
        // eight children numbered 1 to 8.
        ASSERT_EQ(t->topLevelItemCount(), 2);
        QTreeWidgetItem* income = t->topLevelItem(0);
        QTreeWidgetItem* expense = t->topLevelItem(1);
        EXPECT_EQ(income->text(0), QStringLiteral("收入"));
        EXPECT_TRUE(income->isExpanded());
        EXPECT_TRUE(expense->isExpanded());
        EXPECT_EQ(t->currentItem(), income);
        EXPECT_EQ(childTexts(income), QStringList({"工资", "利息收入", "奖金", "分红", "额外津贴",
                                                   "礼物收入", "出卖物品", "其他收入"}));
        EXPECT_EQ(expense->childCount(), 19);

        auto* grid = child<ui::TdxDBGrid>(w, "dxGrid1");
        EXPECT_EQ(child<QStackedWidget>(w, "Pages")->currentWidget(), grid);
        Dataset* outline = grid->dataSet();
        ASSERT_EQ(outline->recordCount(), 8);
        outline->last();
        EXPECT_EQ(outline->field("Number").asString(), QStringLiteral("8"));
        EXPECT_EQ(outline->field("TypeName").asString(), QStringLiteral("其他收入"));
        // With a root current, the add, add-child, delete and move buttons are all off. The popup
        // still allows adding a child but not deleting.
        for (const char* b : {"TB_Add", "TB_AddChild", "TB_Delete", "TB_Up", "TB_Down"})
            EXPECT_FALSE(child(w, b)->isEnabled()) << b;
        EXPECT_TRUE(child<QMenu>(w, "PopupMenu1")->findChild<QAction*>("N_AddChild")->isEnabled());
        EXPECT_FALSE(child<QMenu>(w, "PopupMenu1")->findChild<QAction*>("N_Delete")->isEnabled());
    });
}

TEST_F(HappenTypeWindowTest, DeleteIsRefusedForUsedCategoriesAskedForLeavesAndDisabledForParents) {
    // Putting the category into a ledger row means the first delete is refused with a message and
    // the item stays in place.
    addLedgerRow(idOf(QStringLiteral("交通费")), QStringLiteral("交通费"));
    withWindow([this](TFm_HappenType* w) {
        select(w, QStringLiteral("交通费"));
        child(w, "TB_Delete")->click();
        EXPECT_EQ(seams.prompter.texts(),
                  QStringList{"该收支分类在收支管理中已被使用,不能被删除!"});
        EXPECT_EQ(childTexts(tree(w)->topLevelItem(1)).count(QStringLiteral("交通费")), 1);

        select(w, QStringLiteral("服装"));
        child(w, "TB_AddChild")->click();  // 服装 gets a child "新增分类", which is selected
        EXPECT_EQ(tree(w)->currentItem()->text(0), QStringLiteral("新增分类"));
        select(w, QStringLiteral("服装"));
        // A category that has a child cannot be deleted, from either the toolbar or the popup.
        EXPECT_FALSE(child(w, "TB_Delete")->isEnabled());
        EXPECT_FALSE(child<QMenu>(w, "PopupMenu1")->findChild<QAction*>("N_Delete")->isEnabled());

        select(w, QStringLiteral("新增分类"));
        // The first confirmation is answered No and the second Yes, so only the second click
        // removes the new child. The parent then becomes current and deletable again.
        seams.prompter.answers = {Answer::No, Answer::Yes};
        child(w, "TB_Delete")->click();
        EXPECT_EQ(item(w, QStringLiteral("服装"))->childCount(), 1);
        child(w, "TB_Delete")->click();
        EXPECT_EQ(item(w, QStringLiteral("服装"))->childCount(), 0);
        EXPECT_EQ(tree(w)->currentItem()->text(0), QStringLiteral("服装"));
        EXPECT_TRUE(child(w, "TB_Delete")->isEnabled());
    });
    // mid(1) skips the refusal message checked earlier, leaving the two confirmation questions.
    EXPECT_EQ(seams.prompter.texts().mid(1),
              QStringList({"您确信要删除当前记录吗？", "您确信要删除当前记录吗？"}));
}

TEST_F(HappenTypeWindowTest, RenamingRewritesTheLedgerRowsAndReopeningKeepsTheOrder) {
    const int food = idOf(QStringLiteral("外出就餐"));
    // Two ledger rows store the category name in Source, and the rename must rewrite both of them.
    addLedgerRow(food, QStringLiteral("外出就餐"));
    addLedgerRow(food, QStringLiteral("外出就餐"));
    withWindow([](TFm_HappenType* w) {
        select(w, QStringLiteral("外出就餐"));
        auto* name = child<QLineEdit>(w, "Edt_TypeName");
        name->selectAll();
        pelmora::test::typeText(name, QStringLiteral("下馆子"));
        // Typing marks the window as editing and saving marks it as saved, while the tree item
        // follows the new name.
        EXPECT_EQ(child<QLabel>(w, "Lbl_Status")->text(), QStringLiteral("正在编辑..."));
        child(w, "TB_Save")->click();
        EXPECT_EQ(child<QLabel>(w, "Lbl_Status")->text(), QStringLiteral("已保存..."));
        EXPECT_EQ(tree(w)->currentItem()->text(0), QStringLiteral("下馆子"));

        select(w, QStringLiteral("利息支出"));
        child(w, "TB_Up")->click();  // the first sibling stays
        select(w, QStringLiteral("汽车"));
        child(w, "TB_Down")->click();  // the last sibling stays
        // After the Down click at the end has no effect, this moves the item one place up, just
        // before the last sibling.
        child(w, "TB_Up")->click();
        EXPECT_EQ(tree(w)->currentItem()->text(0), QStringLiteral("汽车"));
    });
    Dataset ledger;
    ASSERT_TRUE(ui::LoadTable(ledger, "Quorvex", QStringLiteral("Source='下馆子'")));
    EXPECT_EQ(ledger.recordCount(), 2);
    // The order shown after reopening comes from stored rows, which shows that the Up and Down
    // moves were written without another TB_Save.
    withWindow([](TFm_HappenType* w) {
        const QStringList expense = childTexts(tree(w)->topLevelItem(1));
        EXPECT_EQ(expense.first(), QStringLiteral("利息支出"));
        EXPECT_EQ(expense.mid(expense.size() - 2), QStringList({"汽车", "送礼"}));
    });
}

TEST_F(HappenTypeWindowTest, CancelPutsTheOldNameBackAndExportHandsTheTreeToTheWizard) {
    withWindow([](TFm_HappenType* w) {
        select(w, QStringLiteral("慈善"));
        auto* name = child<QLineEdit>(w, "Edt_TypeName");
        // Typing updates the tree item at once. Cancel restores both the item and the name box
        // from the stored name.
        pelmora::test::typeInto(w, "Edt_TypeName", QStringLiteral("捐款"));
        EXPECT_EQ(tree(w)->currentItem()->text(0), QStringLiteral("捐款"));
        child(w, "TB_Cancel")->click();
        EXPECT_EQ(tree(w)->currentItem()->text(0), QStringLiteral("慈善"));
        EXPECT_EQ(name->text(), QStringLiteral("慈善"));
        EXPECT_EQ(child<QLabel>(w, "Lbl_Status")->text(), QStringLiteral("已取消..."));

        // The wizard gets four fields, each as internal name = caption, plus a proposed file name.
        // It is closed here without writing anything.
        whenModal<spreadsheets::TFm_ExportToExcel>([](spreadsheets::TFm_ExportToExcel* wizard) {
            QStringList fields;
            for (const auto& f : wizard->fieldTable())
                fields << f.InnerEnFieldName + "=" + f.InnerFieldName;
            EXPECT_EQ(fields, QStringList({"TypeName=分类名称", "SortName=类别",
                                           "UpTypeName=上级分类", "Remark=说明"}));
            EXPECT_EQ(wizard->proposedFileName(), QStringLiteral("收支分类.xlsx"));
            wizard->close();
        });
        child(w, "TB_Export")->click();
    });
    // No row with the typed name was stored, so typing alone does not save.
    EXPECT_EQ(column("HappenType", QStringLiteral("TypeName='捐款'")).size(), 0);
}

TEST_F(HappenTypeWindowTest, AnExportedSheetImportsBackIntoTheSameTree) {
    const QString path = programDir.filePath(QStringLiteral("收支分类.xlsx"));
    withWindow([&](TFm_HappenType* w) {
        // Selects with setCurrentItem rather than a click. Adding a child then puts one more
        // category into the export.
        tree(w)->setCurrentItem(item(w, QStringLiteral("服装")));
        child(w, "TB_AddChild")->click();
        // Steps through the wizard: file name, Next, select all fields, Next. The wizard is closed
        // if it is still shown after the last step.
        whenModal<spreadsheets::TFm_ExportToExcel>([&](spreadsheets::TFm_ExportToExcel* wizard) {
            pelmora::test::typeInto(wizard, "Edt_FileName", path);
            child(wizard, "Btn_Next")->click();
            child(wizard, "Btn_SelectAll")->click();
            child(wizard, "Btn_Next")->click();
            if (wizard->isVisible()) wizard->close();
        });
        child(w, "TB_Export")->click();
    });
    sheets::SheetData sheet;
    ASSERT_TRUE(sheets::readSheet(path, sheet));
    EXPECT_EQ(sheet.cell(1, 1), QStringLiteral("分类名称"));
    const std::vector<CategorySheetRow> rows = CategorySheetRows(sheet);
    // The 8 income and 19 expense defaults plus the new child make 28 rows. The heading row and
    // the two roots are not among them.
    ASSERT_EQ(rows.size(), 28u);
    EXPECT_EQ(rows[0].typeName + rows[0].sortName, QStringLiteral("工资收入"));

    // Comparing the level, text and remark of every node in depth-first order checks that parents
    // and sibling order survive the round trip into user 2's book.
    CategoryBook mine(1), theirs(2);
    ASSERT_TRUE(mine.open());
    ASSERT_TRUE(theirs.open());
    const CategoryImportResult result = theirs.import(rows, true);
    EXPECT_EQ(result.added, 28);
    EXPECT_TRUE(result.unplaceable.empty());
    auto shape = [](const std::vector<CategoryNode>& roots) {
        QStringList out;
        std::function<void(const CategoryNode&)> walk = [&](const CategoryNode& n) {
            out << QStringLiteral("%1/%2/%3").arg(n.level).arg(n.text, n.remark);
            for (const CategoryNode& c : n.children) walk(c);
        };
        for (const CategoryNode& r : roots) walk(r);
        return out;
    };
    EXPECT_EQ(shape(theirs.tree()), shape(mine.tree()));
}

TEST_F(HappenTypeWindowTest, ImportingTwiceAddsOnlyWhatIsNewUnlessSameNamesAreWanted) {
    const QString path = programDir.filePath(QStringLiteral("categories.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The first row names a parent that appears only on the next line. The last row has a type
    // that is neither income nor expense.
    file.write(QStringLiteral("分类名称,类别,上级分类名称,备注\n"
                              "早餐,支出,吃饭,在上级之前\n"
                              "吃饭,支出,,\n"
                              "午餐,支出,吃饭,\n"
                              "红包,其他,,\n")
                   .toUtf8());
    file.close();

    // Queues both the dialog handler and the path the file chooser will return, so it must be
    // called before each TB_Import click.
    auto importOnce = [&](bool skipSameNames) {
        seams.files.paths = {path};
        whenModal<TFm_ImportHappenTypeFromExcel>([skipSameNames](TFm_ImportHappenTypeFromExcel* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("导入收支分类"));
            EXPECT_EQ(child<ui::TdxDBGrid>(d, "dxDBGrid1")->rowCount(), 4);
            auto* box = child<QCheckBox>(d, "CB_NoSameName");
            EXPECT_TRUE(box->isChecked());
            // The check box starts checked, and a Space key press unticks it as a user would.
            if (!skipSameNames) {
                box->setFocus();
                QTest::keyClick(box, Qt::Key_Space);
            }
            EXPECT_EQ(box->isChecked(), skipSameNames);
            child(d, "BitBtn1")->click();
        });
    };
    withWindow([&](TFm_HappenType* w) {
        importOnce(true);
        child(w, "TB_Import")->click();
        EXPECT_EQ(seams.files.calls.back().filter, kSheetFileFilter);
        QTreeWidgetItem* expense = tree(w)->topLevelItem(1);
        // The row whose parent appears later in the file lands directly under the expense root,
        // after its 19 defaults. The row that follows its parent goes under that parent.
        EXPECT_EQ(childTexts(expense).mid(19), QStringList({"早餐", "吃饭"}));
        EXPECT_EQ(childTexts(item(w, QStringLiteral("吃饭"))), QStringList{"午餐"});

        importOnce(true);
        child(w, "TB_Import")->click();
        // A second import that skips same names adds nothing.
        EXPECT_EQ(tree(w)->topLevelItem(1)->childCount(), 21);

        importOnce(false);
        child(w, "TB_Import")->click();
        // Allowing same names adds the three rows again. The parent row becomes a second root
        // child, and both child rows attach to the first existing parent with that name.
        EXPECT_EQ(tree(w)->topLevelItem(1)->childCount(), 22);
        const auto meals =
            tree(w)->findItems(QStringLiteral("吃饭"), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(meals.size(), 2);
        EXPECT_EQ(childTexts(meals[0]), QStringList({"午餐", "早餐", "午餐"}));
    });
    const QString skipped = QStringLiteral(
        "\n以下各行没有导入（类别不是“收入”或“支出”，或上级分类已是第三级）：\n第5行：红包 其他");
    EXPECT_EQ(seams.prompter.texts(),
              QStringList({QStringLiteral("已导入3个收支分类。") + skipped,
                           QStringLiteral("已导入0个收支分类。\n同名类别未导入：3个。") + skipped,
                           QStringLiteral("已导入3个收支分类。") + skipped}));
}

}  // namespace
}  // namespace pelmora::ledger::test
