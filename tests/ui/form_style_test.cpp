#include "ui/form_style.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QLabel>

namespace pelmora::ui {
namespace {

QRect screenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

TEST(DialogRulesTest, ADialogOpensCentredOnItsShownOwnerElseOnTheScreen) {
    InstallDialogRules();
    QWidget owner;
    owner.setGeometry(40, 30, 300, 200);  // far from the screen's centre
    const struct {
        bool ownerShown;
        QPoint centre;
    } cases[] = {{false, screenArea().center()}, {true, QRect(40, 30, 300, 200).center()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ownerShown);
        owner.setVisible(c.ownerShown);
        if (c.ownerShown) owner.setGeometry(40, 30, 300, 200);
        QDialog dialog(&owner, kDialogFlags);
        (new QVBoxLayout(&dialog))->addWidget(new QLabel(QStringLiteral("请输入密码")));
        dialog.show();
        EXPECT_LE((dialog.geometry().center() - c.centre).manhattanLength(), 2)
            << dialog.geometry().center().x() << "," << dialog.geometry().center().y();
    }
}

TEST(DialogRulesTest, FormsKeepTheirSizeAndNoDialogAsksForMinimiseOrMaximise) {
    InstallDialogRules();
    for (const Qt::WindowFlags flags : {kDialogFlags, kSizableDialogFlags}) {
        EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
        QDialog dialog(nullptr, flags);
        (new QVBoxLayout(&dialog))->addWidget(new QLabel(QStringLiteral("用户名：")));
        dialog.show();
        EXPECT_EQ(dialog.minimumSize() == dialog.maximumSize(), flags == kDialogFlags);
    }
}

TEST(DialogRulesTest, AnExplicitPlaceIsKept) {
    InstallDialogRules();
    QDialog dialog(nullptr, kDialogFlags);
    dialog.move(17, 19);
    dialog.show();
    EXPECT_EQ(dialog.pos(), QPoint(17, 19));
}

}  // namespace
}  // namespace pelmora::ui
