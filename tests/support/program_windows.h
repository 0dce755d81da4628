#pragma once
// Window tests that run inside the real program: a fresh program folder, the start-up with the
// administrator's login on a new data file (so the user has his default categories and banks),
// and the main window that opens the windows under test.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <memory>

#include "shell/main_window.h"
#include "shell/shell_window.h"
#include "support/program_fixture.h"
#include "users/login_dialog.h"

namespace pelmora::test {

// Runs `act` on the modal window of class W once it is showing (checked at every turn of the
// event loop, at most `turns` times); a different modal window met on the way is closed.
template <class W>
void whenModal(std::function<void(W*)> act, int turns = 200) {
    QTimer::singleShot(0, [act = std::move(act), turns]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* window = qobject_cast<W*>(modal)) {
            act(window);
        } else if (turns > 0) {
            whenModal<W>(std::move(act), turns - 1);
        } else if (modal) {
            ADD_FAILURE() << "expected another modal window than "
                          << modal->objectName().toStdString();
            modal->close();
        }
    });
}

template <class W = QAbstractButton>
W* child(QWidget* window, const char* name) {
    W* found = window->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The texts of the tool buttons that the window's tool bar `bar` shows, in order (a tool bar
// hides a widget through its action).
inline QStringList shownToolButtons(QWidget* window, const char* bar = "ToolBar1") {
    QStringList texts;
    auto* toolBar = child<QToolBar>(window, bar);
    if (!toolBar) return texts;
    for (QAction* a : toolBar->actions())
        if (auto* b = qobject_cast<QToolButton*>(toolBar->widgetForAction(a)); b && a->isVisible())
            texts << b->text();
    return texts;
}

class ProgramWindowTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        setAppFolders(programDir.path());
        shell = std::make_unique<shell::ShellWindows>(programDir.path());
        whenModal<users::TFm_Login>([](users::TFm_Login* login) {
            login->findChild<QAbstractButton*>(QStringLiteral("BitBtn1"))->click();
        });
        ASSERT_TRUE(shell->start());
        main = shell->mainForm();
    }
    void TearDown() override {
        if (main) {
            seams.prompter.answers.clear();
            seams.prompter.whenEmpty = platform::Answer::Yes;
            main->close();
        }
        shell.reset();
        ProgramTest::TearDown();
    }

    std::unique_ptr<shell::ShellWindows> shell;
    shell::TFm_Main* main = nullptr;
};

}  // namespace pelmora::test
