#pragma once
// Line items of ledger entries (table BalanceDetail): the rules of the item window of one entry
// and the list of the items of all the user's entries. Items carry no user number; they belong
// to the user of their entry (BalanceID = the entry's RecordID). An item's Money is its own: the
// item window only compares the items' sum with the entry's amount.

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

#include "engine/dataset.h"
#include "spreadsheets/sheet_export.h"

namespace pelmora::ledger {

// ---- the item window of one entry
// "收支金额为:" + the entry's amount with two decimals.
QString EntryAmountText(double amount);
// The items add up to the entry's amount when they differ by less than half a cent.
bool ItemsAddUp(double itemsSum, double entryAmount);
// The amount an item takes when its quantity or price changes: quantity × price when both are
// non-zero; otherwise nothing (the amount keeps what it holds and may be typed).
std::optional<double> ItemMoneyOf(double quantity, double price);

// Where 上一条 / 下一条 go, the user setting "BalanceDetailMoveStyle" ("1", also when empty or
// anything else: every entry; "2": entries with items).
enum class DetailMoveStyle { EveryEntry = 1, EntriesWithItems = 2 };
DetailMoveStyle ReadDetailMoveStyle();
void WriteDetailMoveStyle(DetailMoveStyle style);
// The row of the ledger view the item window moves to from `current` (step −1 back, +1
// forward), given which rows have items; nullopt to stay where it is (past either end, or no
// entry with items that way).
std::optional<int> DetailMoveTarget(const std::vector<bool>& hasItems, int current, int step, DetailMoveStyle style);

// ---- the list of all items
// The list's fields: RowNo (running number from 1), BalanceTitle (the entry's remark),
// BalanceDate, ItemName, Amount, Price, Money (signed: negative for payout entries), Remark.
void CreateLineItemList(engine::Dataset& list);
// Fills the list with the items of the user's entries with HasDetail = 1 dated within the range
// (an invalid date leaves that end open; both ends included), entries in RecordDate, RecordID
// order and each entry's items in stored order. False when a table could not be read (the list
// then holds what was read).
bool BuildAllLineItems(engine::Dataset& list, int userNum, const QDate& from, const QDate& to);
// The sheet of the list's export.
spreadsheets::SheetLayout LineItemSheet();

}  // namespace pelmora::ledger
