#pragma once
// Picks a category in a category drop-down as a user does: the focus on the box, F4 to drop the
// tree down, then a click on the category's item, which closes the tree.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTreeWidget>

#include "ledger/widgets/category_drop_down.h"
#include "ledger/widgets/category_tree_items.h"
#include "support/typing.h"

namespace pelmora::ledger::test {

inline void pickCategory(CategoryDropDown* box, int id) {
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isVisible());
    QApplication::setActiveWindow(box->window());
    box->setFocus();
    QTest::keyClick(box, Qt::Key_F4);
    QTreeWidget* tree = box->tree();
    ASSERT_TRUE(tree->isVisible()) << "the tree drops down";
    QTreeWidgetItem* item = FindCategoryItem(tree, id);
    ASSERT_NE(item, nullptr) << "category " << id << " is not offered";
    ASSERT_NO_FATAL_FAILURE(pelmora::test::clickItem(tree, tree->indexFromItem(item)));
    ASSERT_FALSE(tree->isVisible()) << "the tree closes on the click";
    ASSERT_EQ(box->categoryId(), id);
}

}  // namespace pelmora::ledger::test
