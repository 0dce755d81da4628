/*
 * Store helpers for the list windows, built on ui::SaveInOneUnit and ui::SaveTable, plus the retry
 * loop that reopens an editor after a failed save.
 */
#include "liabilities/claims_saving.h"

#include "platform/seams.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::liabilities {

bool SaveTogether(const std::function<bool()>& saves) {
    return ui::SaveInOneUnit(saves, storage::kWriteFailed);
}

bool EditUntilSaved(engine::Dataset& ds, const std::function<int()>& runEditor,
                    const std::function<bool()>& save, const std::function<void()>& discard) {
    bool failed = false;
    while (runEditor() == 1) {
        // The id is read before saving so that a failed save can find the row again. A row with no
        // RecordID yet is not located, and edit then applies to whatever row is current.
        const engine::Value id = ds.field("RecordID").value();
        if (save()) return true;
        failed = true;
        // The rolled-back row is still in the dataset, unsaved, with what the user typed.
        if (!id.isNull()) ds.locate("RecordID", id);
        ds.edit();
    }
    // Runs only after a failed save; if the user gives up at once, the editor's own cancel is the
    // only undo.
    if (failed) discard();
    return false;
}

bool IsPendingRow(const engine::Dataset& ds) {
    return ds.state() == engine::Dataset::State::Edit ||
           ds.state() == engine::Dataset::State::Insert;
}

bool EditCurrentRow(engine::Dataset& ds) {
    if (!ds.active() || ds.isEmpty()) return false;
    // A row already in insert or edit state is left as it is.
    if (ds.state() == engine::Dataset::State::Browse) ds.edit();
    return true;
}

bool DeleteRowsWhere(const char* table, const QString& filter) {
    engine::Dataset rows;
    if (!ui::LoadMatchingRows(rows, table, filter)) return false;
    if (!rows.active() || rows.isEmpty()) return true;
    rows.deleteRowsWhere(nullptr);
    return ui::SaveTable(rows, table);
}

bool DeleteCurrentTogether(engine::Dataset& ds, const char* table,
                           const std::function<bool()>& alsoSave,
                           const std::function<void()>& onFailure) {
    if (!ds.active() || ds.isEmpty()) return false;
    if (!platform::prompter().confirm(QStringLiteral("您确信要删除当前记录吗？"))) return false;
    const bool deleted = SaveTogether([&] {
        // The row is deleted in memory before the save, so after a failed save it stays gone until
        // onFailure reloads. onFailure runs only in that case, not for an empty list or a No
        // answer.
        ds.del();
        return ui::SaveTable(ds, table) && (!alsoSave || alsoSave());
    });
    if (!deleted && onFailure) onFailure();
    return deleted;
}

int IdOrUnknown(const engine::Field& field) {
    // Null or 0 gives −1, and 42 gives 42.
    return field.isNull() || field.asInteger() <= 0 ? -1 : field.asInteger();
}

}  // namespace pelmora::liabilities
