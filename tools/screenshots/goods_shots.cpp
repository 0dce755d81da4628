// The goods summary "分类汇总" of a household's goods by category, its pie by cost with each
// category's share in the legend: goods-summary-pie.png.

#include <QTabWidget>

#include "goods/goods_fixture.h"
#include "goods/goods_summary_dialog.h"
#include "shots.h"

namespace pelmora::goods::test {
namespace {

// Goods fixture that provides addItem.
class Goods : public GoodsTest {};

TEST_F(Goods, SummaryPieOfAHouseholdsGoods) {
    // Each row gives a category, a name, a count and two amounts. Several rows per category make
    // the summary add them up.
    const Item goods[] = {
        {QStringLiteral("电器类"), QStringLiteral("双开门冰箱"), 1, 3999, 2500},
        {QStringLiteral("电器类"), QStringLiteral("变频空调"), 2, 5600, 4000},
        {QStringLiteral("电器类"), QStringLiteral("洗衣机"), 1, 2299, 1200},
        {QStringLiteral("电器类"), QStringLiteral("液晶电视"), 1, 4599, 2000},
        {QStringLiteral("家俱类"), QStringLiteral("布艺沙发"), 1, 6800, 3000},
        {QStringLiteral("家俱类"), QStringLiteral("实木餐桌"), 1, 3200, 1800},
        {QStringLiteral("家俱类"), QStringLiteral("书架"), 2, 800, 300},
        {QStringLiteral("交通工具类"), QStringLiteral("电动自行车"), 1, 3299, 1500},
        {QStringLiteral("办公文教类"), QStringLiteral("笔记本电脑"), 1, 6999, 4200},
        {QStringLiteral("办公文教类"), QStringLiteral("打印机"), 1, 1299, 500},
        {QStringLiteral("服饰类"), QStringLiteral("羽绒服"), 3, 2400, 900},
        {QStringLiteral("收藏类"), QStringLiteral("紫砂壶"), 2, 1800, 2600},
        {QStringLiteral("杂项类"), QStringLiteral("行李箱"), 2, 960, 400},
    };
    for (const Item& item : goods) addItem(item);

    TFm_GoodsTypeCol summary;
    // The summary covers only rows matching UserNum=1.
    ASSERT_TRUE(summary.compute(QStringLiteral("UserNum=1")));
    summary.resize(1000, 620);
    // The shot shows page index 1 of the summary's tabs.
    summary.pages()->setCurrentIndex(1);
    summary.show();
    shots::Shoot(summary, QStringLiteral("goods-summary-pie.png"));
    // The window is hidden once its image is taken.
    summary.hide();
}

}  // namespace
}  // namespace pelmora::goods::test
