#pragma once
// Table access as every window uses it: the program's open data file (ContainerDataSet) and
// the operations that load a table into a dataset, save it back, create it when missing and
// delete the current row. These talk to the user through the prompter seam.

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "storage/data_file.h"

namespace pelmora::storage {

// ---- the open data file
// Null until start-up opened it and after it was released.
DataFile* containerDataSet();
// Installs the open data file (the previous one, if any, is closed).
void setContainerDataSet(std::unique_ptr<DataFile> file);
void releaseContainerDataSet();

// A failure's reason as a sentence for the user: its message, ending with "。".
QString ReasonText(const Status& s);
// What a table that cannot be read is reported with: "文件打开出错!", the table's title, the data
// file named as damaged and the reason.
QString DamagedTableMessage(const QString& title, const QString& dataFile, const Status& why);

// A text constant for a filter text: the text between single quotes, every quote inside doubled,
// so that names holding ' or " compare as they are written ("Source=" + QuotedFilterText(name)).
QString QuotedFilterText(const QString& text);
// The filter of one user's rows: "UserNum=" + the user's number.
QString UserFilter(int userNum);

// Runs `work` (saves of several tables) inside one unit of work of the open data file and commits
// it. False, with nothing written, when there is no data file, when `work` returns false (it has
// reported its own failure, as SaveTable does) or when the commit fails; a failed commit is
// reported as an error box: `commitFailed`, then the data file and the reason, as in
// WriteFailedMessage.
[[nodiscard]] bool SaveInOneUnit(const std::function<bool()>& work, const QString& commitFailed);

// Creates an empty data file when no file of that name exists. False when it cannot be made.
bool CreateContainerFile(const QString& fileName);

// Loads a table into the dataset and, when the filter text is not blank, filters it with the
// text as given. True on success and when the data file has no such table (the dataset is then
// left exactly as it was); after a read failure or an invalid filter, leaves the dataset closed
// and returns False: nothing of a damaged table is ever shown. A table that cannot be read shows
// DamagedTableMessage as a warning, once per table while the data file is open; an invalid
// filter shows "文件打开出错!" every time. Every load and save here reads and writes the table
// compressed as the catalogue says (isStoredCompressed, storage/catalogue.h).
bool LoadTable(Dataset& ds, const std::string& fileType, const QString& filter);
// LoadTable of only the rows a valid, non-blank filter lets through (a blank or invalid filter
// loads as LoadTable does): for work on a few rows of a large table, which then neither copies
// nor tests the others. Saving merges the dataset's changes as always; a later filter change
// never shows the rows left out.
bool LoadMatchingRows(Dataset& ds, const std::string& fileType, const QString& filter);
// Stores the dataset as the table and writes the data file. Does nothing when the data file
// has no such table. A write failure is shown once as an error (WriteFailedMessage); the dataset
// keeps its unsaved changes and the data file its last committed state. The caller either keeps
// those changes in front of the user to retry (an editor left open) or gives them up with
// DiscardUnsaved, so that no later save writes a change the user was told was not saved. Inside
// a unit of work only its first failure is shown: the later saves in it fail as well, without a
// message of their own. True when the table was written.
[[nodiscard]] bool SaveTable(Dataset& ds, const std::string& fileType);
// SaveTable without the message: for retrying a change whose failure the user has been shown and
// which is still in front of him as he typed it.
[[nodiscard]] bool SaveTableQuietly(Dataset& ds, const std::string& fileType);
// SaveTable with the float field `field` of the rows at these view positions set as
// Dataset::setFloatsAt sets it, in the same save: for a field recomputed over many rows (the
// running balance), whose rows are then changed where they lie instead of copied
// (DataFile::saveWithFloats). After a failure the dataset holds the new values as changes not
// saved, as SaveTable leaves any others.
[[nodiscard]] bool SaveTableWithFloats(Dataset& ds, const std::string& fileType, int field,
                                       const std::vector<std::pair<int, double>>& values);
// Gives up the dataset's unsaved changes (a pending edit and every change not saved): it holds the
// table as stored again, with its filter and order, on the row that was current when that row is
// still stored. Nothing happens when there is nothing unsaved.
void DiscardUnsaved(Dataset& ds, const std::string& fileType);
// After a failed save of the row in front of the user (an editor's row): gives up the unsaved
// changes as DiscardUnsaved does, so that the window shows the table as stored, and puts that
// row back as a pending edit holding what the user typed (a pending insert when the row is not
// stored), for the next save to retry or a cancel to drop. Nothing when there is nothing unsaved.
void DiscardUnsavedKeepingRow(Dataset& ds, const std::string& fileType);
// What a failed write of the data file is reported with: "数据文件写入失败，本次修改没有保存！",
// the file that could not be written and the reason.
QString WriteFailedMessage(const QString& dataFile, const Status& why);

// Creates the table, empty, from the dataset's own definitions when the data file lacks it.
void EnsureTable(Dataset& ds, const std::string& fileType, const QString& title);
// Deletes the dataset's current row (after the question "您确信要删除当前记录吗？" when ask is
// set) and saves the table. False when the view is empty, the answer is not Yes or the save
// failed; after a failed save the dataset shows the table as stored again (DiscardUnsaved), the
// row included.
[[nodiscard]] bool DeleteCurrentAndSave(Dataset& ds, const std::string& fileType, bool ask);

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
