#pragma once
// The category dialog TFm_GoodType "物品分类维护": the user's goods categories as a tree of any
// depth (TreeView1) beside the selected category's "物品分类名称" (Edt_GoodTypeName) and "说明"
// (Edt_Remark) with "保存(&S)" (Btn_Save), "取消(&C)" (Btn_Cancel) and a status line
// (Lbl_Status); the tool bar "添加(&A)" (TB_Add, a category beside the selected one),
// "添加子类(&S)" (TB_AddChild, below it; not below the fourth level), "删除(&D)" (TB_Delete, not
// for a category with sub-categories), "退出(&X)" (TB_Exit); and the tree's context menu
// "添加分类", "添加子类" (also below the fourth level), "删除" (N_AddType, N_AddChild, N_Delete),
// all disabled for a right click beside the nodes. The rules are GoodTypeBook's (goods_types.h).
//
// Selecting a node reads the categories again and shows the selected one; a name typed but not
// saved is then dropped, and its node shows the stored name again. Leaving the name field shows
// the typed name on the node. With no category left, "添加(&A)" adds a top-level one.

#include <QDialog>

#include "goods/goods_types.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace pelmora::ui {
class DataSource;
}

namespace pelmora::goods {

class TFm_GoodType final : public QDialog {
    Q_OBJECT
public:
    explicit TFm_GoodType(QWidget* owner = nullptr);
    ~TFm_GoodType() override;

    GoodTypeBook& book() { return book_; }
    QTreeWidget* tree() const { return typesTree_; }

private:
    void fillTree();
    void onCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void updateCommands();
    void onContextMenu(const QPoint& pos);
    // Adds a category beside (child false) or below (child true) the selected node.
    void addCategory(bool child);
    void onDeleteClicked();
    void onNameEdited();
    void onSaveClicked();
    void onCancelClicked();

    GoodTypeBook book_;
    ui::DataSource* typesSource_;
    QTreeWidget* typesTree_;
    QLineEdit* nameEdit_;
    QLineEdit* remarkEdit_;
    QPushButton* saveButton_;
    QPushButton* cancelButton_;
    QLabel* statusLabel_;
    QToolButton* addButton_;
    QToolButton* addChildButton_;
    QToolButton* deleteButton_;
    QMenu* popupMenu_;
    QAction* addTypeItem_;
    QAction* addChildItem_;
    QAction* deleteItem_;
};

// Creates the dialog, shows it modally and frees it; the open goods window then shows the
// categories as they are in its filter.
void ShowGoodTypeDialog(QWidget* owner = nullptr);

}  // namespace pelmora::goods
