/*
 * Holds a fallback implementation of each seam and one pointer per seam to an installed
 * implementation; each accessor returns the installed object when its pointer is set and the
 * fallback otherwise. The fallbacks answer prompts as a closed box would, return empty paths from
 * every chooser, read the system clock, and start programs and open addresses through QProcess and
 * QDesktopServices, while HTTP falls back to curlHttpClient(). The pointers are plain globals read
 * on every accessor call, so a change takes effect at the next call. Installing a file chooser
 * also calls ForgetChosenFolder().
 */
#include "platform/seams.h"

#include "platform/file_dialogs.h"
#include "platform/http.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QUrl>

namespace pelmora::platform {
namespace {

// Answers as if the user closed the box without choosing.
class SilentPrompter final : public Prompter {
public:
    // Ok-only boxes answer Ok and Yes/No boxes answer No, while boxes that offer Cancel fall
    // through to Cancel; so confirm() through this prompter is always false.
    Answer ask(MessageKind, const QString&, Buttons buttons) override {
        switch (buttons) {
            case Buttons::Ok:
                return Answer::Ok;
            case Buttons::YesNo:
                return Answer::No;
            case Buttons::OkCancel:
            case Buttons::YesNoCancel:
                break;
        }
        return Answer::Cancel;
    }
};

// Every method returns an empty QString, the cancel result; saveFileAndType keeps the base default
// and so gives an empty path with filter index 0.
class CancellingFileChooser final : public FileChooser {
public:
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

class SystemLauncher final : public Launcher {
public:
    bool startProgram(const QString& program, const QStringList& arguments) override {
        return QProcess::startDetached(program, arguments);
    }

    // An existing file is opened as a local document; anything else is taken as an address,
    // with "www.example.com" style text completed to a web address.
    bool openUrl(const QString& url) override {
        // The desktop's handler is reachable only from a GUI application.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return false;
        if (url.isEmpty()) return false;
        QUrl target;
        // An existing path is made absolute so the file: URL does not depend on the current
        // directory.
        if (QFileInfo::exists(url)) {
            target = QUrl::fromLocalFile(QFileInfo(url).absoluteFilePath());
        } else {
            target = QUrl(url, QUrl::TolerantMode);
            if (target.scheme().isEmpty()) target = QUrl::fromUserInput(url);
        }
        // An invalid target returns false without calling the desktop handler.
        return target.isValid() && QDesktopServices::openUrl(target);
    }
};

// The fallbacks live for the whole program, so references the accessors return stay valid.
SilentPrompter silentPrompter;
CancellingFileChooser cancellingFileChooser;
SystemClock systemClock;
SystemLauncher systemLauncher;

// A null pointer means nothing is installed and the accessor picks the fallback.
Prompter* installedPrompter = nullptr;
FileChooser* installedFileChooser = nullptr;
Clock* installedClock = nullptr;
Launcher* installedLauncher = nullptr;
HttpClient* installedHttp = nullptr;

}  // namespace

QString captionOf(MessageKind kind) {
    switch (kind) {
        case MessageKind::Information:
            return QStringLiteral("信息");
        case MessageKind::Warning:
            return QStringLiteral("警告");
        case MessageKind::Error:
            return QStringLiteral("错误");
        case MessageKind::Confirmation:
            return QStringLiteral("确认");
    }
    // Reached only for a value outside the four kinds; it gives an empty caption.
    return QString();
}

Prompter& prompter() { return installedPrompter ? *installedPrompter : silentPrompter; }
FileChooser& fileChooser() {
    return installedFileChooser ? *installedFileChooser : cancellingFileChooser;
}
Clock& clock() { return installedClock ? *installedClock : systemClock; }
Launcher& launcher() { return installedLauncher ? *installedLauncher : systemLauncher; }
HttpClient& httpClient() { return installedHttp ? *installedHttp : curlHttpClient(); }

void installPrompter(Prompter* p) { installedPrompter = p; }
// nullptr also clears the chosen folder, so going back to the default chooser calls
// ForgetChosenFolder() as well.
void installFileChooser(FileChooser* f) {
    installedFileChooser = f;
    ForgetChosenFolder();
}
void installClock(Clock* c) { installedClock = c; }
void installLauncher(Launcher* l) { installedLauncher = l; }
void installHttpClient(HttpClient* h) { installedHttp = h; }

}  // namespace pelmora::platform
