/*
 * Implements the recording seams declared in the header. A prompter's ask records the box, can
 * show a real modal dialog, then answers from the queue, else from whenEmpty, else as if the box
 * were closed. An answer the box does not offer fails the test but is still returned. Every file
 * dialog goes through next, which records the call before taking a path. ScopedSeams installs the
 * four seams while it lives and clears them once queued calls have run.
 */
#include "support/scripted_seams.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

namespace pelmora::test {
namespace {

// True only when the box has a button for the answer: for example, Cancel for a Yes/No box is
// false. A Buttons value outside the four cases also gives false.
bool offers(Buttons buttons, Answer answer) {
    switch (buttons) {
        case Buttons::Ok:
            return answer == Answer::Ok;
        case Buttons::OkCancel:
            return answer == Answer::Ok || answer == Answer::Cancel;
        case Buttons::YesNo:
            return answer == Answer::Yes || answer == Answer::No;
        case Buttons::YesNoCancel:
            return answer == Answer::Yes || answer == Answer::No || answer == Answer::Cancel;
    }
    return false;
}

// The answer a box gives when it is closed without a click: Ok for an Ok box, No for Yes/No,
// Cancel for the two boxes that have a Cancel button.
Answer closedAnswer(Buttons buttons) {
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

// A modal dialog with a focusable button, closed once it has taken the focus.
void showModalBox(const QString& text) {
    QDialog box(QApplication::activeWindow());
    box.setObjectName(QStringLiteral("ScriptedBox"));
    auto* ok = new QPushButton(text, &box);
    ok->setDefault(true);
    QTimer poll;
    int polls = 0;
    // Polls every 5 ms and accepts once the button holds the focus. Focus may never arrive, for
    // example without an active window, so the 51st poll (about 250 ms) closes the box anyway and
    // exec cannot block the test.
    QObject::connect(&poll, &QTimer::timeout, &box, [&] {
        if (QApplication::focusWidget() == ok || ++polls > 50) box.accept();
    });
    poll.start(5);
    box.exec();
}

}  // namespace

Answer ScriptedPrompter::ask(MessageKind kind, const QString& text, Buttons buttons) {
    asked.push_back({kind, text, buttons});
    if (showsBoxes) showModalBox(text);
    // The closed answer is the last resort, used only when the queue is empty and whenEmpty is
    // unset.
    Answer answer = closedAnswer(buttons);
    if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
    } else if (whenEmpty) {
        answer = *whenEmpty;
    }
    // A mismatch is only reported, and the scripted answer is still returned, so the code under
    // test goes on.
    if (!offers(buttons, answer)) {
        ADD_FAILURE() << "scripted answer " << static_cast<int>(answer)
                      << " is not a button of the box \"" << text.toStdString() << '"';
    }
    return answer;
}

QStringList ScriptedPrompter::texts() const {
    QStringList out;
    for (const Asked& a : asked) out.append(a.text);
    return out;
}

QString ScriptedFileChooser::next(Call call) {
    calls.push_back(std::move(call));
    // The call is recorded even when no path is queued, so a test can check the caption of a
    // dialog it cancelled.
    if (paths.empty()) return QString();
    QString path = paths.front();
    paths.pop_front();
    return path;
}

QString ScriptedFileChooser::openFile(const QString& caption, const QString& dir,
                                      const QString& filter) {
    return next({Dialog::Open, caption, dir, filter});
}

QString ScriptedFileChooser::saveFile(const QString& caption, const QString& dir,
                                      const QString& filter) {
    return next({Dialog::Save, caption, dir, filter});
}

QString ScriptedFileChooser::chooseFolder(const QString& caption, const QString& dir) {
    return next({Dialog::Folder, caption, dir, QString()});
}

platform::SaveChoice ScriptedFileChooser::saveFileAndType(const QString& caption, const QString& dir,
                                                          const QString& filter) {
    // The path and the file type come from separate queues. A call that runs out of paths still
    // takes the next file type.
    platform::SaveChoice choice{next({Dialog::Save, caption, dir, filter}), 0};
    if (!fileTypes.empty()) {
        choice.filterIndex = fileTypes.front();
        fileTypes.pop_front();
    }
    return choice;
}

bool RecordingLauncher::startProgram(const QString& program, const QStringList& arguments) {
    programs.emplace_back(program, arguments);
    return succeeds;
}

bool RecordingLauncher::openUrl(const QString& url) {
    urls.append(url);
    return succeeds;
}

ScopedSeams::ScopedSeams() {
    platform::installPrompter(&prompter);
    platform::installFileChooser(&files);
    platform::installClock(&clock);
    platform::installLauncher(&launcher);
}

ScopedSeams::~ScopedSeams() {
    // Boxes still queued to be shown after an edit (ui::TellAfterEdit) go to this test's
    // prompter, not to the next test's.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    platform::installPrompter(nullptr);
    platform::installFileChooser(nullptr);
    platform::installClock(nullptr);
    platform::installLauncher(nullptr);
}

}  // namespace pelmora::test
