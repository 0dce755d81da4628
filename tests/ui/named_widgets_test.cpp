#include "ui/named_widgets.h"

#include <gtest/gtest.h>

#include <QLayout>
#include <QMainWindow>
#include <QTest>

namespace pelmora::ui {
namespace {

// A hidden button between two shown ones: found by its name, never shown, and the button after
// it sits right beside the one before.
TEST(NamedWidgetsTest, AHiddenToolButtonIsFoundByNameButNeitherShownNorGivenRoom) {
    QMainWindow window;
    auto* bar = Named(new QToolBar(&window), "ToolBar1");
    window.addToolBar(bar);
    QToolButton* before = AddNamedToolButton(bar, "TB_Add", QStringLiteral("添加(&A)"));
    QToolButton* hidden = AddHiddenToolButton(bar, "TB_Print", QStringLiteral("打印(&P)"));
    QToolButton* after = AddNamedToolButton(bar, "TB_Exit", QStringLiteral("退出(&X)"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_EQ(window.findChild<QToolButton*>(QStringLiteral("TB_Print")), hidden);
    EXPECT_EQ(hidden->text(), QStringLiteral("打印(&P)"));
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_TRUE(before->isVisible());
    EXPECT_TRUE(after->isVisible());
    EXPECT_LE(after->x() - before->geometry().right(), bar->layout()->spacing() + 1);
}

}  // namespace
}  // namespace pelmora::ui
