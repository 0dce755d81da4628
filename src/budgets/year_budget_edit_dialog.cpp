/*
 * Edits one yearly budget header in the list's current row through a year combo (2000 to 2100),
 * plus a title edit and a remark memo bound through `headers`. Choosing a year writes it and its
 * default title, but only while the row is in edit or insert state. OK hands the row to
 * YearBudgetList::postHeader and closes only when that succeeds. Every other way of closing goes
 * through done(), which cancels the pending row.
 */
#include "budgets/year_budget_edit_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "budgets/yearly_budget.h"
#include "platform/seams.h"
#include "ui/controls/db_edit.h"
#include "ui/data_source.h"
#include "ui/form_parts.h"
#include "ui/form_style.h"
#include "ui/named_widgets.h"

namespace pelmora::budgets {

TFm_YearBudgetEdit::TFm_YearBudgetEdit(YearBudgetList& list, ui::DataSource* headers, QWidget* owner)
    : QDialog(owner, ui::kDialogFlags), list_(list) {
    setObjectName(QStringLiteral("Fm_YearBudgetEdit"));
    setWindowTitle(QStringLiteral("年度预算编辑"));
    setFont(ui::FormFont());

    yearBox_ = ui::Named(new QComboBox(this), "Cmb_Year");
    for (int y = kFirstBudgetYear; y <= kLastBudgetYear; ++y)
        yearBox_->addItem(QString::number(y), y);
    auto* title = ui::Named(new ui::DBEdit(headers, "Title", this), "Edt_Title");
    auto* remark = ui::Named(new ui::DBMemo(headers, "Remark", this), "Memo_Remark");
    remark->setMinimumHeight(80);
    okButton_ = ui::NamedButton(this, "BitBtn1", QStringLiteral("确定(&O)"));
    cancelButton_ = ui::NamedButton(this, "BitBtn2", QStringLiteral("取消(&C)"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("预算年度"), yearBox_);
    form->addRow(QStringLiteral("预算标题"), title);
    form->addRow(QStringLiteral("备注"), remark);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(ui::ButtonRow({okButton_, cancelButton_}));
    resize(380, 240);

    engine::Dataset& rows = list_.rows();
    const engine::Field year = rows.field("BudgetYear");
    // A null BudgetYear marks a new row. It gets the current year and that year's title here,
    // because setting the index from code does not emit activated.
    if (year.isNull()) {
        yearBox_->setCurrentIndex(yearBox_->findData(platform::clock().today().year()));
        onYearChosen(yearBox_->currentIndex());
    } else {
        // A stored year outside 2000..2100 makes findData return -1, which leaves the combo with
        // no selection.
        yearBox_->setCurrentIndex(yearBox_->findData(year.asInteger()));
    }

    connect(yearBox_, &QComboBox::activated, this, &TFm_YearBudgetEdit::onYearChosen);
    connect(okButton_, &QPushButton::clicked, this, &TFm_YearBudgetEdit::onOkClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    ui::EnterMovesFocus(this);
}

void TFm_YearBudgetEdit::onYearChosen(int index) {
    if (index < 0) return;
    engine::Dataset& rows = list_.rows();
    // A row in browse state is never written, so moving through the combo cannot change a stored
    // header.
    if (rows.state() != engine::Dataset::State::Edit && rows.state() != engine::Dataset::State::Insert) return;
    const int year = yearBox_->itemData(index).toInt();
    rows.field("BudgetYear").setAsInteger(year);
    rows.field("Title").setAsString(DefaultBudgetTitle(year));
}

void TFm_YearBudgetEdit::onOkClicked() {
    if (list_.postHeader()) accept();
}

// Escape, the cancel button and the close box all reach done(). Only an accepted close keeps the
// row. The state check avoids cancelling a dataset that is not being edited.
void TFm_YearBudgetEdit::done(int result) {
    engine::Dataset& rows = list_.rows();
    if (result != QDialog::Accepted &&
        (rows.state() == engine::Dataset::State::Edit || rows.state() == engine::Dataset::State::Insert))
        rows.cancel();
    QDialog::done(result);
}

}  // namespace pelmora::budgets
