#pragma once
// Table access: the program's open data file (containerDataSet) and the operations that read a
// table into a dataset, write it back, create it when missing and delete the current row. They
// never talk to the user: each returns its failure, and the texts it is told with are built here
// for the layer that tells it (ui/table_reports.h).

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/seams.h"
#include "storage/data_file.h"
#include "storage/notice.h"

namespace pelmora::storage {

// ---- the open data file
// Null until start-up opened it and after it was released.
DataFile* containerDataSet();
// Installs the open data file (the previous one, if any, is closed).
void setContainerDataSet(std::unique_ptr<DataFile> file);
void releaseContainerDataSet();

// A text constant for a filter text: the text between single quotes, every quote inside doubled,
// so that names holding ' or " compare as they are written ("Source=" + QuotedFilterText(name)).
QString QuotedFilterText(const QString& text);
// The filter of one user's rows: "UserNum=" + the user's number.
QString UserFilter(int userNum);

// Creates an empty data file when no file of that name exists. False when it cannot be made.
[[nodiscard]] bool CreateContainerFile(const QString& fileName);

// ---- reading and writing tables
// None of these tells the user anything: each returns its failure as a Status, which the layer
// that talks to him tells with the notices below (ui/table_reports.h: LoadTable, SaveTable and
// the others, which windows and modules use). Every read and write here reads and writes the
// table compressed as the catalogue says (isStoredCompressed, storage/catalogue.h).

// Loads a table into the dataset and, when the filter text is not blank, filters it with the
// text as given. Ok when there is no data file or it has no such table (the dataset is then left
// exactly as it was). After a read failure (Corrupt for a damaged table) or an invalid filter,
// leaves the dataset closed: nothing of a damaged table is ever shown.
[[nodiscard]] Status ReadTable(Dataset& ds, const std::string& fileType, const QString& filter);
// ReadTable of only the rows a valid, non-blank filter lets through (a blank or invalid filter
// reads as ReadTable does): for work on a few rows of a large table, which then neither copies
// nor tests the others. Writing merges the dataset's changes as always; a later filter change
// never shows the rows left out.
[[nodiscard]] Status ReadMatchingRows(Dataset& ds, const std::string& fileType, const QString& filter);
// Stores the dataset as the table and writes the data file. NotFound, with nothing written, when
// there is no data file or it has no such table; IoError, with the reason in words, when the
// file could not be written: the dataset keeps its unsaved changes and the data file its last
// committed state. The caller either keeps those changes in front of the user to retry (an
// editor left open) or gives them up with DiscardUnsaved, so that no later save writes a change
// the user was told was not saved. Inside a unit of work that failed, every later write fails
// with the unit's failure.
[[nodiscard]] Status WriteTable(Dataset& ds, const std::string& fileType);
// WriteTable with the float field `field` of the rows at these view positions set as
// Dataset::setFloatsAt sets it, in the same save: for a field recomputed over many rows (the
// running balance), whose rows are then changed where they lie instead of copied
// (DataFile::saveWithFloats). After a failure the dataset holds the new values as changes not
// saved, as WriteTable leaves any others. The values are taken, so that the save lets go of them
// once they are in the rows.
[[nodiscard]] Status WriteTableWithFloats(Dataset& ds, const std::string& fileType, int field,
                                          std::vector<std::pair<int, double>> values);
// Deletes the dataset's current row and writes the table. NotFound, with nothing deleted, when
// the view is empty; after a failed write the dataset shows the table as stored again
// (DiscardUnsaved), the row included and current.
[[nodiscard]] Status DeleteCurrentAndWrite(Dataset& ds, const std::string& fileType);
// Runs `work` (writes of several tables) inside one unit of work of the open data file and
// commits it. NotFound when there is no data file; the failure of `work` when it fails (nothing
// is written), else that of the commit.
[[nodiscard]] Status WriteInOneUnit(const std::function<Status()>& work);
// Creates the table, empty, from the dataset's own definitions when the data file lacks it. Ok
// when there is no data file or the table exists.
[[nodiscard]] Status CreateMissingTable(Dataset& ds, const std::string& fileType, const QString& title);
// The result of work that reads a table and writes it back: the failure of the read, or of the
// write, told apart so that the layer that talks to the user tells each as it tells a failed
// load or save of the table.
struct ReadWriteStatus {
    std::string fileType;
    Status read;
    Status written;
    bool isOk() const { return read.isOk() && written.isOk(); }
};

// Gives up the dataset's unsaved changes (a pending edit and every change not saved): it holds the
// table as stored again, with its filter and order, on the row that was current when that row is
// still stored. Nothing happens when there is nothing unsaved.
void DiscardUnsaved(Dataset& ds, const std::string& fileType);
// After a failed save of the row in front of the user (an editor's row): gives up the unsaved
// changes as DiscardUnsaved does, so that the window shows the table as stored, and puts that
// row back as a pending edit holding what the user typed (a pending insert when the row is not
// stored), for the next save to retry or a cancel to drop. Nothing when there is nothing unsaved.
void DiscardUnsavedKeepingRow(Dataset& ds, const std::string& fileType);

// ---- what a failure is told with
// The texts are built here; the layer that talks to the user shows them.
// A failure's reason as a sentence for the user: its message, ending with "。".
QString ReasonText(const Status& s);
// What a table that cannot be read is reported with: "文件打开出错!", the table's title, the data
// file named as damaged and the reason.
QString DamagedTableMessage(const QString& title, const QString& dataFile, const Status& why);
// The first line of every failed write of the data file.
inline const QString kWriteFailed = QStringLiteral("数据文件写入失败，本次修改没有保存！");
// What a failed write of the data file is reported with: kWriteFailed, the file that could not
// be written and the reason.
QString WriteFailedMessage(const QString& dataFile, const Status& why);
// A unit of work whose commit failed: `what` (the work's own first line), then the data file and
// the reason, as in WriteFailedMessage.
QString CommitFailedMessage(const QString& what, const QString& dataFile, const Status& why);

// What a failed read of the table is told with: a warning, DamagedTableMessage for a damaged
// table (Corrupt) and "文件打开出错!" for any other failure (a table that could not be read, or an
// invalid filter). A damaged table is told once while the data file is open: this notes it as told
// and gives nothing for it afterwards. Nothing for Ok.
std::optional<Notice> ReadFailureNotice(const std::string& fileType, const Status& s);
// What a failed write is told with: WriteFailedMessage as an error when the file refused it
// (IoError). Inside a unit of work only its first failure is told: this notes it as told, and
// the later writes in the unit, which fail as well, give nothing. Nothing for Ok and for writes
// that did not come to the file (no data file, no such table).
std::optional<Notice> WriteFailureNotice(const Status& s);
// What a failed creation of a table is told with: WriteFailedMessage as an error. Nothing for Ok.
std::optional<Notice> CreateFailureNotice(const Status& s);

// ---- compression of table images
// Level codes: 1 none, 2 fastest, 3 default, 4 best, anything else fastest.
QByteArray ZCompressStream(const QByteArray& source, int levelCode);
// False when the source is not a complete zlib stream; dst then holds what was inflated.
bool ZDecompressStream(const QByteArray& source, QByteArray& dst);

// ---- versions
// The program's file version ("2.0.7.0"), from the build.
QString GetExeVersionText();
// Drops the last dot and what follows, then removes the last remaining dot: "2.0.7.0" gives
// "2.07". Empty when the text has no dot.
QString AppVersionOf(const QString& fileVersion);
// The application version of this program ("2.07").
QString GetAppVersion();

}  // namespace pelmora::storage
