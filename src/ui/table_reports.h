#pragma once
// Table access as windows and modules use it: the operations of storage/table_access.h, each
// telling the user its failure through the prompter seam, with the texts storage builds, and
// answering true when it succeeded. What is told is what storage's notices give: a failed read
// as "文件打开出错!" (a damaged table as DamagedTableMessage, once per table while the data file
// is open), a failed write as WriteFailedMessage (inside a unit of work only its first failure).
// Nothing here includes QtWidgets, so the rules of every module use it as they use the prompter.

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "storage/table_access.h"

namespace pelmora::ui {

using engine::Dataset;

// Shows the notice (or each of them, in order) as a message box of its kind.
void Tell(const std::optional<storage::Notice>& notice);
void Tell(const std::vector<storage::Notice>& notices);

// Tell the failure of a read of the table, of a write, of both (storage::ReadFailureNotice,
// storage::WriteFailureNotice); true when nothing failed.
[[nodiscard]] bool Loaded(const Status& s, const std::string& fileType);
[[nodiscard]] bool Saved(const Status& s);
[[nodiscard]] bool LoadedAndSaved(const storage::ReadWriteStatus& s);

// storage::ReadTable, told. True on success and when the data file has no such table (the
// dataset is then left exactly as it was); false, with the dataset closed, when the table could
// not be read or the filter is invalid.
[[nodiscard]] bool LoadTable(Dataset& ds, const std::string& fileType, const QString& filter);
// LoadTable for rows that are shown whatever happens: a failure is told and the dataset is then
// closed and shows no rows, which is all a window that only shows the rows does about it.
void ShowTable(Dataset& ds, const std::string& fileType, const QString& filter);
// storage::ReadMatchingRows, told; true and false as LoadTable.
[[nodiscard]] bool LoadMatchingRows(Dataset& ds, const std::string& fileType, const QString& filter);
// LoadMatchingRows for rows that are shown whatever happens, as ShowTable.
void ShowMatchingRows(Dataset& ds, const std::string& fileType, const QString& filter);
// LoadTable into a scratch dataset: false also when the data file lacks the table.
[[nodiscard]] bool LoadScratch(Dataset& ds, const std::string& table, const QString& filter);
// The result field of the first row of the table (with the filter) whose key equals the key
// (storage::SeekKey); empty text when there is none, the table is missing or it could not be
// read (which was told). The table is loaded into a scratch dataset freed before returning.
QString LookupText(const std::string& table, const QString& filter, std::string_view keyField,
                   const engine::Value& key, std::string_view resultField);

// storage::WriteTable, told. True when the table was written; false, with the dataset keeping its
// unsaved changes, when there is no data file, it has no such table or the write failed.
[[nodiscard]] bool SaveTable(Dataset& ds, const std::string& fileType);
// Runs `work` (saves of several tables) inside one unit of work of the open data file and commits
// it. False, with nothing written, when there is no data file, when `work` returns false (it has
// told its own failure, as SaveTable does) or when the commit fails; a failed commit is told as
// an error: storage::CommitFailedMessage with `commitFailed` as its first line.
[[nodiscard]] bool SaveInOneUnit(const std::function<bool()>& work, const QString& commitFailed);
// Deletes the dataset's current row (after the question "您确信要删除当前记录吗？" when ask is
// set) and saves the table (storage::DeleteCurrentAndWrite, told). False when the view is empty,
// the answer is not Yes or the save failed; after a failed save the dataset shows the table as
// stored again, the row included.
[[nodiscard]] bool DeleteCurrentAndSave(Dataset& ds, const std::string& fileType, bool ask);
// storage::CreateMissingTable, a failure told as an error (WriteFailedMessage); the caller asks
// the data file whether the table is there.
void EnsureTable(Dataset& ds, const std::string& fileType, const QString& title);

}  // namespace pelmora::ui
