// The skip-taskbar state. On X11 it lives in the window's _NET_WM_STATE: the test that checks it
// there runs this program again on an Xvfb display (support/x11_run.h).

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <QWindow>

#include "platform/window_hints.h"
#include "support/x11_run.h"

namespace pelmora::platform {
namespace {

const char kChildVariable[] = "PELMORA_WINDOW_HINTS_UNDER_X11";
const char kChildRan[] = "window-hints test ran on the X11 display";

TEST(WindowHintsTest, WithoutX11TheStateIsRemembered) {
    if (QGuiApplication::platformName() == QStringLiteral("xcb")) GTEST_SKIP() << "on X11";
    QWidget window;
    window.show();
    EXPECT_FALSE(SkipsTaskbar(window.windowHandle()));
    SetSkipTaskbar(window.windowHandle(), true);
    EXPECT_TRUE(SkipsTaskbar(window.windowHandle()));
    SetSkipTaskbar(window.windowHandle(), false);
    EXPECT_FALSE(SkipsTaskbar(window.windowHandle()));
    SetSkipTaskbar(nullptr, true);
    EXPECT_FALSE(SkipsTaskbar(nullptr));
}

TEST(WindowHintsTest, TheStateIsWrittenOnTheX11WindowUnderXvfb) {
    PELMORA_EXPECT_PASSES_ON_XVFB("WindowHintsUnderX11.*", kChildVariable, kChildRan);
}

// Runs only inside the X11 run started above.
TEST(WindowHintsUnderX11, SetAndClearedInTheWindowsStateAndKeptWhenShownAgain) {
    if (!pelmora::test::OnTheXvfbDisplay(kChildVariable, kChildRan))
        GTEST_SKIP() << "runs on the X11 display that WindowHintsTest starts";
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWindow* handle = window.windowHandle();
    EXPECT_FALSE(SkipsTaskbar(handle));

    SetSkipTaskbar(handle, true);
    EXPECT_TRUE(SkipsTaskbar(handle));
    window.hide();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(SkipsTaskbar(handle)) << "mapping the window again keeps it";

    SetSkipTaskbar(handle, false);
    EXPECT_FALSE(SkipsTaskbar(handle));
}

}  // namespace
}  // namespace pelmora::platform
