/*
 * Builds a tree widget whose nodes each carry an unticked check box when added through addNode,
 * and reads a node's tick in the first column.
 */
#include "shell/check_treeview.h"

namespace pelmora::shell {

TCheckTreeview::TCheckTreeview(QWidget* parent) : QTreeWidget(parent) { setHeaderHidden(true); }

QTreeWidgetItem* TCheckTreeview::addNode(QTreeWidgetItem* parent, const QString& text) {
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    node->setText(0, text);
    node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
    node->setCheckState(0, Qt::Unchecked);
    return node;
}

bool TCheckTreeview::IsNodeChecked(const QTreeWidgetItem* node) {
    return node && node->checkState(0) == Qt::Checked;
}

}  // namespace pelmora::shell
