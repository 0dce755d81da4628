// The goods categories without their dialog: the tree of any depth and the dialog's rules for
// adding, saving and deleting.

#include "goods/goods_types.h"

#include "goods/goods_fixture.h"

namespace pelmora::goods::test {
namespace {

using platform::Answer;

// "name(level)" depth first, children in brackets.
QString outline(const std::vector<ledger::CategoryNode>& nodes) {
    // Recurses into the children, so the string shows the whole depth, as in "A(1)[B(2)]".
    // Siblings are joined by a space in the order the builder returned them.
    QStringList parts;
    for (const ledger::CategoryNode& n : nodes) {
        QString part = QStringLiteral("%1(%2)").arg(n.text).arg(n.level);
        if (!n.children.empty()) part += QLatin1Char('[') + outline(n.children) + QLatin1Char(']');
        parts << part;
    }
    return parts.join(u' ');
}

class GoodTypesTest : public GoodsTest {};

TEST_F(GoodTypesTest, TheTreeHasAnyDepthInTableOrderAndLeavesOutWhatHangsNowhere) {
    // A chain five levels deep below one root shows the builder has no depth limit. The other
    // user's category and the one whose parent 999 does not exist are both left out.
    const int home = addType(QStringLiteral("家居"));
    const int kitchen = addType(QStringLiteral("厨房"), home);
    addType(QStringLiteral("电器类"));
    const int pots = addType(QStringLiteral("锅具"), kitchen);
    const int iron = addType(QStringLiteral("铁锅"), pots);
    addType(QStringLiteral("炒锅"), iron);  // the fifth level
    addType(QStringLiteral("卧室"), home);
    addType(QStringLiteral("别人的"), 0, 2);
    addType(QStringLiteral("无主"), 999);  // its parent is gone
    EXPECT_EQ(outline(LoadGoodTypeTree(kUser)),
              "家居(1)[厨房(2)[锅具(3)[铁锅(4)[炒锅(5)]]] 卧室(2)] 电器类(1)");
}

TEST_F(GoodTypesTest, RowsThatNameEachOtherAsParentsDoNotHangTheBuilder) {
    // 甲 and 乙 name each other as parent and 丁 names itself, so none of them reaches a top-level
    // node. The builder must drop them rather than loop, leaving only 丙.
    const int a = addType(QStringLiteral("甲"), 0);
    const int b = addType(QStringLiteral("乙"), a);
    pelmora::test::editRow(kGoodTypeTable, a,
                           [b](Dataset& ds) { ds.field("ParentRecordID").setAsInteger(b); });
    addType(QStringLiteral("丙"));
    const int selfParent = addType(QStringLiteral("丁"));
    pelmora::test::editRow(kGoodTypeTable, selfParent, [selfParent](Dataset& ds) {
        ds.field("ParentRecordID").setAsInteger(selfParent);
    });
    EXPECT_EQ(outline(LoadGoodTypeTree(kUser)), "丙(1)");
}

TEST_F(GoodTypesTest, CategoriesAreAddedBesideAndBelowAndSaved) {
    const int top = addType(QStringLiteral("家电"));
    GoodTypeBook book(kUser);
    ASSERT_TRUE(book.load());
    // addCategory takes the parent id, with 0 meaning the top level, and returns the new id. It
    // also selects the new node, which is why selectedId is the sibling added last. Both new nodes
    // are named 新增分类.
    const int child = book.addCategory(top);
    ASSERT_GT(child, 0);
    const int sibling = book.addCategory(0);
    ASSERT_GT(sibling, 0);
    EXPECT_EQ(outline(book.tree()), "家电(1)[新增分类(2)] 新增分类(1)");
    EXPECT_EQ(book.selectedId(), sibling);

    // The child's rename is saved, while the sibling's edit is cancelled, so only 冰箱 reaches the
    // stored tree.
    ASSERT_TRUE(book.select(child));
    book.types().edit();
    book.types().field("GoodTypeName").setAsString(QStringLiteral("冰箱"));
    ASSERT_TRUE(book.save());
    ASSERT_TRUE(book.select(sibling));
    book.types().edit();
    book.types().field("GoodTypeName").setAsString(QStringLiteral("未保存"));
    book.cancel();
    EXPECT_EQ(outline(LoadGoodTypeTree(kUser)), "家电(1)[冰箱(2)] 新增分类(1)");
}

TEST_F(GoodTypesTest, ACategoryInUseOrWithSubCategoriesIsNotDeleted) {
    const int furniture = addType(QStringLiteral("家具类"));
    const int sofa = addType(QStringLiteral("沙发"), furniture);
    const int quoted = addType(QStringLiteral("Tom's"));
    const int house = addType(QStringLiteral("不动产类"));
    const int spare = addType(QStringLiteral("杂项类"));
    addItem({.type = QStringLiteral("Tom's"), .name = QStringLiteral("模型")});
    addItem({.type = QStringLiteral("杂项类"), .name = QStringLiteral("别人的"), .user = 2});
    addLoan(house);
    addLoan(spare, 2);

    GoodTypeBook book(kUser);
    ASSERT_TRUE(book.load());
    struct Case {
        int id;
        QString refusal;
    };
    // Only the user's own goods and loans count as uses, so spare can go although another user's
    // item and loan name it. The leaf sofa can go too, while its parent, furniture, cannot.
    const Case cases[] = {
        {furniture, kGoodTypeHasChildren},
        {quoted, kGoodTypeUsedByGoods},  // the quote in the name does not break the look-up
        {house, kGoodTypeUsedByLoans},
        {spare, QString()},  // only other users' goods and loans name it
        {sofa, QString()},
    };
    for (const Case& c : cases) EXPECT_EQ(book.deleteRefusal(c.id), c.refusal) << c.id;

    // A refused remove shows only the refusal and asks nothing. A removable category is confirmed
    // first, and the No answer keeps it.
    EXPECT_FALSE(book.remove(house));
    EXPECT_EQ(seams.prompter.texts(), QStringList{kGoodTypeUsedByLoans});
    seams.prompter.answers = {Answer::No};
    EXPECT_FALSE(book.remove(spare));
    seams.prompter.answers = {Answer::Yes};
    EXPECT_TRUE(book.remove(spare));
    EXPECT_EQ(outline(LoadGoodTypeTree(kUser)), "家具类(1)[沙发(2)] Tom's(1) 不动产类(1)");
}

}  // namespace
}  // namespace pelmora::goods::test
