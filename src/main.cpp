// Pelmora: one running copy per data folder, then the start-up order with the real windows (the
// program's files in its own folder, the user's data in the user's data folder), then the
// message loop.

#include <QApplication>
#include <exception>
#include <malloc.h>
#include <new>

#include "platform/private_files.h"
#include "platform/seams.h"
#include "platform/widgets/font_faces.h"
#include "platform/widgets/qt_seams.h"
#include "shell/shell_window.h"
#include "shell/single_instance.h"
#include "shell/window_probe.h"
#include "storage/app_state.h"
#include "ui/form_style.h"

namespace {

// An exception that reaches the message loop is shown in an error box; the program goes on.
class PelmoraApplication final : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::bad_alloc&) {
            pelmora::platform::prompter().error(QStringLiteral("内存不足，操作没有完成。"));
        } catch (const std::exception& e) {
            pelmora::platform::prompter().error(QString::fromUtf8(e.what()));
        }
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Two allocator arenas for every thread: the storage layer's kept encoding threads would
    // otherwise each keep an arena of its own, whose free memory stays resident (a back-dated
    // save of a 100,000-entry ledger: 1.5 MB more at the session's peak than with two).
    mallopt(M_ARENA_MAX, 2);
    pelmora::platform::SongTiInOneWeight();
    PelmoraApplication app(argc, argv);
    // The user's data folder is named after these (~/.local/share/Zelk/Finance/).
    pelmora::ui::SetProgramNames();
    pelmora::platform::installWidgetSeams();
    pelmora::platform::installChineseFontSubstitutes();
    pelmora::platform::installChineseQtTranslations();
    pelmora::ui::InstallDialogRules();

    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString userData = pelmora::UserDataFolder();
    const QString dataFolder = userData.isEmpty() ? programFolder : userData;
    // Everything written from here on is the user's alone: the lock, the settings, the data.
    pelmora::platform::UsePrivateFileModes();
    pelmora::shell::SingleInstance instance(pelmora::shell::SingleInstance::lockPathIn(dataFolder));
    if (!pelmora::shell::CheckSingleInstance(instance)) return 0;

    pelmora::shell::ShellWindows shell(programFolder, dataFolder);
    const bool probe = pelmora::shell::WindowProbeRequested(QCoreApplication::arguments());
    if (probe) pelmora::shell::PrepareWindowProbe(shell);
    if (!shell.start()) return probe ? 3 : 0;
    if (probe)
        pelmora::shell::RunWindowProbe(
            shell, pelmora::shell::SessionProbeRequested(QCoreApplication::arguments()));
    return app.exec();
}
