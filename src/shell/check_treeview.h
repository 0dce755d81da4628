#pragma once
// TCheckTreeview: a tree with a check box before every node, as the category picker uses it.

#include <QTreeWidget>

namespace pelmora::shell {

class TCheckTreeview final : public QTreeWidget {
    Q_OBJECT
public:
    explicit TCheckTreeview(QWidget* parent = nullptr);
    // Adds a node under `parent` (a top-level node for null) with an unticked check box.
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& text);
    // Whether the node's box is ticked; false for null.
    static bool IsNodeChecked(const QTreeWidgetItem* node);
};

}  // namespace pelmora::shell
