/*
 * Checks the window rules the program installs and its naming. After InstallDialogRules, a dialog
 * opens centred on its shown owner, or else on the screen. kDialogFlags gives a fixed size and
 * kSizableDialogFlags does not, and neither asks for minimise or maximise buttons. A position set
 * before showing is kept. SetProgramNames sets the organisation and application names and runs a
 * child test on an Xvfb display. That test reads the title the window manager gets through the
 * _NET_WM_NAME property and checks that it is the caption alone.
 */
#include "ui/form_style.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "platform/widgets/qt_seams.h"
#include "platform/x11.h"
#include "support/x11_run.h"

namespace pelmora::ui {
namespace {

// The primary screen's available geometry, which leaves out areas reserved by panels.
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
        // Re-applied once the owner is visible, so the owner sits at the rectangle whose centre
        // the case expects.
        if (c.ownerShown) owner.setGeometry(40, 30, 300, 200);
        QDialog dialog(&owner, kDialogFlags);
        (new QVBoxLayout(&dialog))->addWidget(new QLabel(QStringLiteral("请输入密码")));
        dialog.show();
        // Allows up to 2 pixels of summed x and y offset between the dialog's centre and the
        // expected one.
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
        // Only the fixed flags pin the minimum size to the maximum size; the sizable dialog leaves
        // them apart.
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

// The title an X11 window manager shows for the window: its _NET_WM_NAME.
QString shownTitle(QWidget* window) {
    // Gives an empty title when there is no X connection or the widget has no native window yet.
    xcb_connection_t* conn = platform::X11Connection();
    if (!conn || !window->windowHandle()) return {};
    const xcb_get_property_cookie_t cookie = xcb_get_property(
        conn, 0, xcb_window_t(window->winId()), platform::X11Atom(conn, "_NET_WM_NAME"),
        platform::X11Atom(conn, "UTF8_STRING"), 0, 1024);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(conn, cookie, nullptr);
    if (!reply) return {};
    const QString title = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)),
                                            xcb_get_property_value_length(reply));
    // xcb replies are malloc'ed by the library, so free releases them.
    free(reply);
    return title;
}

const char kTitlesChild[] = "PELMORA_WINDOW_TITLES_UNDER_X11";
const char kTitlesRan[] = "window-title test ran on the X11 display";

TEST(ProgramNamesTest, TheDataFolderNamesAreSetAndWindowTitlesAreWholeUnderX11) {
    SetProgramNames();
    EXPECT_EQ(QCoreApplication::organizationName(), QStringLiteral("Zelk"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Finance"));
    // Runs the WindowTitlesUnderX11 tests in their own run on an Xvfb display, with the marker and
    // the text above.
    PELMORA_EXPECT_PASSES_ON_XVFB("WindowTitlesUnderX11.*", kTitlesChild, kTitlesRan);
}

// Runs only inside the X11 run started above: a message box of the prompter seam and a dialog
// show their captions alone, without the program's name appended.
TEST(WindowTitlesUnderX11, MessageBoxesAndDialogsShowTheirCaptionAlone) {
    // Anywhere but inside that run, the test only skips.
    if (!pelmora::test::OnTheXvfbDisplay(kTitlesChild, kTitlesRan))
        GTEST_SKIP() << "runs on the X11 display that ProgramNamesTest starts";
    SetProgramNames();
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("收支详细"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(shownTitle(&dialog), QStringLiteral("收支详细"));

    QString boxTitle;
    // Queued with zero delay, so it runs from the modal box's own event loop while ask is blocked.
    // It reads the box's title and then closes it, so that ask returns.
    QTimer::singleShot(0, [&boxTitle] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) return;
        if (QTest::qWaitForWindowExposed(box)) boxTitle = shownTitle(box);
        box->close();
    });
    platform::WidgetPrompter prompter;
    prompter.ask(platform::MessageKind::Information, QStringLiteral("已保存。"),
                 platform::Buttons::Ok);
    // The Information box's caption, with no program name appended.
    EXPECT_EQ(boxTitle, QStringLiteral("信息"));
}

}  // namespace
}  // namespace pelmora::ui
