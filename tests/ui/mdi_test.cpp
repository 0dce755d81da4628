/*
 * Tests FindMDIChild over a QMdiArea holding module windows of three local classes, two of them in
 * one inheritance line. The fixture's open adds a shown sub-window with a caption. The tests then
 * look windows up by class, by caption and with the show flag. They use both the template form,
 * which returns the window widget, and the meta-object form, whose result is tested as a truth
 * value.
 */
#include "ui/mdi.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace pelmora::ui {
namespace {

// Each class carries Q_OBJECT so it has its own staticMetaObject; without it all three would
// report QWidget's, and class matching could not tell them apart.
class AccountWindow : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};

class CreditCardWindow : public AccountWindow {
    Q_OBJECT
public:
    using AccountWindow::AccountWindow;
};

class LedgerWindow : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};

class FindMDIChildTest : public ::testing::Test {
protected:
    void SetUp() override {
        area.resize(600, 400);
        area.show();
    }

    // Adds a module window of class W with the caption, shown, and returns its sub-window.
    template <class W>
    QMdiSubWindow* open(const QString& caption) {
        auto* window = new W;
        window->setWindowTitle(caption);
        QMdiSubWindow* sub = area.addSubWindow(window);
        sub->show();
        return sub;
    }

    QMdiArea area;
};

TEST_F(FindMDIChildTest, MatchesTheClassOrADerivedClass) {
    QMdiSubWindow* ledger = open<LedgerWindow>(QStringLiteral("收支管理"));
    QMdiSubWindow* card = open<CreditCardWindow>(QStringLiteral("信用卡"));

    // AccountWindow finds the CreditCardWindow because a derived class matches; the LedgerWindow
    // never matches it.
    EXPECT_EQ(FindMDIChild<AccountWindow>(&area, {}, false), card->widget());
    EXPECT_EQ(FindMDIChild<CreditCardWindow>(&area, {}, false), card->widget());
    EXPECT_EQ(FindMDIChild<LedgerWindow>(&area, {}, false), ledger->widget());
    EXPECT_TRUE(FindMDIChild(&area, AccountWindow::staticMetaObject, {}, false));
    EXPECT_FALSE(FindMDIChild(&area, QLabel::staticMetaObject, {}, false));
    EXPECT_FALSE(FindMDIChild(nullptr, AccountWindow::staticMetaObject, {}, false));
}

TEST_F(FindMDIChildTest, AGivenCaptionMustMatchExactly) {
    open<AccountWindow>(QStringLiteral("账户管理"));
    const struct {
        const char* caption;
        bool found;
    } cases[] = {{"账户管理", true}, {"", true}, {"账户", false}, {"账户管理 ", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(FindMDIChild(&area, AccountWindow::staticMetaObject, QString::fromUtf8(c.caption),
                               false),
                  c.found);
    }
}

TEST_F(FindMDIChildTest, SearchesFromTheNewestWindowToTheOldest) {
    QMdiSubWindow* older = open<AccountWindow>(QStringLiteral("甲"));
    QMdiSubWindow* newer = open<CreditCardWindow>(QStringLiteral("乙"));
    open<LedgerWindow>(QStringLiteral("甲"));

    // Without a caption, the newer CreditCardWindow wins. With 甲, the newest window is a
    // LedgerWindow, so the search moves on to the older AccountWindow.
    EXPECT_EQ(FindMDIChild<AccountWindow>(&area, {}, false), newer->widget());
    EXPECT_EQ(FindMDIChild<AccountWindow>(&area, QStringLiteral("甲"), false), older->widget());
}

TEST_F(FindMDIChildTest, TheShowFlagShowsTheMatchAndBringsItToTheFront) {
    QMdiSubWindow* account = open<AccountWindow>(QStringLiteral("账户管理"));
    QMdiSubWindow* ledger = open<LedgerWindow>(QStringLiteral("收支管理"));
    account->hide();
    area.setActiveSubWindow(ledger);
    ASSERT_EQ(area.currentSubWindow(), ledger);

    // With the flag false the match is only returned: the hidden window stays hidden and the
    // ledger stays current.
    EXPECT_NE(FindMDIChild<AccountWindow>(&area, {}, false), nullptr);
    EXPECT_FALSE(account->isVisible());
    EXPECT_EQ(area.currentSubWindow(), ledger);

    // With the flag true the match is shown, made current and moved to the top of the stacking
    // order.
    EXPECT_TRUE(FindMDIChild(&area, AccountWindow::staticMetaObject, {}, true));
    EXPECT_TRUE(account->isVisible());
    EXPECT_EQ(area.currentSubWindow(), account);
    EXPECT_EQ(area.subWindowList(QMdiArea::StackingOrder).last(), account);
}

}  // namespace
}  // namespace pelmora::ui

#include "mdi_test.moc"
