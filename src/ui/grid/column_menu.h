#pragma once
// The built-in column menu of the data grid, opened by a right click on a column header or on
// a grouped column's button in the group panel. Its items, in order, with their object names
// (window code and tests find them with findChild<QAction*>(name)):
//
//   mipmSortAscending     "升序(&A)"            sort by the column, ascending (checked when so)
//   mipmSortDescending    "降序(&C)"            sort by the column, descending (checked when so)
//   mipmLine1             separator
//   mipmGroupByThisField  "按此字段分组"        show the group panel, group by the column last;
//                                               enabled only when the grid can group by it
//   mipmRemoveThisColumn  "删除列" / "取消按此字段分组"   hide the column (and ungroup it);
//                                               enabled for a grouped column, and for another
//                                               only while more than one column is shown
//   mipmColumnSelector    "字段选择器"          check mark toggles the column chooser
//   mipmLine2             separator
//   mipmAlignment         "对齐方式"            sub-menu (object name of the QMenu:
//                                               mipmAlignmentMenu) with mipmAlignLeft "左对齐(&L)",
//                                               mipmAlignRight "右对齐(&R)", mipmAlignCenter
//                                               "居中(&C)", the column's alignment checked
//   mipmBestFit           "最佳列宽(&F)"        best fit of the column
//   mipmLine3             separator
//   mipmBestFitAll        "最佳列宽(所有列)"    best fit of every column
//   mipmLine4             separator
//   mipmRestoreDefault    "显示数据数量" / "不显示数据数量"   toggle DisCount
//   mipmLine5             separator
//   mipmGroupPanel        "显示分组依据框" / "隐藏分组依据框" toggle the group panel
//   mipmFixBand           "显示冻结字段" / "隐藏冻结字段"     toggle the frozen band
//   mipmLine6             separator
//   mipmExport            "输出(&E)..."         export the rows
//
// The menu itself is named "pmColumnMenu". Until it first opens, items 12, 14 and 15 read
// "显示数据数量", "分组面板" and "冻结字段"; every opening sets the captions, checks and enabled
// states for the column.

#include <QMenu>

namespace pelmora::ui {

class GridColumn;
class TdxDBGrid;

class ColumnMenu : public QMenu {
    Q_OBJECT
public:
    explicit ColumnMenu(TdxDBGrid* grid);

    // Applies the opening rules for the column.
    void updateFor(GridColumn* column);
    // Updates the menu for the column and opens it at the global position.
    void popupFor(GridColumn* column, const QPoint& globalPos);
    // The item of that object name.
    QAction* item(const QString& name) const;

private:
    QAction* add(QMenu* menu, const char* name, const QString& caption, const QIcon& icon = {},
                 bool checkable = false);
    void addLine(const char* name);
    void sort(bool descending);

    TdxDBGrid* grid_;
};

}  // namespace pelmora::ui
