#pragma once
// The account selector of the securities windows that show one account at a time (the journal,
// the stock and the fund holdings): a drop-down list of the user's securities accounts, each item
// carrying its RecordID (ui/combo_fill.h).

#include <QString>

#include "engine/dataset.h"

class QComboBox;
class QWidget;

namespace pelmora::securities {

// What the selector chooses when no item carries the account that was chosen.
enum class WhenAccountGone { ChooseFirst, ChooseNone };

// Fills the box again with the current user's StockAccount rows in stored order, loaded into
// `work` (FillComboWithIds, its blank first entry removed: no entry stands for all accounts), and
// chooses the account `chosen`; when no item carries it, the first or none as `gone` says. The
// id chosen; 0 when none is (the user has no account).
int FillStockAccountSelector(QComboBox* box, engine::Dataset& work, int chosen,
                             WhenAccountGone gone = WhenAccountGone::ChooseFirst);

// The bar above such a window's lists, "Panel1": the caption and, beside it, the empty selector
// "ComboBox1", which `box` receives.
QWidget* NewAccountSelectorBar(QWidget* owner, const QString& caption, QComboBox*& box);

}  // namespace pelmora::securities
