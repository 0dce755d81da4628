/*
 * Fills and lays out the account selector of the single-account securities windows.
 * FillStockAccountSelector reloads the box from the StockAccount table and selects an item by the
 * id it carries. NewAccountSelectorBar builds the caption and the empty box, and hands the box
 * back through its reference.
 */
#include "securities/widgets/stock_account_selector.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

#include "securities/stock_journal_kinds.h"
#include "ui/combo_fill.h"
#include "ui/named_widgets.h"

namespace pelmora::securities {

int FillStockAccountSelector(QComboBox* box, engine::Dataset& work, int chosen,
                             WhenAccountGone gone) {
    // The items carry ids set by FillComboWithIds, so those ids are freed before the items are
    // cleared.
    ui::FreeComboIds(box);
    box->clear();
    ui::FillComboWithIds(box, kStockAccountTable, "RecordID", "", work, "AcountName");
    if (box->count() > 0) box->removeItem(0);
    // For example, with ids 3 and 7: chosen 7 selects index 1, while chosen 9 (or any id of 0 or
    // less) selects index 0 under ChooseFirst and -1 under ChooseNone.
    int index = gone == WhenAccountGone::ChooseFirst && box->count() > 0 ? 0 : -1;
    for (int i = 0; i < box->count(); ++i)
        if (chosen > 0 && ui::comboId(box, i).toInt() == chosen) index = i;
    box->setCurrentIndex(index);
    return ui::ChosenComboId(box);
}

QWidget* NewAccountSelectorBar(QWidget* owner, const QString& caption, QComboBox*& box) {
    auto* bar = ui::Named(new QWidget(owner), "Panel1");
    auto* layout = new QHBoxLayout(bar);
    layout->addWidget(new QLabel(caption, bar));
    box = ui::Named(new QComboBox(bar), "ComboBox1");
    box->setMinimumWidth(160);
    layout->addWidget(box);
    layout->addStretch();
    return bar;
}

}  // namespace pelmora::securities
