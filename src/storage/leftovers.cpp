#include "storage/leftovers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "storage/app_state.h"

namespace pelmora::storage {

namespace {

// Where the note of the work under way is kept, in DataPath: two lines, the kind and the
// target's absolute path, each ended by a line break (a note cut short by a kill is ignored).
const QString kNoteName = QStringLiteral(".unfinished");
const QString kBackupWord = QStringLiteral("backup");
const QString kRestoreWord = QStringLiteral("restore");

// The six letters or digits that make a name unique (QTemporaryFile's and libzip's).
const QString kUnique = QStringLiteral("[A-Za-z0-9]{6}");
const QString kJournal = QStringLiteral("(-journal)?");

// The scratch names of a backup into an archive whose name matches `archive` (a pattern).
QString backupScratch(const QString& archive) {
    return archive + QStringLiteral("\\.(copy(\\.part") + kJournal + QStringLiteral(")?|part(\\.") +
           kUnique + QStringLiteral("|\\.check-") + kUnique + kJournal + QStringLiteral(")?)");
}

// The scratch names of a restore onto a data file whose name matches `target` (a pattern).
QString restoreScratch(const QString& target) {
    return target + QStringLiteral("\\.restore-") + kUnique + kJournal;
}

QString escaped(const QString& name) { return QRegularExpression::escape(name); }

// Removes the files of `folder` whose whole name matches one of `patterns`.
void removeMatching(const QString& folder, const QStringList& patterns) {
    const QRegularExpression names(QRegularExpression::anchoredPattern(
        QLatin1Char('(') + patterns.join(QStringLiteral(")|(")) + QLatin1Char(')')));
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden |
                                                           QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& file : files)
        if (names.match(file.fileName()).hasMatch()) QFile::remove(file.absoluteFilePath());
}

// The scratch files of the fixed folders, whatever note there is.
void removeScratchOfProgramFolders() {
    const AppState& s = appState();
    const QString dated = QStringLiteral("\\d{8,}");
    removeMatching(s.DataPath,
                   {backupScratch(QStringLiteral("(Quorvex") + dated +
                                  QStringLiteral("\\.BBK|FinanceData\\.FBK)")),
                    // The check's copy of versions that named it after nothing.
                    QStringLiteral("\\.check-") + kUnique + kJournal,
                    restoreScratch(QStringLiteral("FinanceData\\.FDB")),
                    QStringLiteral("FinanceData(\\d{4}-\\d{2}-\\d{2})?\\.Bak\\.part") + kJournal,
                    QStringLiteral("qt_temp\\.") + kUnique});
    removeMatching(s.DataPath + QStringLiteral("Temp/"),
                   {QStringLiteral("FinanceData-") + kUnique + kJournal});
    const QString history = QStringLiteral("Quorvex") + dated + QStringLiteral("\\.HBK");
    removeMatching(s.HistoryPath, {history + QStringLiteral("(\\.pending)?\\.part") + kJournal,
                                   restoreScratch(history)});
}

// The scratch files beside the target of the noted work, and the note.
void removeScratchOfNotedWork() {
    const QString notePath = appState().DataPath + kNoteName;
    QFile note(notePath);
    if (!note.open(QIODevice::ReadOnly)) return;
    const QString text = QString::fromUtf8(note.read(64 * 1024));
    note.close();
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Two lines, each ended by a line break, the second an absolute path.
    if (lines.size() == 3 && lines[2].isEmpty() && QDir::isAbsolutePath(lines[1])) {
        const QFileInfo target(lines[1]);
        if (lines[0] == kBackupWord)
            detail::removeBackupScratch(target.absoluteFilePath());
        else if (lines[0] == kRestoreWord)
            removeMatching(target.absolutePath(), {restoreScratch(escaped(target.fileName()))});
    }
    QFile::remove(notePath);
}

}  // namespace

void RemoveLeftovers() {
    if (appState().DataPath.isEmpty()) return;
    removeScratchOfNotedWork();
    removeScratchOfProgramFolders();
}

namespace detail {

UnfinishedWork::UnfinishedWork(Work kind, const QString& target) {
    if (appState().DataPath.isEmpty()) return;
    note_ = appState().DataPath + kNoteName;
    QFile note(note_);
    if (!note.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    const QString& word = kind == Work::Backup ? kBackupWord : kRestoreWord;
    note.write((word + QLatin1Char('\n') + QFileInfo(target).absoluteFilePath() + QLatin1Char('\n'))
                   .toUtf8());
}

UnfinishedWork::~UnfinishedWork() {
    if (!note_.isEmpty()) QFile::remove(note_);
}

void removeBackupScratch(const QString& archive) {
    const QFileInfo info(archive);
    removeMatching(info.absolutePath(), {backupScratch(escaped(info.fileName()))});
}

}  // namespace detail

}  // namespace pelmora::storage
