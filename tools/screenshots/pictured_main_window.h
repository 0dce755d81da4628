#pragma once
// The main window as the README's pictures of module windows show it around them.

#include <QLabel>
#include <QSize>
#include <QString>

#include "shell/main_window.h"
#include "shell/shell_fixture.h"

namespace pelmora::shell::test {

// The main window on a recording start-up of the program folder `appPath`: the Vista skin, every
// function enabled, the administrator named in the status bar, `size`, shown.
struct PicturedMainWindow {
    PicturedMainWindow(const QString& appPath, QSize size)
        : startup(hooks, appPath), main(startup) {
        main.applySkin(5);
        main.EnableFunctions(true);
        main.findChild<QLabel*>(QStringLiteral("RzStatusPane1"))
            ->setText(QStringLiteral("当前登录用户：系统管理员"));
        main.resize(size);
        main.show();
    }
    RecordingHooks hooks;
    Startup startup;
    TFm_Main main;
};

}  // namespace pelmora::shell::test
