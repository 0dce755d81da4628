#pragma once
// How the credit, debt and insurance windows store what their editors posted. The saves of one
// user action go into one unit of work: either all of them reach the data file or none does.
// The ledger entry the user may post along with a new row is written with the row's saves by the
// linked-entry dialog (AddLinkedPayout/AddLinkedIncome with those saves), so that no unit of work
// is open while a dialog is. An editor whose row could not be saved opens again with what the
// user typed, so that he can retry or give up.

#include <QString>
#include <functional>

#include "engine/dataset.h"
#include "ui/table_reports.h"

namespace pelmora::liabilities {

// Runs `saves` (SaveTable calls, which report their own failures) inside one unit of work of the
// open data file, then commits (ui::SaveInOneUnit). False when nothing was written: there is
// no data file, `saves` returned false, or the unit could not be committed, which is reported
// with storage::kWriteFailed. `saves` must not open a dialog.
bool SaveTogether(const std::function<bool()>& saves);

// Shows an editor until the row it posts is stored. `runEditor` shows the editor over the current
// row of `ds` (in insert or edit state) and returns 1 when it posted the row, anything else when
// the user gave up (the editor then cancelled its pending edit). `save` stores the posted row and
// what goes with it. After a failed save the row, still holding what the user typed, is put back
// into edit state and the editor runs again; when the user then gives up, `discard` is called to
// bring back the stored rows. True when the row was saved.
bool EditUntilSaved(engine::Dataset& ds, const std::function<int()>& runEditor,
                    const std::function<bool()>& save, const std::function<void()>& discard);

// ---- list helpers of the credit, debt and insurance lists

// Whether the dataset's current row is being inserted or edited.
bool IsPendingRow(const engine::Dataset& ds);
// Puts the current row of a loaded, non-empty list into edit state; false when there is none.
bool EditCurrentRow(engine::Dataset& ds);
// Deletes the rows of `table` that `filter` lets through and saves the table (inside the caller's
// unit of work). True when there was nothing to delete; false when the table could not be read
// or written.
bool DeleteRowsWhere(const char* table, const QString& filter);

// "删除" of a list's current row: after "您确信要删除当前记录吗？" answered Yes, deletes the row
// and saves the table, with `alsoSave` (say, a claim's new balance) in the same unit of work. False
// when the list is empty, the answer was No, or nothing could be saved: then `onFailure` runs
// (to load the stored rows again, the deletion being held unsaved).
bool DeleteCurrentTogether(engine::Dataset& ds, const char* table,
                           const std::function<bool()>& alsoSave,
                           const std::function<void()>& onFailure);

// The id of a key field for the linked-entry dialog: −1 (unknown) for null or anything below 1.
int IdOrUnknown(const engine::Field& field);

}  // namespace pelmora::liabilities
