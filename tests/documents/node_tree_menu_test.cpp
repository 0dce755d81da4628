/*
 * Checks that MakeNodeTreeMenu builds the popup for a DBTreeView fed by a one-row dataset through
 * a DataSource. It checks the menu's entries in order, that the returned struct points at the same
 * actions, that the third entry starts an in-place edit of the selected node, and that the tree's
 * context-menu signal pops the menu up.
 */
#include "documents/widgets/node_tree_menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <memory>

#include "engine/dataset.h"
#include "ui/controls/db_tree.h"
#include "ui/data_source.h"

namespace pelmora::tools {
namespace {

using engine::FieldType;

// The menu's entries in order, the rename entry working on the tree, and the popup on the
// tree's context-menu request.
TEST(NodeTreeMenu, HoldsTheNodeEntriesRenamesInTheTreeAndPopsUpOverIt) {
    engine::Dataset ds;
    ds.setFieldDefs({{"RecordID", FieldType::AutoInc, 0},
                     {"TypeName", FieldType::String, 10},
                     {"ParentNodeID", FieldType::Integer, 0}});
    ds.createDataSet();
    ds.append();
    ds.field("TypeName").setAsString(QStringLiteral("家庭"));
    // ParentNodeID 0 makes the row a top-level node; AutoInc gives it RecordID 1, which is the key
    // selected below.
    ds.field("ParentNodeID").setAsInteger(0);
    ds.post();
    ui::DataSource source;
    source.setDataSet(&ds);
    QWidget owner;
    auto* tree = new ui::DBTreeView(&source, "RecordID", "ParentNodeID", "TypeName", &owner);
    // The owner and tree are sized and shown so that the in-place editor can become visible.
    owner.resize(300, 400);
    tree->resize(300, 400);
    owner.show();

    const NodeTreeMenu m = MakeNodeTreeMenu(&owner, tree);
    ASSERT_NE(m.menu, nullptr);
    EXPECT_EQ(m.menu->objectName(), "PM_Tree");
    QStringList entries;
    for (QAction* a : m.menu->actions()) entries << a->objectName() + QLatin1Char('=') + a->text();
    EXPECT_EQ(entries, QStringList({"N_AddChild=添加子节点", "N_AddSibling=添加同级节点", "N_Rename=重命名",
                                    "N_DeleteNode=删除节点"}));
    // Only these three entries have struct fields, so the rename entry is reached by its position,
    // index 2.
    EXPECT_EQ(m.menu->actions().at(0), m.addChild);
    EXPECT_EQ(m.menu->actions().at(1), m.addSibling);
    EXPECT_EQ(m.menu->actions().at(3), m.deleteNode);

    tree->selectKey(QStringLiteral("1"));
    m.menu->actions().at(2)->trigger();
    bool editing = false;
    // The editor counts if any QLineEdit child of the tree is visible.
    for (QLineEdit* e : tree->findChildren<QLineEdit*>()) editing = editing || e->isVisible();
    EXPECT_TRUE(editing) << "重命名 opens the tree's in-place editor";

    // Checking that the menu is hidden first shows that the signal alone makes it appear.
    EXPECT_FALSE(m.menu->isVisible());
    Q_EMIT tree->customContextMenuRequested(QPoint(10, 10));
    EXPECT_TRUE(m.menu->isVisible());
    m.menu->close();

    // Unhooks the tree from the source, and the source from the dataset, before the locals go out
    // of scope.
    tree->setDataSource(nullptr);
    source.setDataSet(nullptr);
}

}  // namespace
}  // namespace pelmora::tools
