#include "securities/widgets/stock_account_selector.h"

#include <QComboBox>

#include "securities/stock_journal_kinds.h"
#include "ui/combo_fill.h"

namespace pelmora::securities {

int FillStockAccountSelector(QComboBox* box, engine::Dataset& work, int chosen,
                             WhenAccountGone gone) {
    ui::FreeComboIds(box);
    box->clear();
    ui::FillComboWithIds(box, kStockAccountTable, "RecordID", "", work, "AcountName");
    if (box->count() > 0) box->removeItem(0);
    int index = gone == WhenAccountGone::ChooseFirst && box->count() > 0 ? 0 : -1;
    for (int i = 0; i < box->count(); ++i)
        if (chosen > 0 && ui::comboId(box, i).toInt() == chosen) index = i;
    box->setCurrentIndex(index);
    return ui::ChosenComboId(box);
}

}  // namespace pelmora::securities
