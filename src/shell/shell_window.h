#pragma once
// The program's windows put to work in the start-up order: the splash, the main window and,
// until their own work lands, the default login and the other default hooks.

#include <QString>
#include <memory>

#include "shell/startup.h"

namespace pelmora::shell {

class TFm_Main;

class ShellWindows final : public StartupHooks {
public:
    // `appPath` is the program's folder.
    explicit ShellWindows(const QString& appPath);
    ~ShellWindows() override;

    // Runs the start-up up to the shown main window; false when the program must end.
    bool start() { return startup_.run(); }
    Startup& startup() { return startup_; }
    // Null before start() created it.
    TFm_Main* mainForm() const { return main_.get(); }

    void showSplash() override;
    void hideSplash() override;
    void createMainWindow() override;
    void showMainWindow(bool maximized) override;
    bool moduleWindowsMayClose() override;

private:
    Startup startup_;
    // Destroyed before startup_, which it refers to.
    std::unique_ptr<TFm_Main> main_;
};

}  // namespace pelmora::shell
