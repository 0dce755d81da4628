#pragma once
// Copies of the data file: zip archives of one file, the manual and automatic backups, the
// weekly and version backup at start-up, the restore from an archive, and switching the program
// to another data file (a history copy).
//
// Every backup is a consistent copy of the data file as last committed, taken from the open
// data file through SQLite's own backup (DataFile::snapshotTo), and every archive is read back
// and its data file checked before the backup is reported as done. Archives are written beside
// their target and renamed over it when complete, so a failed backup never replaces a good one,
// and synced to the disk with their folder (CommitFile), so a power cut cannot take back a
// backup reported as made. A backup killed on the way leaves scratch files that the next start
// removes (leftovers.h).
//
// Nothing here shows a message: what the user is told of a failure goes back to the caller as
// notices (FileOutcome), which it shows at once. Today comes from the clock seam.

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "base/status.h"
#include "storage/notice.h"

namespace pelmora::storage {

// What a backup, an extraction, a restore or a switch of the data file did. A failure carries
// the message boxes the caller shows, in order, in the words the user reads; a success none.
struct [[nodiscard]] FileOutcome {
    std::vector<Notice> notices;
    QString path;  // the archive a backup made; empty for the others and after a failure
    bool ok() const { return notices.empty(); }
};

// ---- zip archives of one file

// Writes a new standard zip archive at `archive` holding the file `source` under `entryName`
// (the source's own file name when empty), deflated. Replaces an existing archive only when
// the new one is complete and synced to the disk (CommitFile).
Status ZipFile(const QString& source, const QString& archive, const QString& entryName = {});
// Extracts every entry of the archive into `folder` (which must exist), overwriting files of
// the same name, and lists the names written. The whole archive is refused, and nothing is
// written, when an entry's name is not a plain file name (a folder part, "..", "." or empty),
// so nothing can land outside the folder, when it holds more entries than a backup could, or
// when an entry states or turns out to hold more than ExtractionLimit. Entries are written
// under unique scratch names first. Corrupt when the archive cannot be read or an entry fails
// its checksum.
Status ExtractArchive(const QString& archive, const QString& folder, QStringList& names);
// The most bytes one entry extracted into `folder` may hold: twice the largest data file the
// program is made for (kLargestDataFile), and never more than the free space of its disk.
uint64_t ExtractionLimit(const QString& folder);
// ExtractArchive for the windows: on failure the warning "解压错误" with the reason to show.
// `names`, when given, receives the names written.
[[nodiscard]] FileOutcome UnzipFile(const QString& archive, const QString& folder,
                                    QStringList* names = nullptr);

// Reads the archive back and checks the one data file it holds: its entry extracts, opens as a
// data file of this program and passes the full check. Works in a scratch file beside the
// archive, named after it (archive + ".check-" + six letters or digits), removed afterwards.
Status CheckBackupArchive(const QString& archive);
// A file opens as a data file of this program and passes the full check (DataFile::verify); the
// reason in words for the user when not. Opening may convert a file of an older layout in
// place: check a copy of anything that must stay as it is.
Status CheckDataFile(const QString& path);

// ---- names

// `folder` + `stem` + `extension`, or, while that file exists, `stem` + n + `extension` for
// n = 1, 2, 3 ... `folder` ends with "/".
QString NumberedFileName(const QString& folder, const QString& stem, const QString& extension);
// "Quorvex" + yyyymmdd of the date.
QString DatedStem(const QDate& date);
// A folder as stored in a setting: backslashes turned into "/", a trailing "/" added.
QString FolderWithSlash(const QString& folder);
// The folder of the automatic backups: the ini value AutoBackPath of "Public", or DataPath
// when that is empty.
QString AutoBackupFolder();
// The newest backup archive (the automatic ones of AutoBackup, "Quorvex*.BBK", and the manual
// ones of ManualBackup, "*.FBK") in the automatic backup folder or the data folder; empty when
// there is none.
QString NewestBackupArchive();

// ---- backups of the open data file

// The zip archive `archive` of the open data file, holding it under its own file name, read
// back, checked and synced to the disk. NotFound when no data file is open. Its scratch files
// beside the archive are removed, also those of an earlier backup into it that was killed.
Status BackupOpenDataFile(const QString& archive);

inline const QString kBackupDone = QStringLiteral("数据备份完成，备份文件为");
// The manual backup into `folder`: the archive is the folder + the data file's name with ".FBK"
// for its extension. On success the archive's path, which the caller tells with kBackupDone
// before it; on failure the error "数据备份失败！" with the reason to show.
[[nodiscard]] FileOutcome ManualBackup(const QString& folder);

inline const QString kAutoBackupFolderWrong =
    QStringLiteral("文件自动备份目录有误,请在选项窗口修改!");
// One automatic backup dated `date` into AutoBackupFolder() (created with its parents when
// missing): "Quorvex" + yyyymmdd + ".BBK", numbered when taken. A folder that cannot be made,
// or a relative one (written on another system), gives the information kAutoBackupFolderWrong
// to show; a backup that fails the error "数据自动备份失败！" with the reason. The path written.
[[nodiscard]] FileOutcome AutoBackup(const QDate& date);

// The start-up rule, run once the data file is open and checked: a backup when the registry
// value PriVersion names another application version than this one (an empty PriVersion stays
// empty), then the weekly one: when LastBackDate is empty, no date, later than today, more than
// six days back or in an earlier week (today's weekday, Monday 1 to Sunday 7, is lower than
// its). Each backup sets LastBackDate to today, the version backup PriVersion to this version;
// a backup that failed changes neither, and no second one is tried in the same run: its notices
// are the outcome's.
[[nodiscard]] FileOutcome CheckPeriodicBackup();

// ---- restore

inline const QString kRestoreDone = QStringLiteral("数据恢复操作完成,请重新登录软件！");
inline const QString kRestoreFailed = QStringLiteral("数据恢复操作失败！");

// Replaces the data file DataFileName by the data file held in `archive`:
// 1. extracts only the archive's "FinanceData.FDB", or else its "FinanceData.dat", into
//    DataPath + "Temp/" under a unique name (an archive of more entries than a backup could
//    hold, with a name that is not a plain file name, or whose data file states or turns out to
//    hold more than ExtractionLimit is refused before anything is written);
// 2. copies it beside the data file under a unique name and checks the copy fully
//    (CheckDataFile);
// 3. keeps what is replaced: the open data file is copied to DataPath + "FinanceData" + today
//    + ".Bak" (overwriting); a data file that is not open (a damaged one at start-up) is kept as
//    DamagedFileName, while it still holds its name;
// 4. closes the open data file, puts the restored file in its place in one rename and opens it
//    again as the program's data file (when one was open).
// "Temp/" is emptied afterwards, whatever happened. Any failure gives its notices (the
// extraction's own warning, then kRestoreFailed with the reason as an error) to show, and leaves
// the data file as it was, byte for byte, open again when it was open. A process killed at any step
// leaves either the old or the restored data file in place, and scratch files that the next start
// removes. When restored, the caller says kRestoreDone and runs the login and the table check.
[[nodiscard]] FileOutcome RestoreDataFile(const QString& archive);
// Steps 2 to 4 of RestoreDataFile with a data file copy instead of an archive's (the start-up
// copy, when the data file is found damaged at start-up); the copy stays as it is.
[[nodiscard]] FileOutcome RestoreStartupCopy(const QString& copy);
// Called with the name of each step of a restore as it is reached ("extracted", "checked",
// "kept", "released", "placed"): for tests that stop a restore there. None by default.
void SetRestoreStepHook(std::function<void(const char* step)> hook);

// Where a damaged data file is kept: beside it, named after it with "-损坏-" and the time
// (yyyyMMdd-HHmmss) before its extension.
QString DamagedFileName(const QString& dataFileName);

// ---- another data file

inline const QString kCannotOpenDataFile = QStringLiteral("数据文件无法打开！");
// Makes the file the program's data file (DataFileName and the open data file) when it opens as
// a data file of this program and passes the file check; otherwise the data file in use stays
// open and the outcome carries kCannotOpenDataFile, a confirmation box with one OK, to show.
[[nodiscard]] FileOutcome SwitchDataFile(const QString& fileName);

}  // namespace pelmora::storage
