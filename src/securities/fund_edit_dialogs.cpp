/*
 * Builds the four modal editors of a recorded fund journal row on one base: each subclass names
 * itself, adds number edits bound to the data source's fields of the row, then calls layOut(). 确定
 * asks the FundBook to accept the edit and closes only when it does; every other way of closing
 * passes through done() and cancels the edit. ShowFundMoveEditor picks the editor by the row's
 * journal kind and, for any other kind, cancels the edit without showing anything.
 */
#include "securities/fund_edit_dialogs.h"

#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/controls/number_edit.h"
#include "ui/data_source.h"
#include "ui/form_parts.h"
#include "ui/form_style.h"
#include "ui/named_widgets.h"

namespace pelmora::securities {

FundMoveEditor::FundMoveEditor(FundBook& book, ui::DataSource* source, QWidget* owner)
    : QDialog(owner, ui::kDialogFlags),
      book_(book),
      source_(source),
      form_(new QFormLayout),
      okButton_(ui::NamedButton(this, "BitBtn1", QStringLiteral("确定(&O)"))),
      cancelButton_(ui::NamedButton(this, "BitBtn2", QStringLiteral("取消(&C)"))) {
    setFont(ui::FormFont());
    // 取消 goes through reject(), which reaches done() with a result other than Accepted and so
    // cancels the edit.
    connect(okButton_, &QPushButton::clicked, this, &FundMoveEditor::onOkClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

void FundMoveEditor::addMoney(const char* name, const QString& caption, const char* field) {
    // The edit reads and writes `field` of the row through source_; the object name comes from
    // `name`.
    form_->addRow(caption, ui::Named(new ui::CalcEdit(source_, field, this), name));
}

void FundMoveEditor::addUnits(const char* name, const QString& caption) {
    // Units are always bound to StockCount, so the split editor's 基金赠送份数 edits the row's
    // StockCount too.
    form_->addRow(caption, ui::Named(new ui::SpinEdit(source_, "StockCount", this), name));
}

void FundMoveEditor::layOut() {
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form_);
    layout->addLayout(ui::ButtonRow({okButton_, cancelButton_}));
    ui::EnterMovesFocus(this);
}

void FundMoveEditor::onOkClicked() {
    // When acceptMoveEdit returns false, the dialog stays open with what was typed, and the edit
    // stays open in the book.
    if (book_.acceptMoveEdit()) accept();
}

// accept(), reject(), Escape and the window's close button all end in done(), so the cancel here
// covers each of them; an accepted result leaves the saved row as it is.
void FundMoveEditor::done(int result) {
    if (result != QDialog::Accepted) book_.cancelMoveEdit();
    QDialog::done(result);
}

TFm_FundApplyBuyEdit::TFm_FundApplyBuyEdit(FundBook& book, ui::DataSource* source, QWidget* owner)
    : FundMoveEditor(book, source, owner) {
    setObjectName(QStringLiteral("Fm_FundApplyBuyEdit"));
    setWindowTitle(QStringLiteral("基金申购编辑"));
    addMoney("DBCalcEdit1", QStringLiteral("单位净值"), "StockPrice");
    addMoney("DBCalcEdit2", QStringLiteral("申购金额"), "Money");
    addUnits("DBCalcEdit3", QStringLiteral("申购份数"));
    addMoney("DBCalcEdit4", QStringLiteral("申购费用"), "Charge");
    layOut();
}

TFM_FundRedeemEdit::TFM_FundRedeemEdit(FundBook& book, ui::DataSource* source, QWidget* owner)
    : FundMoveEditor(book, source, owner) {
    setObjectName(QStringLiteral("FM_FundRedeemEdit"));
    setWindowTitle(QStringLiteral("基金赎回编辑"));
    addMoney("DBCalcEdit1", QStringLiteral("单位净值"), "StockPrice");
    addMoney("DBCalcEdit2", QStringLiteral("赎回金额"), "Money");
    addUnits("DBCalcEdit3", QStringLiteral("赎回份数"));
    addMoney("DBCalcEdit4", QStringLiteral("赎回费用"), "Charge");
    layOut();
}

TFm_FundSplitEdit::TFm_FundSplitEdit(FundBook& book, ui::DataSource* source, QWidget* owner)
    : FundMoveEditor(book, source, owner) {
    setObjectName(QStringLiteral("Fm_FundSplitEdit"));
    setWindowTitle(QStringLiteral("基金拆分编辑"));
    addUnits("DBCalcEdit1", QStringLiteral("基金赠送份数"));
    layOut();
}

TFM_FundDividendsEdit::TFM_FundDividendsEdit(FundBook& book, ui::DataSource* source, QWidget* owner)
    : FundMoveEditor(book, source, owner) {
    setObjectName(QStringLiteral("FM_FundDividendsEdit"));
    setWindowTitle(QStringLiteral("基金分红编辑"));
    addMoney("DBCalcEdit1", QStringLiteral("分红金额"), "Money");
    layOut();
}

namespace {

template <class Editor>
bool showEditor(FundBook& book, ui::DataSource* source, QWidget* owner) {
    // The editor lives on the stack: exec() blocks until it closes, and the editor is destroyed
    // when this returns.
    Editor editor(book, source, owner);
    return editor.exec() == QDialog::Accepted;
}

}  // namespace

bool ShowFundMoveEditor(JournalKind kind, FundBook& book, ui::DataSource* source, QWidget* owner) {
    switch (kind) {
        case JournalKind::FundSubscribe:
            return showEditor<TFm_FundApplyBuyEdit>(book, source, owner);
        case JournalKind::FundRedeem:
            return showEditor<TFM_FundRedeemEdit>(book, source, owner);
        case JournalKind::FundSplit:
            return showEditor<TFm_FundSplitEdit>(book, source, owner);
        case JournalKind::FundDividend:
            return showEditor<TFM_FundDividendsEdit>(book, source, owner);
        default:
            // No editor is shown for this kind, so the edit the caller began is dropped here
            // rather than left open.
            book.cancelMoveEdit();
            return false;
    }
}

}  // namespace pelmora::securities
