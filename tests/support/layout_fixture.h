#pragma once
// Window tests of the layout at 1280 × 800, as on a small screen: the real program's main window
// given that size, module windows opened through its menu entries, the tool bars whose buttons
// do not all show, and screenshots written to PELMORA_SCREENSHOT_DIR when it is set.

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStringList>
#include <QToolBar>
#include <QToolButton>

#include "support/program_windows.h"

namespace pelmora::test {

class WindowLayoutTest : public ProgramWindowTest {
protected:
    void SetUp() override {
        ProgramWindowTest::SetUp();
        if (HasFatalFailure()) return;
        // The offscreen screen is smaller; the window is given the size of the small screen.
        main->showNormal();
        main->resize(1280, 800);
        QCoreApplication::processEvents();
    }
    // Opens a module window through the main window's menu entry and lets it lay out.
    QWidget* open(const char* entry) {
        auto* action = main->findChild<QAction*>(QString::fromLatin1(entry));
        EXPECT_NE(action, nullptr) << entry;
        if (!action) return nullptr;
        action->trigger();
        QCoreApplication::processEvents();
        QMdiSubWindow* frame = main->findChild<QMdiArea*>()->activeSubWindow();
        return frame ? frame->widget() : nullptr;
    }
    // The tool bars of the window whose overflow button shows: some of their buttons are hidden.
    static QStringList crowdedToolBars(QWidget* window) {
        QStringList crowded;
        for (QToolBar* bar : window->findChildren<QToolBar*>()) {
            auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
            if (bar->isVisible() && more && more->isVisible()) crowded << bar->objectName();
        }
        return crowded;
    }
    // Writes `window` (by default the main window with its module windows) into the screenshot
    // folder as `name`.png, when one is set.
    void screenshot(const QString& name, QWidget* window = nullptr) {
        const QString folder = qEnvironmentVariable("PELMORA_SCREENSHOT_DIR");
        if (folder.isEmpty()) return;
        QWidget* shown = window ? window : main;
        EXPECT_TRUE(picture(shown).save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    }
    // On a real display (an X server) what the screen shows of the window, frame included;
    // elsewhere the window drawn by itself.
    static QPixmap picture(QWidget* shown) {
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !shown->isWindow())
            return shown->grab();
        // The window manager frames and the program paints in their own time.
        QTest::qWait(300);
        const QRect frame = shown->frameGeometry();
        return shown->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    }
};

}  // namespace pelmora::test
