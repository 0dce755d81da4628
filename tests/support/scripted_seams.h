#pragma once
// Scripted seams for tests: they record what the code under test asked for and answer from
// queues the test fills in. ScopedSeams installs all four for the lifetime of a test.

#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "platform/seams.h"

namespace pelmora::test {

using platform::Answer;
using platform::Buttons;
using platform::MessageKind;

class ScriptedPrompter final : public platform::Prompter {
public:
    struct Asked {
        MessageKind kind;
        QString text;
        Buttons buttons;
    };

    Answer ask(MessageKind kind, const QString& text, Buttons buttons) override;

    // Every box shown, in order.
    std::vector<Asked> asked;
    // Answers handed out in order. An answer that is not one of the box's buttons fails the
    // running test.
    std::deque<Answer> answers;
    // Used once the queue is empty; when unset, the box is answered as if closed: Ok for an
    // Ok box, No for Yes/No, Cancel for boxes with a Cancel button.
    std::optional<Answer> whenEmpty;

    // The texts of all boxes shown, for one-line expectations.
    QStringList texts() const;

    // When set, each box is also shown as a real modal dialog until the event loop has run
    // once, as the program's boxes are: it takes the focus from the window the user was typing
    // in, which gets it back when the box closes.
    bool showsBoxes = false;
};

class FixedClock final : public platform::Clock {
public:
    FixedClock() = default;
    explicit FixedClock(QDateTime at) : at(std::move(at)) {}
    QDateTime now() const override { return at; }

    void set(QDateTime when) { at = std::move(when); }
    void set(QDate day) { at = QDateTime(day, QTime(12, 0)); }

    // Defaults to noon on an ordinary weekday, 2024-03-15.
    QDateTime at{QDate(2024, 3, 15), QTime(12, 0)};
};

class ScriptedFileChooser final : public platform::FileChooser {
public:
    enum class Dialog { Open, Save, Folder };
    struct Call {
        Dialog dialog;
        QString caption;
        QString dir;
        QString filter;  // empty for folders
    };

    QString openFile(const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFile(const QString& caption, const QString& dir, const QString& filter) override;
    QString chooseFolder(const QString& caption, const QString& dir) override;
    // A save dialog that takes the next path and the next of `fileTypes` (0 when that queue is
    // empty).
    platform::SaveChoice saveFileAndType(const QString& caption, const QString& dir,
                                         const QString& filter) override;

    // Paths handed out in order; an empty queue answers an empty path (cancelled).
    std::deque<QString> paths;
    // File types (positions in the filter) chosen in saveFileAndType, in order.
    std::deque<int> fileTypes;
    std::vector<Call> calls;

private:
    QString next(Call call);
};

class RecordingLauncher final : public platform::Launcher {
public:
    bool startProgram(const QString& program, const QStringList& arguments) override;
    bool openUrl(const QString& url) override;

    std::vector<std::pair<QString, QStringList>> programs;
    QStringList urls;
    // What both calls report.
    bool succeeds = true;
};

// Installs the four scripted seams on construction and restores the defaults on destruction.
// Tests configure them through the public members.
class ScopedSeams {
public:
    ScopedSeams();
    ~ScopedSeams();
    ScopedSeams(const ScopedSeams&) = delete;
    ScopedSeams& operator=(const ScopedSeams&) = delete;

    ScriptedPrompter prompter;
    ScriptedFileChooser files;
    FixedClock clock;
    RecordingLauncher launcher;
};

}  // namespace pelmora::test
