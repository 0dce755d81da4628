// The global hot key. Its grab needs an X11 display: the test that presses it starts this test
// program again under xvfb-run with the xcb platform (support/x11_run.h), where the test of the
// suite HotKeyUnderX11 runs and sends the keys with xdotool.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMainWindow>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include "platform/hotkey.h"
#include "storage/app_state.h"
#include "support/x11_run.h"
#include "users/lock_window.h"

namespace pelmora::users::test {
namespace {

using platform::HotKeyCombo;
using platform::parseHotKeyText;

// Both markers go to the XVFB macro in the parent test and to OnTheXvfbDisplay in the child run,
// so the two runs agree on them.
const char kChildVariable[] = "PELMORA_HOTKEY_UNDER_X11";
const char kChildRan[] = "hot-key test ran on the X11 display";

TEST(HotKeyTextTest, WordsGiveTheModifiersAndTheLastCharacterTheKey) {
    const struct {
        QString text;
        HotKeyCombo combo;
    } cases[] = {
        {"CTRL+ALT+F", {true, true, false, QChar(u'F')}},
        {"F", {false, false, false, QChar(u'F')}},
        {"SHIFT+A", {false, false, true, QChar(u'A')}},
        {"CTRL+SHIFT+ALT+9", {true, true, true, QChar(u'9')}},
        {"ctrl+alt+f", {false, false, false, QChar(u'f')}},
        {"", {}},
    };
    // Only upper-case modifier words count: ctrl+alt+f gives no modifiers and its last character f
    // as the key, and an empty text gives a default combo. The fields run ctrl, alt, shift, then
    // key, as CTRL+ALT+F and SHIFT+A show.
    for (const auto& c : cases) EXPECT_EQ(parseHotKeyText(c.text), c.combo) << c.text.toStdString();
}

TEST(HotKeyTextTest, WithoutAnX11DisplayRegisteringQuietlyDoesNothing) {
    // Under xcb a display exists and registering could succeed, so this check applies only on
    // other platforms.
    if (QGuiApplication::platformName() == QStringLiteral("xcb")) GTEST_SKIP() << "on X11";
    platform::GlobalHotKey key;
    EXPECT_FALSE(key.registerKey(QStringLiteral("CTRL+ALT+F")));
    EXPECT_FALSE(key.isRegistered());
    // Unregistering a key that was never registered must do no harm.
    key.unregisterKey();
}

TEST(HotKeyTest, CtrlAltFBringsTheWindowForwardUnderXvfb) {
    PELMORA_EXPECT_PASSES_ON_XVFB("HotKeyUnderX11.*", kChildVariable, kChildRan);
}

// Runs only inside the X11 run started above.
TEST(HotKeyUnderX11, TheRegisteredKeysBringTheWindowForward) {
    if (!pelmora::test::OnTheXvfbDisplay(kChildVariable, kChildRan))
        GTEST_SKIP() << "runs on the X11 display that HotKeyTest starts";

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("main"));
    auto* lock = new MainWindowLock(&window);
    QSignalSpy pressed(&lock->hotKey(), &platform::GlobalHotKey::activated);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWidget other;
    other.setWindowTitle(QStringLiteral("other"));
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));

    const struct {
        QString hotKey;
        QString keys;  // as xdotool names them
    } cases[] = {
        {QStringLiteral("CTRL+ALT+F"), QStringLiteral("ctrl+alt+f")},
        {QStringLiteral("F"), QStringLiteral("f")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hotKey.toStdString());
        // The hot-key text in app state is kept equal to the combo being registered, so the lock's
        // handler takes the pressed key as its own.
        appState().HotKeyText = c.hotKey;
        ASSERT_TRUE(lock->registerHotKey(c.hotKey));
        // Another window is made active and the main one minimised first, so only the hot key can
        // bring the main window back.
        other.activateWindow();
        other.raise();
        ASSERT_TRUE(QTest::qWaitFor([&] { return other.isActiveWindow(); }, 10000));
        window.showMinimized();
        // Cleared after the setup so the count covers only the key that xdotool sends.
        pressed.clear();

        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), c.keys}), 0);

        EXPECT_TRUE(QTest::qWaitFor([&] { return window.isActiveWindow(); }, 10000));
        EXPECT_EQ(pressed.count(), 1);
        EXPECT_FALSE(window.isMinimized());
        // Unregistering before the next row lets that row register a different combo.
        lock->unregisterHotKey();
    }
}

}  // namespace
}  // namespace pelmora::users::test
