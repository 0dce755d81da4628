#pragma once
// The seams between the program's logic and the outside world: message boxes, file and folder
// choosers, today/now, starting other programs and HTTP requests. The program installs widget-backed
// implementations at start-up (platform/widgets/qt_seams.h); tests install scripted ones
// (tests/support/scripted_seams.h). Logic code reaches them only through the accessors below.
// Nothing here includes QtWidgets.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

namespace pelmora::platform {

class HttpBatch;

// The four kinds of message box, captioned "信息", "警告", "错误" and "确认".
enum class MessageKind { Information, Warning, Error, Confirmation };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

QString captionOf(MessageKind kind);

class Prompter {
public:
    virtual ~Prompter() = default;
    // Shows a modal message box and returns the button pressed (Cancel, or No for Yes/No
    // boxes, when the box is closed otherwise).
    virtual Answer ask(MessageKind kind, const QString& text, Buttons buttons) = 0;

    void information(const QString& text) { ask(MessageKind::Information, text, Buttons::Ok); }
    void warning(const QString& text) { ask(MessageKind::Warning, text, Buttons::Ok); }
    void error(const QString& text) { ask(MessageKind::Error, text, Buttons::Ok); }
    // A Yes/No confirmation; true only for Yes.
    bool confirm(const QString& text) {
        return ask(MessageKind::Confirmation, text, Buttons::YesNo) == Answer::Yes;
    }
};

// What a save dialog returned: the path (empty when cancelled) and the file type the user
// picked, as the position of its "description|patterns" pair in the filter (0 for the first).
struct SaveChoice {
    QString path;
    int filterIndex = 0;
};

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // Each returns the chosen path, or an empty text when the user cancelled.
    virtual QString openFile(const QString& caption, const QString& dir, const QString& filter) = 0;
    virtual QString saveFile(const QString& caption, const QString& dir, const QString& filter) = 0;
    virtual QString chooseFolder(const QString& caption, const QString& dir) = 0;
    // The save dialog that also reports the chosen file type. The default asks saveFile() and
    // reports the first type.
    virtual SaveChoice saveFileAndType(const QString& caption, const QString& dir,
                                       const QString& filter) {
        return SaveChoice{saveFile(caption, dir, filter), 0};
    }
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
};

class Launcher {
public:
    virtual ~Launcher() = default;
    // Starts a program detached; false when it could not be started.
    virtual bool startProgram(const QString& program, const QStringList& arguments) = 0;
    // Opens a web address, a "mailto:" link or a document with the desktop's handler.
    virtual bool openUrl(const QString& url) = 0;
};

// The answer to one HTTP GET.
struct HttpReply {
    // False when no answer came: no connection, a time-out, a refused request.
    bool received = false;
    int status = 0;     // the HTTP status when received
    QByteArray body;    // the whole body
    QString error;      // why nothing (or an error status) came, for the user
    bool ok() const { return received && status >= 200 && status < 300; }
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // One GET of the address, given up after timeoutMs. The call returns when the answer is in;
    // meanwhile the program keeps painting but takes no input, so no second request can start.
    virtual HttpReply get(const QString& url, int timeoutMs) = 0;
    // A batch of GETs that run side by side without holding up the caller, all given up
    // `overallMs` after this call (platform/http_batch.h).
    virtual std::unique_ptr<HttpBatch> startBatch(int overallMs) = 0;
};

// The time-out of every web request of the program.
inline constexpr int kHttpTimeoutMs = 10000;

// The installed seams. Before anything is installed, the clock is the system clock, the
// launcher starts real processes, and the prompter and file chooser answer Cancel/No and
// an empty path (safe defaults for code running without a user).
Prompter& prompter();
FileChooser& fileChooser();
Clock& clock();
Launcher& launcher();
// Before anything is installed: libcurl (platform/http.h).
HttpClient& httpClient();

// Install an implementation; nullptr restores the default. The caller keeps ownership and
// must keep the object alive while it is installed.
void installPrompter(Prompter* p);
void installFileChooser(FileChooser* f);
void installClock(Clock* c);
void installLauncher(Launcher* l);
void installHttpClient(HttpClient* h);

}  // namespace pelmora::platform
