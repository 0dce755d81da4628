#pragma once
// The full recomputation of the ledger's running balance (RealBalance of the ledger rows).
//
// The ledger table is loaded from the open data file into a scratch dataset of its own, freed
// before returning, also when an exception passes; nothing is cached between calls. "The current
// user" is the user of appState().CurrentUserNum. When the data file does not hold the table
// yet, nothing is done. Nothing here tells the user anything: a failure to read or write the
// ledger is returned, for the caller to tell (ui::LoadedAndSaved, ui::Saved).

#include <QDate>
#include <optional>
#include <utility>
#include <vector>

#include "storage/table_access.h"

namespace pelmora::ledger {

// Recomputes RealBalance of every ledger row (Quorvex) of the current user, in RecordDate,
// RecordID order: a running total starting at 0 to which each row's Money is added when its
// Type is "收入" and from which it is subtracted otherwise; a row without Money adds nothing
// but still takes the running total. Opening and adjustment rows count like any other. Other
// users' rows are left untouched. Saves the ledger table. Rows not yet saved by an open window
// are not seen. Does nothing when the data file has no ledger table or it cannot be read.
[[nodiscard]] storage::ReadWriteStatus RecalcRealBalance();
// The same for any user. Saves only when a balance changed, inside the caller's unit of work when
// there is one.
[[nodiscard]] storage::ReadWriteStatus RecalcRealBalanceOf(int userNum);
// The same recomputation on a dataset already loaded, from a day on, without changing anything:
// the RealBalance field and the view positions of the rows whose balance changes, each with its
// new balance (for Dataset::setFloatsAt). With a valid `from`, rows dated before that day keep
// their RealBalance and the running total starts from the last of them; a row without a date
// counts as the earliest. The dataset must show every ledger row of the user dated on or after
// `from` (every row of the user when `from` is invalid) and, when he has rows before that day, at
// least the last of them in RecordDate, RecordID order; rows of other users are passed over.
// Neither its filter nor its order may depend on RealBalance. `carried` is where the running
// total starts when the dataset shows no row of the user before `from`: the balance of the last
// such row, which the caller knows from elsewhere (0 when he has none).
struct RealBalanceChanges {
    int field = -1;
    std::vector<std::pair<int, double>> rows;
};
RealBalanceChanges RealBalanceChangesIn(engine::Dataset& ds, int userNum, const QDate& from = QDate(),
                                        std::optional<double> carried = std::nullopt);
// Where the running total goes on from at `from`, in the order RealBalanceChangesIn walks: the
// RealBalance (0 when empty) of the user's last row in the dataset dated before that day, a row
// without a date counting as the earliest; nullopt when the dataset shows no row of the user
// before that day (every row is from `from` on when it is invalid).
std::optional<double> BalanceBefore(engine::Dataset& ds, int userNum, const QDate& from);
// RealBalanceChangesIn and WriteTable of the ledger in one save, the balances written where the
// rows lie (WriteTableWithFloats) rather than into copies of them. After a failed write the
// dataset holds the balances as changes not saved.
[[nodiscard]] Status SaveRecalculatedRealBalance(engine::Dataset& ds, int userNum, const QDate& from = QDate(),
                                 std::optional<double> carried = std::nullopt);

}  // namespace pelmora::ledger
