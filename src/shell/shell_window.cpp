#include "shell/shell_window.h"

#include "shell/main_window.h"
#include "shell/splash_window.h"

namespace pelmora::shell {

ShellWindows::ShellWindows(const QString& appPath) : startup_(*this, appPath) {}

ShellWindows::~ShellWindows() {
    main_.reset();
    HideSplash();
}

void ShellWindows::showSplash() { ShowSplash(); }

void ShellWindows::hideSplash() { HideSplash(); }

void ShellWindows::createMainWindow() { main_ = std::make_unique<TFm_Main>(startup_); }

void ShellWindows::createDataModule() { dataModule_ = storage::CreateDataModule(); }

void ShellWindows::showMainWindow(bool maximized) {
    if (maximized) {
        main_->showMaximized();
    } else {
        main_->show();
    }
}

bool ShellWindows::moduleWindowsMayClose() { return !main_ || main_->closeModuleWindows(); }

}  // namespace pelmora::shell
