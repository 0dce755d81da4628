/*
 * Shows one date edit bound to a journal row's StockDate through the caller's data source, and
 * leaves saving and cancelling to the journal. OK saves through acceptDateEdit and closes only
 * when that succeeds. Every other way of closing reaches done with a result other than Accepted
 * and calls cancelDateEdit.
 */
#include "securities/stock_date_edit_dialog.h"

#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "securities/stock_journal.h"
#include "ui/controls/date_edit.h"
#include "ui/form_parts.h"
#include "ui/form_style.h"
#include "ui/named_widgets.h"

namespace pelmora::securities {

TFm_StockDateEdit::TFm_StockDateEdit(StockJournal& journal, ui::DataSource* source, QWidget* owner)
    : QDialog(owner, ui::kDialogFlags), journal_(journal) {
    setObjectName(QStringLiteral("Fm_StockDateEdit"));
    setWindowTitle(QStringLiteral("调整交易日期"));
    setFont(ui::FormFont());
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("交易日期"),
                 ui::Named(new ui::DBDateEdit(source, "StockDate", this), "DBDateEdit1"));
    auto* ok = ui::NamedButton(this, "BitBtn1", QStringLiteral("确定"));
    auto* cancel = ui::NamedButton(this, "BitBtn2", QStringLiteral("取消"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(ui::ButtonRow({ok, cancel}));
    connect(ok, &QPushButton::clicked, this, &TFm_StockDateEdit::onOkClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    ui::EnterMovesFocus(this);
}

void TFm_StockDateEdit::onOkClicked() {
    // The date being typed is written first.
    if (QWidget* focused = focusWidget()) focused->clearFocus();
    // When the save fails the dialog stays open with the edit still pending.
    if (journal_.acceptDateEdit()) accept();
}

void TFm_StockDateEdit::done(int result) {
    // accept() from OK passes Accepted, so a saved edit is never cancelled; reject, Escape and the
    // window's close button all reach this branch.
    if (result != QDialog::Accepted) journal_.cancelDateEdit();
    QDialog::done(result);
}

}  // namespace pelmora::securities
