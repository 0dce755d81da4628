// The program's side of .xls reading: runs the helper, watches its time and output, and takes
// the sheet from the stream it writes. Anything but a complete stream from a helper that ended
// normally is a damaged file.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>

#include "platform/sheets/sheet_messages.h"
#include "platform/sheets/sheet_reader.h"
#include "platform/sheets/sheet_stream.h"
#include "platform/sheets/xls_reader_process.h"

namespace pelmora::sheets {

namespace {

// Used whenever no positive limit has been set; the limit covers starting the helper as well as
// reading its output.
constexpr std::chrono::milliseconds kDefaultTimeLimit{30000};
// More than a sheet within the limits of sheet_data.h needs: its cells' records and its text in
// UTF-8 (the helper keeps to the limits).
constexpr qsizetype kMaxOutput = qsizetype{17} * kMaxSheetCells + 3 * kMaxSheetText;

QString& programOverride() {
    static QString path;
    return path;
}

std::chrono::milliseconds& timeLimitOverride() {
    static std::chrono::milliseconds limit{0};
    return limit;
}

// Without a QCoreApplication instance, the folder comes from the link /proc/self/exe, cut at its
// last slash.
QString programFolder() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
}

// Killing and then waiting with no time limit makes sure the helper has ended before the QProcess
// goes away on the return that follows.
void stop(QProcess& process) {
    process.kill();
    process.waitForFinished(-1);
}

}  // namespace

QString xlsReaderProgram() {
    if (!programOverride().isEmpty()) return programOverride();
    return QDir(programFolder()).filePath(QString::fromLatin1(kXlsReaderName));
}

void setXlsReaderProgram(const QString& path) { programOverride() = path; }

std::chrono::milliseconds xlsReadTimeLimit() {
    return timeLimitOverride().count() > 0 ? timeLimitOverride() : kDefaultTimeLimit;
}

void setXlsReadTimeLimit(std::chrono::milliseconds limit) { timeLimitOverride() = limit; }

// `out` is cleared first; a missing or unreadable file and a helper that is not executable are all
// reported before any process is started.
Status readXls(const QString& path, SheetData& out) {
    out.clear();
    const QFileInfo file(path);
    if (!file.exists() || file.isDir()) return Status::notFound(messages::fileNotFound(path));
    if (!file.isReadable()) return Status::ioError(messages::cannotRead(path));
    const QString program = xlsReaderProgram();
    if (!QFileInfo(program).isExecutable())
        return Status::ioError(messages::xlsReaderMissing(program));

    QProcess process;
    process.setProgram(program);
    process.setArguments({file.absoluteFilePath()});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // The deadline starts before the process does, so a slow start uses up part of the same limit.
    const QDeadlineTimer deadline(xlsReadTimeLimit());
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(static_cast<int>(deadline.remainingTime())))
        return Status::ioError(messages::xlsReaderMissing(program));

    QByteArray output;
    while (process.state() != QProcess::NotRunning) {
        if (deadline.hasExpired()) {
            stop(process);
            return Status::corrupt(messages::readTimedOut(path));
        }
        // At least one millisecond, so a nearly spent deadline still gives a real wait.
        const int wait = static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1));
        // When no output came and the helper still runs, waiting for its end in the remaining time
        // lets the loop notice an exit that writes nothing.
        if (!process.waitForReadyRead(wait) && process.state() != QProcess::NotRunning)
            process.waitForFinished(
                static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)));
        output += process.readAllStandardOutput();
        // The cap is checked after each chunk, so a helper that keeps writing is killed as soon as
        // its output passes kMaxOutput.
        if (output.size() > kMaxOutput) {
            stop(process);
            return Status::corrupt(messages::damagedWorkbook(path));
        }
    }
    output += process.readAllStandardOutput();

    Status outcome;
    // A crash, a nonzero exit code or a stream that readSheetStream refuses all count as a damaged
    // workbook; otherwise the status it set is returned.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 ||
        !readSheetStream(output, path, out, outcome))
        return Status::corrupt(messages::damagedWorkbook(path));
    return outcome;
}

}  // namespace pelmora::sheets
