#pragma once
// The context menu of a tree of nodes (document folders, note categories).

class QAction;
class QMenu;
class QWidget;

namespace pelmora::ui {
class DBTreeView;
}

namespace pelmora::tools {

// The menu "PM_Tree" owned by `owner`: "添加子节点", "添加同级节点", "重命名" (renaming the
// current node in `tree`) and "删除节点", popped up where `tree` asks for its context menu. The
// caller connects the adding and deleting entries and may append entries of its own.
struct NodeTreeMenu {
    QMenu* menu = nullptr;
    QAction* addChild = nullptr;
    QAction* addSibling = nullptr;
    QAction* deleteNode = nullptr;
};

NodeTreeMenu MakeNodeTreeMenu(QWidget* owner, ui::DBTreeView* tree);

}  // namespace pelmora::tools
