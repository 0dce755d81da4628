// The grid's built-in column menu and the program's additions, driven the way a user reaches
// them: right clicks on the header, the rows and the group panel, then clicks on menu items.

#include <QFileInfo>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

#include "grid_test_support.h"
#include "platform/sheets/sheet_reader.h"
#include "support/scripted_seams.h"
#include "support/text_recorder.h"
#include "ui/grid/column_chooser.h"
#include "ui/grid/grid_export.h"

namespace pelmora::ui::test {
namespace {

using GridMenu = GridFixture;

TEST_F(GridMenu, OpensOnAHeaderWithEveryItemInOrder) {
    // Before the first opening three items carry their design-time captions.
    EXPECT_EQ(item("mipmRestoreDefault")->text(), "显示数据数量");
    EXPECT_EQ(item("mipmGroupPanel")->text(), "分组面板");
    EXPECT_EQ(item("mipmFixBand")->text(), "冻结字段");

    // A right click on the Remark header opens the menu and also records Remark as the grid's menu
    // column, which is the column every later menu command acts on.
    rightClickHeader(col("Remark"));
    ASSERT_TRUE(columnMenu()->isVisible());
    EXPECT_EQ(grid->menuColumn(), col("Remark"));
    // Each pair is an object name and its caption, in menu order. An empty caption marks a
    // separator, which is how the loop below tells the two kinds apart, so a new item needs its
    // row inserted at the matching position or every later index check shifts.
    const std::vector<std::pair<QString, QString>> expected = {
        {"mipmSortAscending", "升序(&A)"},
        {"mipmSortDescending", "降序(&C)"},
        {"mipmLine1", ""},
        {"mipmGroupByThisField", "按此字段分组"},
        {"mipmRemoveThisColumn", "删除列"},
        {"mipmColumnSelector", "字段选择器"},
        {"mipmLine2", ""},
        {"mipmAlignment", "对齐方式"},
        {"mipmBestFit", "最佳列宽(&F)"},
        {"mipmLine3", ""},
        {"mipmBestFitAll", "最佳列宽(所有列)"},
        {"mipmLine4", ""},
        {"mipmRestoreDefault", "显示数据数量"},
        {"mipmLine5", ""},
        {"mipmGroupPanel", "显示分组依据框"},
        {"mipmFixBand", "显示冻结字段"},
        {"mipmLine6", ""},
        {"mipmExport", "输出(&E)..."},
    };
    const QList<QAction*> actions = columnMenu()->actions();
    // The size is asserted first so the indexed loop cannot read past the end of the action list
    // when an item is added or dropped.
    ASSERT_EQ(actions.size(), qsizetype(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actions[qsizetype(i)]->objectName(), expected[i].first);
        // The streamed index names the failing position, since several separators share the
        // mipmLine naming pattern.
        EXPECT_EQ(actions[qsizetype(i)]->isSeparator(), expected[i].second.isEmpty()) << i;
        if (!expected[i].second.isEmpty()) {
            EXPECT_EQ(actions[qsizetype(i)]->text(), expected[i].second);
        }
    }
    // The three alignment items live in a child QMenu found by its object name, not in the
    // top-level action list, so they are read separately and compared in the order left, right,
    // centre.
    QMenu* align = columnMenu()->findChild<QMenu*>("mipmAlignmentMenu");
    ASSERT_NE(align, nullptr);
    QStringList alignItems;
    for (QAction* a : align->actions()) alignItems << a->objectName() + "=" + a->text();
    EXPECT_EQ(alignItems, QStringList({"mipmAlignLeft=左对齐(&L)", "mipmAlignRight=右对齐(&R)", "mipmAlignCenter=居中(&C)"}));
    // Seven items must carry an icon; mipmBestFit is checked below as an item that has none.
    for (const char* pictured : {"mipmSortAscending", "mipmSortDescending", "mipmRemoveThisColumn", "mipmAlignLeft",
                                 "mipmAlignRight", "mipmAlignCenter", "mipmGroupPanel"})
        EXPECT_FALSE(columnMenu()->findChild<QAction*>(pictured)->icon().isNull()) << pictured;
    EXPECT_TRUE(item("mipmBestFit")->icon().isNull());
    columnMenu()->hide();
}

// A user popup menu is installed and the system menu is switched off. After that, a header right
// click opens neither menu, while right clicks on rows and on the footer open the user menu.
TEST_F(GridMenu, NotShowSysMenuSilencesTheHeaderWhileTheUserMenuServesTheRows) {
    QMenu user;
    user.addAction("删除");
    grid->setUserPopupMenu(&user);
    grid->setNotShowSysMenu(true);

    rightClickHeader(col("Source"));
    EXPECT_FALSE(columnMenu()->isVisible());
    EXPECT_FALSE(user.isVisible());
    EXPECT_EQ(grid->menuColumn(), col("Source"));  // remembered all the same

    rightClickRow(2);
    EXPECT_TRUE(user.isVisible());
    // A row right click resets the menu column to null, replacing the Source column remembered
    // from the header click above.
    EXPECT_EQ(grid->menuColumn(), nullptr);
    user.hide();

    // The user menu also serves the footer; the group panel away from a button opens nothing.
    grid->setFooterVisible(true);
    // The click is sent straight to the footer widget, five pixels in from its top-left corner.
    QTest::mouseClick(grid->footer(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_TRUE(user.isVisible());
    user.hide();
    grid->setGroupPanelVisible(true);
    // Five pixels in from the right edge of the panel, where no column button lies because nothing
    // is grouped yet.
    rightClickGroupPanel(QPoint(grid->groupPanel()->width() - 5, 5));
    EXPECT_FALSE(user.isVisible());
    EXPECT_FALSE(columnMenu()->isVisible());
}

// Destroying the QMenu must clear the grid's pointer to it: afterwards the grid reports no user
// menu, and a row right click opens no menu at all.
TEST_F(GridMenu, AForgottenUserMenuIsNoLongerOpened) {
    auto user = std::make_unique<QMenu>();
    grid->setUserPopupMenu(user.get());
    user.reset();
    EXPECT_EQ(grid->userPopupMenu(), nullptr);
    rightClickRow(0);  // nothing to open, nothing to crash
    EXPECT_FALSE(columnMenu()->isVisible());
}

TEST_F(GridMenu, SortItemsSortTheRowsAndCarryTheCheckMark) {
    // Reads PayOut's display text for rows 0 to recordCount-1 and joins it with spaces, so any
    // change the sort makes to row order shows up as a change in one string.
    auto payouts = [&] {
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r) out << grid->datasetModel()->displayText(r, col("PayOut")->index());
        return out.join(' ');
    };
    rightClickHeader(col("PayOut"));
    EXPECT_FALSE(item("mipmSortAscending")->isChecked());
    EXPECT_FALSE(item("mipmSortDescending")->isChecked());
    clickItem(columnMenu(), "mipmSortAscending");
    // These are the six PayOut values in ascending order. The descending result below is the exact
    // reverse because no two values are equal.
    EXPECT_EQ(payouts(), "0.00 4.00 12.00 35.50 120.00 299.90");

    rightClickHeader(col("PayOut"));
    // Each sort item's check mark mirrors the menu column's current order, so after an ascending
    // sort only the ascending item is checked.
    EXPECT_TRUE(item("mipmSortAscending")->isChecked());
    EXPECT_FALSE(item("mipmSortDescending")->isChecked());
    clickItem(columnMenu(), "mipmSortDescending");
    EXPECT_EQ(payouts(), "299.90 120.00 35.50 12.00 4.00 0.00");

    rightClickHeader(col("PayOut"));
    EXPECT_FALSE(item("mipmSortAscending")->isChecked());
    EXPECT_TRUE(item("mipmSortDescending")->isChecked());
    columnMenu()->hide();
    rightClickHeader(col("Income"));  // another column is not sorted
    EXPECT_FALSE(item("mipmSortAscending")->isChecked());
    EXPECT_FALSE(item("mipmSortDescending")->isChecked());
    columnMenu()->hide();
}

TEST_F(GridMenu, HidingColumnsDownToOneDisablesRemovingTheLast) {
    // headerColumns() is read again on each pass and shrinks by one after every removal. The
    // ASSERT inside stops the loop if the remove item is ever disabled before a single column is
    // left.
    while (grid->headerColumns().size() > 1) {
        GridColumn* first = grid->headerColumns().front();
        rightClickHeader(first);
        ASSERT_TRUE(item("mipmRemoveThisColumn")->isEnabled());
        EXPECT_EQ(item("mipmRemoveThisColumn")->text(), "删除列");
        clickItem(columnMenu(), "mipmRemoveThisColumn");
        // Removing a column hides both the column and its header section; the column object stays
        // in the grid.
        EXPECT_FALSE(first->isVisible());
        EXPECT_TRUE(grid->header()->isSectionHidden(first->index()));
    }
    GridColumn* last = grid->headerColumns().front();
    // FamilyMemberName is last in header order, so it is the one column left, and the menu
    // disables the remove item for it.
    EXPECT_EQ(last, col("FamilyMemberName"));
    rightClickHeader(last);
    EXPECT_FALSE(item("mipmRemoveThisColumn")->isEnabled());
    columnMenu()->hide();
}

TEST_F(GridMenu, GroupingByAFieldShowsThePanelAndMovesTheColumnIntoIt) {
    ASSERT_FALSE(grid->isGroupPanelVisible());
    rightClickHeader(col("Source"));
    // Grouping through the menu turns the group panel on, hides the column's header section, and
    // rebuilds the model as group rows with the entries beneath them.
    ASSERT_TRUE(item("mipmGroupByThisField")->isEnabled());
    clickItem(columnMenu(), "mipmGroupByThisField");

    EXPECT_TRUE(grid->isGroupPanelVisible());
    EXPECT_TRUE(grid->groupPanel()->isVisible());
    EXPECT_EQ(grid->groupColumns(), std::vector<GridColumn*>{col("Source")});
    EXPECT_TRUE(grid->header()->isSectionHidden(col("Source")->index()));
    // Four categories, each a group row holding its entries.
    GridModel* m = grid->model();
    // The six records fall into four Source values, so the top level has four group rows. Their
    // child counts must add up to all six records.
    ASSERT_EQ(m->rowCount(), 4);
    int entries = 0;
    for (int g = 0; g < 4; ++g) {
        EXPECT_TRUE(m->isGroupRow(m->index(g, 0)));
        entries += m->rowCount(m->index(g, 0));
    }
    EXPECT_EQ(entries, 6);

    // The column's button in the panel opens the same menu, adjusted for a grouped column.
    rightClickGroupPanel(groupButton(0).center());
    ASSERT_TRUE(columnMenu()->isVisible());
    EXPECT_EQ(grid->menuColumn(), col("Source"));
    EXPECT_FALSE(item("mipmGroupByThisField")->isEnabled());
    // For a grouped column the remove item's caption changes, and clicking it ungroups the column
    // rather than hiding it.
    EXPECT_EQ(item("mipmRemoveThisColumn")->text(), "取消按此字段分组");
    EXPECT_TRUE(item("mipmRemoveThisColumn")->isEnabled());
    EXPECT_EQ(item("mipmGroupPanel")->text(), "隐藏分组依据框");
    clickItem(columnMenu(), "mipmRemoveThisColumn");
    EXPECT_TRUE(grid->groupColumns().empty());
    // Ungrouping does not put Source back in the header; it stays hidden while the model returns
    // to six flat rows.
    EXPECT_FALSE(col("Source")->isVisible());
    EXPECT_EQ(grid->model()->rowCount(), 6);
}

TEST_F(GridMenu, TheGroupPanelItemTogglesThePanelAndItsHint) {
    rightClickHeader(col("Source"));
    // Each click on the item flips the panel between shown and hidden, and the caption is
    // rewritten on every opening to offer the opposite action.
    EXPECT_EQ(item("mipmGroupPanel")->text(), "显示分组依据框");
    clickItem(columnMenu(), "mipmGroupPanel");
    EXPECT_TRUE(grid->groupPanel()->isVisible());
    // The empty panel shows its hint; once a column groups the rows, the column's button instead.
    EXPECT_EQ(pelmora::test::PaintedTexts(grid->groupPanel()), QStringList{"拖动字段到此处按照字段分组"});
    ASSERT_TRUE(grid->groupBy(col("Source")));
    EXPECT_EQ(pelmora::test::PaintedTexts(grid->groupPanel()), QStringList{col("Source")->caption()});
    // Ungrouping leaves the panel shown, so the next opening of the menu offers to hide it.
    grid->ungroup(col("Source"));
    rightClickHeader(col("Source"));
    EXPECT_EQ(item("mipmGroupPanel")->text(), "隐藏分组依据框");
    clickItem(columnMenu(), "mipmGroupPanel");
    EXPECT_FALSE(grid->groupPanel()->isVisible());
}

// One case of the footer test: whether footer sums are set up, the grid's showRecorderSum flag,
// and the three footer texts expected once the count is on. An empty string means that footer cell
// shows nothing.
struct CountCase {
    const char* name;
    bool sums;
    bool showRecorderSum;
    const char* firstFooter;  // under the first visible column
    const char* incomeFooter;
    const char* payoutFooter;
};

class RowCountFooter : public GridFixture, public ::testing::WithParamInterface<CountCase> {};

TEST_P(RowCountFooter, ShowsTheCountUnderTheFirstColumnAndHidesItAgain) {
    const CountCase& c = GetParam();
    if (c.sums) {
        // The format string has a positive section and a negative section separated by a
        // semicolon.
        col("Source")->setFooterText("合计：");
        col("Income")->setFooterSum(",0.00;-,0.00");
        col("PayOut")->setFooterSum(",0.00;-,0.00");
    }
    grid->setShowRecorderSum(c.showRecorderSum);
    // Hiding RecordID makes RecordDate the first visible column, which is why the case strings are
    // checked under RecordDate.
    grid->headerColumns().front()->setVisible(false);  // the count goes under the first visible one
    ASSERT_FALSE(grid->footer()->isVisible());

    rightClickHeader(col("Remark"));
    EXPECT_EQ(item("mipmRestoreDefault")->text(), "显示数据数量");
    clickItem(columnMenu(), "mipmRestoreDefault");
    EXPECT_TRUE(grid->disCount());
    EXPECT_TRUE(grid->footer()->isVisible());
    EXPECT_EQ(grid->footerText(col("RecordDate")), c.firstFooter);
    EXPECT_EQ(grid->footerText(col("Income")), c.incomeFooter);
    EXPECT_EQ(grid->footerText(col("PayOut")), c.payoutFooter);

    // The count follows the rows.
    add({"2024-03-20", "餐饮", "夜宵", 0, 20, "张三"});
    // Only without showRecorderSum does the first visible column carry the count; adding a seventh
    // row turns "6" into "7".
    if (!c.showRecorderSum) {
        EXPECT_EQ(grid->footerText(col("RecordDate")), "7");
    }

    rightClickHeader(col("Remark"));
    EXPECT_EQ(item("mipmRestoreDefault")->text(), "不显示数据数量");
    // Clicking the item a second time turns the count off and hides the footer again, as the
    // toggled caption above promises.
    clickItem(columnMenu(), "mipmRestoreDefault");
    EXPECT_FALSE(grid->disCount());
    EXPECT_FALSE(grid->footer()->isVisible());
}

// With sums set and showRecorderSum off, the count replaces the sums, so Income and PayOut show
// nothing. With showRecorderSum on, the first column stays empty and the sums remain. PayOut is 0
// + 4 + 12 + 35.5 + 120 + 299.9 = 471.40.
INSTANTIATE_TEST_SUITE_P(
    Cases, RowCountFooter,
    ::testing::Values(CountCase{"NoSums", false, false, "6", "", ""},
                      CountCase{"SumsGiveWayToTheCount", true, false, "6", "", ""},
                      CountCase{"ShowRecorderSumKeepsTheSums", true, true, "", "8,000.00", "471.40"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GridMenu, TheChooserCheckMarkFollowsTheBoxEvenWhenClosedByItself) {
    col("Remark")->setVisible(false);
    // RecordID is made both non-customizable and hidden, so the chooser leaves it out. Remark,
    // hidden but still customizable, is the single entry, listed under its caption.
    col("RecordID")->setCustomizable(false);
    col("RecordID")->setVisible(false);
    rightClickHeader(col("Source"));
    EXPECT_FALSE(item("mipmColumnSelector")->isChecked());
    clickItem(columnMenu(), "mipmColumnSelector");
    auto* chooser = qobject_cast<ColumnChooser*>(grid->columnChooser());
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_EQ(chooser->windowTitle(), "字段列表(拖动字段到列表头恢复字段)");
    ASSERT_EQ(chooser->list()->count(), 1);  // the window's own hidden column is not offered
    EXPECT_EQ(chooser->list()->item(0)->text(), "说明");

    rightClickHeader(col("Source"));
    // The menu's check mark follows whether the chooser window is visible.
    EXPECT_TRUE(item("mipmColumnSelector")->isChecked());
    columnMenu()->hide();
    // The window is closed by its own close(), bypassing the menu, yet the next opening of the
    // menu must still show the item unchecked.
    chooser->close();  // the box's own close button
    rightClickHeader(col("Source"));
    EXPECT_FALSE(item("mipmColumnSelector")->isChecked());
    clickItem(columnMenu(), "mipmColumnSelector");
    EXPECT_TRUE(chooser->isVisible());
    rightClickHeader(col("Source"));
    clickItem(columnMenu(), "mipmColumnSelector");  // unchecking closes it
    EXPECT_FALSE(chooser->isVisible());
}

TEST_F(GridMenu, AlignmentItemsSetTheColumnsAlignmentAndCheckIt) {
    const std::vector<std::pair<const char*, Qt::Alignment>> cases = {
        {"mipmAlignRight", Qt::AlignRight}, {"mipmAlignCenter", Qt::AlignHCenter}, {"mipmAlignLeft", Qt::AlignLeft}};
    // Income, a number column, starts right-aligned. The loop below then drives Remark through all
    // three alignments.
    EXPECT_EQ(col("Income")->alignment(), Qt::AlignRight);  // numbers start on the right
    for (const auto& [name, alignment] : cases) {
        rightClickHeader(col("Remark"));
        QMenu* align = columnMenu()->findChild<QMenu*>("mipmAlignmentMenu");
        // trigger() fires the action directly, without opening the submenu, so no pointer position
        // is needed.
        align->findChild<QAction*>(name)->trigger();
        columnMenu()->hide();
        EXPECT_EQ(col("Remark")->alignment(), alignment) << name;
        const QModelIndex cell = grid->model()->indexOfViewRow(0, col("Remark")->index());
        // Masked with AlignHorizontal_Mask so that any vertical flags in the role value do not
        // affect the comparison.
        EXPECT_EQ(Qt::Alignment(cell.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask, alignment);
        rightClickHeader(col("Remark"));
        // Only the item just triggered may be checked; the other two must be clear.
        for (const auto& [other, _] : cases)
            EXPECT_EQ(align->findChild<QAction*>(other)->isChecked(), std::string(other) == name) << other;
        columnMenu()->hide();
    }
}

TEST_F(GridMenu, BestFitWidensToTheLongestText) {
    // Both columns start too narrow at 10 pixels, so any fitting shows as a larger width.
    col("Remark")->setWidth(10);
    col("Source")->setWidth(10);
    headerCommand(col("Remark"), "mipmBestFit");
    const int fitted = col("Remark")->width();
    // The fitted width must at least hold the remark text measured in the view's font, and the
    // header section must take the same width.
    EXPECT_GE(fitted, grid->view()->fontMetrics().horizontalAdvance("三月工资"));
    EXPECT_EQ(grid->header()->sectionSize(col("Remark")->index()), fitted);
    EXPECT_EQ(col("Source")->width(), 10);
    // Fitting one column leaves Source at 10. Fitting all columns then widens Source at least to
    // its caption as measured in the header's font.
    headerCommand(col("Remark"), "mipmBestFitAll");
    EXPECT_GE(col("Source")->width(), grid->header()->fontMetrics().horizontalAdvance("收支分类"));
}

TEST_F(GridMenu, TheFrozenBandItemAddsAndRemovesTheBand) {
    rightClickHeader(col("Source"));
    EXPECT_EQ(item("mipmFixBand")->text(), "显示冻结字段");
    // Turning the band on creates a visible frozen view before any column is frozen.
    clickItem(columnMenu(), "mipmFixBand");
    ASSERT_TRUE(grid->hasFrozenBand());
    ASSERT_NE(grid->frozenView(), nullptr);
    EXPECT_TRUE(grid->frozenView()->isVisible());

    // Freezing Remark shows its section in the frozen view's header, hides it in the main header,
    // and moves it to the front of columnsInOrder.
    grid->setColumnFrozen(col("Remark"), true);
    EXPECT_FALSE(grid->frozenView()->header()->isSectionHidden(col("Remark")->index()));
    EXPECT_TRUE(grid->header()->isSectionHidden(col("Remark")->index()));
    EXPECT_EQ(grid->columnsInOrder().front(), col("Remark"));
    // The frozen view's header opens the menu as well.
    rightClickHeader(col("Remark"), grid->frozenView());
    EXPECT_EQ(grid->menuColumn(), col("Remark"));
    EXPECT_EQ(item("mipmFixBand")->text(), "隐藏冻结字段");
    // Removing the band destroys the frozen view and gives Remark its section in the main header
    // back.
    clickItem(columnMenu(), "mipmFixBand");
    EXPECT_FALSE(grid->hasFrozenBand());
    EXPECT_EQ(grid->frozenView(), nullptr);
    EXPECT_FALSE(grid->header()->isSectionHidden(col("Remark")->index()));
}

// The fixture adds a temporary folder for the exported files, asserted valid after the base setup,
// and scripted seams. Tests queue the paths and file types the file dialog returns, then read back
// its recorded calls and any prompter messages.
class GridExport : public GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
    }
    // Joins a UTF-8 file name onto the temporary folder.
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    QTemporaryDir dir;
    pelmora::test::ScopedSeams seams;
};

TEST_F(GridExport, TheMenuWritesAWorkbookWithTypedCells) {
    // A footer sum on Income makes the export write a footer row below the data.
    col("Income")->setFooterSum(",0.00");
    grid->setFooterVisible(true);
    seams.files.paths.push_back(path("rows"));  // no extension: a workbook
    headerCommand(col("Source"), "mipmExport");
    ASSERT_EQ(seams.files.calls.size(), 1u);
    // The filter lists the workbook type first and HTML second; the file type indexes used in a
    // later test follow this order.
    EXPECT_EQ(seams.files.calls[0].filter, "EXCEL(*.xlsx)|*.xlsx|HTML(*.htm)|*.htm");
    // The dialog's start folder must be an absolute path whose last component is "Data".
    EXPECT_EQ(QFileInfo(seams.files.calls[0].dir).fileName(), "Data");
    EXPECT_TRUE(QDir::isAbsolutePath(seams.files.calls[0].dir)) << "never the working folder";
    EXPECT_TRUE(seams.prompter.asked.empty());

    sheets::SheetData sheet;
    ASSERT_TRUE(sheets::readSheet(path("rows.xlsx"), sheet));
    EXPECT_EQ(sheet.lastRow(), 8);  // heading, six rows, footer
    // Seven columns: every grid column, with the cell grid numbered from 1.
    EXPECT_EQ(sheet.lastColumn(), 7);
    EXPECT_EQ(sheet.cell(1, 1), "记录号");
    EXPECT_EQ(sheet.cell(1, 5), "收入");
    EXPECT_EQ(sheet.cell(2, 2), "2024-03-01");  // a date cell
    EXPECT_EQ(sheet.cell(2, 5), "8000");        // a number
    EXPECT_EQ(sheet.cell(6, 4), "010010");      // text that looks like a number stays text
    EXPECT_EQ(sheet.cell(3, 3), "餐饮");
    // Row 8 is the footer row; the Income sum reads back as 8000, without the format's thousands
    // separator.
    EXPECT_EQ(sheet.cell(8, 5), "8000");
}

TEST_F(GridExport, TheHtmlTypeWritesAnHtmFileAndCancellingWritesNothing) {
    seams.files.paths.push_back(path("rows.htm"));
    headerCommand(col("Source"), "mipmExport");
    QFile page(path("rows.htm"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    EXPECT_TRUE(html.contains("收支分类"));
    EXPECT_TRUE(html.contains("三月工资"));
    EXPECT_TRUE(html.contains("299.90"));

    // Only one path was queued, so this export writes nothing. The dialog is still called, as the
    // count of 2 shows, and the folder keeps only the first file.
    headerCommand(col("Source"), "mipmExport");  // the dialog is cancelled
    EXPECT_EQ(seams.files.calls.size(), 2u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"rows.htm"}));
    EXPECT_TRUE(seams.prompter.asked.empty());
}

TEST_F(GridExport, TheChosenFileTypeDecidesForANameWithoutExtension) {
    seams.files.paths = {path("page"), path("book"), path("typed.xls")};
    // The types pair with the paths in order: 1 (HTML) for "page", 0 (workbook) for "book", and 1
    // for "typed.xls". The ".xls" typed by the user overrides the HTML choice, and that file is
    // written as typed.xlsx.
    seams.files.fileTypes = {1, 0, 1};
    for (int i = 0; i < 3; ++i) headerCommand(col("Source"), "mipmExport");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              QStringList({"book.xlsx", "page.htm", "typed.xlsx"}));
    QFile page(path("page.htm"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    // An HTML export begins with a doctype line.
    EXPECT_TRUE(page.readAll().startsWith("<!DOCTYPE html>"));
    sheets::SheetData sheet;
    EXPECT_TRUE(sheets::readSheet(path("book.xlsx"), sheet));
    // readXlsx rather than readSheet, so typed.xlsx must hold workbook content, not HTML under a
    // workbook name.
    EXPECT_TRUE(sheets::readXlsx(path("typed.xlsx"), sheet));  // a typed extension wins
    EXPECT_TRUE(seams.prompter.asked.empty());
}

TEST_F(GridExport, AFailedWriteIsReportedAndLeavesNoFile) {
    // The subfolder "missing" does not exist, so the write fails, and the failure must show
    // exactly one error message and leave no file behind.
    seams.files.paths.push_back(path("missing/rows.xlsx"));
    headerCommand(col("Source"), "mipmExport");
    ASSERT_EQ(seams.prompter.asked.size(), 1u);
    EXPECT_EQ(seams.prompter.asked[0].kind, platform::MessageKind::Error);
    EXPECT_FALSE(QFile::exists(path("missing/rows.xlsx")));
}

TEST_F(GridExport, ExportGridToXlsWritesOnlyTheSelectionWhenAsked) {
    // Rows are selected in the order 4, then 1. The sheet lists them in grid order, row 1 first,
    // so it has a heading row plus two data rows: lastRow 3.
    grid->selectRows({4, 1});
    ASSERT_TRUE(ExportGridToXls(grid.get(), path("sel.xlsx"), false));
    sheets::SheetData sheet;
    ASSERT_TRUE(sheets::readSheet(path("sel.xlsx"), sheet));
    EXPECT_EQ(sheet.lastRow(), 3);
    EXPECT_EQ(sheet.cell(2, 4), "午饭");  // in the grid's order
    EXPECT_EQ(sheet.cell(3, 4), "010010");
}

}  // namespace
}  // namespace pelmora::ui::test
