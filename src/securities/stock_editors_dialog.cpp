/*
 * Three modal editors of the stock code window share StockRowEditor, whose constructor binds the
 * code and name edits and the buttons to the window's data source. Each subclass lays out its own
 * form and connects OK to postChecked with its own duplicate table, filter and table to save.
 * postChecked asks StockRowRefusal, then writes the trimmed code and the name's initials, posts
 * and saves; a failed save leaves the table's name in unsavedIn_. Every close passes through done,
 * which cancels an insert or edit still open. Any close other than accept after a failed save also
 * discards what that save left unsaved. Names for codes come from StockNames, read once when an
 * editor is built.
 */
#include "securities/stock_editors_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/seams.h"
#include "platform/text.h"
#include "securities/stock_lists.h"
#include "securities/stock_search_dialog.h"
#include "storage/table_access.h"
#include "ui/controls/date_edit.h"
#include "ui/controls/db_combo.h"
#include "ui/controls/db_edit.h"
#include "ui/controls/field_link.h"
#include "ui/controls/number_edit.h"
#include "ui/data_source.h"
#include "ui/form_parts.h"
#include "ui/form_style.h"
#include "ui/named_widgets.h"
#include "ui/table_reports.h"

namespace pelmora::securities {

namespace {

engine::Dataset& rowsOf(ui::DataSource* source) { return *source->dataSet(); }

// Only these two states have a row whose fields may be written without calling edit() first.
bool editing(engine::Dataset& ds) {
    return ds.state() == engine::Dataset::State::Insert ||
           ds.state() == engine::Dataset::State::Edit;
}

// Not editable, so only the categories listed can be chosen for StockType.
ui::DBComboBox* categoryBox(ui::DataSource* source, QWidget* parent) {
    auto* box = new ui::DBComboBox(source, "StockType", parent);
    box->setObjectName(QStringLiteral("DBComboBox1"));
    box->addItems(StockCategories());
    box->setEditable(false);
    box->refresh();
    return box;
}

}  // namespace

StockRowEditor::StockRowEditor(ui::DataSource* source, QWidget* owner)
    : QDialog(owner, ui::kDialogFlags),
      source_(source),
      codeEdit_(new ui::DBEdit(source, "StockCode", this)),
      nameEdit_(new ui::DBEdit(source, "StockName", this)),
      okButton_(ui::NamedButton(this, "BitBtn1", QStringLiteral("确定(&O)"))),
      cancelButton_(ui::NamedButton(this, "BitBtn2", QStringLiteral("取消(&C)"))) {
    setFont(ui::FormFont());
    codeEdit_->setObjectName(QStringLiteral("DBEdit1"));
    codeEdit_->setMaxBytes(8);
    nameEdit_->setObjectName(QStringLiteral("DBEdit2"));
    nameEdit_->setMaxBytes(16);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

void StockRowEditor::layOutForm(QFormLayout* form) {
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(ui::ButtonRow({okButton_, cancelButton_}));
    ui::EnterMovesFocus(this);
}

void StockRowEditor::layOutCodeNameCategory(QWidget* category) {
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("股票代码："), codeEdit_);
    form->addRow(QStringLiteral("股票名称："), nameEdit_);
    form->addRow(QStringLiteral("类别："), category);
    layOutForm(form);
}

// After a successful post the dataset is no longer editing, so the cancel only reverts a row that
// was refused or never posted.
void StockRowEditor::done(int result) {
    engine::Dataset& ds = rowsOf(source_);
    if (ds.active() && editing(ds)) ds.cancel();
    // On accept nothing is discarded: OK accepts only after postChecked has saved.
    if (result != QDialog::Accepted && !unsavedIn_.empty()) storage::DiscardUnsaved(ds, unsavedIn_);
    QDialog::done(result);
}

bool StockRowEditor::postChecked(const std::string& duplicatesIn, const QString& filter,
                                 const std::string& saveTable) {
    engine::Dataset& ds = rowsOf(source_);
    if (!ds.active()) return false;
    const QString code = ds.field("StockCode").asString();
    const QString name = ds.field("StockName").asString();
    // Only an edit has an old code to pass as the row's own; an insert passes empty text.
    const QString own = ds.state() == engine::Dataset::State::Edit
                            ? ui::cellText(ds.field("StockCode").oldValue())
                            : QString();
    const QString refusal = StockRowRefusal(code, name, duplicatesIn, filter, own);
    if (!refusal.isEmpty()) {
        platform::prompter().information(refusal);
        return false;
    }
    // The row may have left edit or insert since it was opened, so edit() is called before the
    // fields are written.
    if (!editing(ds)) ds.edit();
    ds.field("StockCode").setAsString(code.trimmed());
    ds.field("StockPY").setAsString(PinyinInitials(name));
    ds.post();
    // A failed save leaves the row posted in the dataset but not in the table. The editor stays
    // open, and done discards it if the user then closes without a successful OK.
    if (ui::SaveTable(ds, saveTable)) return true;
    unsavedIn_ = saveTable;
    return false;
}

TFM_StockCodeEdit::TFM_StockCodeEdit(ui::DataSource* source, QWidget* owner)
    : StockRowEditor(source, owner), categoryList_(categoryBox(source, this)) {
    setObjectName(QStringLiteral("FM_StockCodeEdit"));
    setWindowTitle(QStringLiteral("证券代码编辑"));
    layOutCodeNameCategory(categoryList_);
    connect(okButton_, &QPushButton::clicked, this, &TFM_StockCodeEdit::onOkClicked);
}

void TFM_StockCodeEdit::onOkClicked() {
    // Codes are unique over the whole list, whatever the window's search shows.
    if (postChecked(kStockCodeTable, QString(), kStockCodeTable)) accept();
}

TFm_CustomStock::TFm_CustomStock(ui::DataSource* source, QWidget* owner)
    : StockRowEditor(source, owner),
      categoryList_(categoryBox(source, this)),
      stockNames_(StockNames()) {
    setObjectName(QStringLiteral("Fm_CustomStock"));
    setWindowTitle(QStringLiteral("自选股维护"));
    layOutCodeNameCategory(categoryList_);
    connect(codeEdit_, &QLineEdit::textEdited, this, &TFm_CustomStock::onCodeEdited);
    connect(okButton_, &QPushButton::clicked, this, &TFm_CustomStock::onOkClicked);
}

// textEdited fires only on typing, not when the row sets the text. A code of more than 4
// characters that the stock list lacks clears the name.
void TFm_CustomStock::onCodeEdited(const QString& code) {
    engine::Dataset& ds = rowsOf(source_);
    if (!ds.active() || !editing(ds) || code.size() <= 4) return;
    ds.field("StockName").setAsString(stockNames_.value(code.trimmed()));
}

void TFm_CustomStock::onOkClicked() {
    // Duplicates are looked up only among the current user's watch list rows.
    if (postChecked(kCustomStockTable, CurrentUserFilter(), kCustomStockTable)) accept();
}

TFM_StockPriceEdit::TFM_StockPriceEdit(ui::DataSource* source, QWidget* owner)
    : StockRowEditor(source, owner),
      watchList_(new QComboBox(this)),
      pickButton_(ui::NamedPickButton(this, "SpeedButton1", QStringLiteral("选择股票"))),
      dateEdit_(new ui::DateEdit(source, "StockDate", this)),
      priceEdit_(new ui::CalcEdit(source, "StockPrice", this)),
      stockNames_(StockNames()) {
    setObjectName(QStringLiteral("FM_StockPriceEdit"));
    setWindowTitle(QStringLiteral("股票价格维护"));
    watchList_->setObjectName(QStringLiteral("ComboBox1"));
    dateEdit_->setObjectName(QStringLiteral("DBDateEdit1"));
    priceEdit_->setObjectName(QStringLiteral("DBEdit3"));
    fillWatchList();

    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(codeEdit_);
    codeRow->addWidget(watchList_);
    codeRow->addWidget(pickButton_);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("股票代码："), codeRow);
    form->addRow(QStringLiteral("股票名称："), nameEdit_);
    form->addRow(QStringLiteral("日期："), dateEdit_);
    form->addRow(QStringLiteral("价格："), priceEdit_);
    layOutForm(form);

    connect(watchList_, qOverload<int>(&QComboBox::activated), this,
            &TFM_StockPriceEdit::onWatchListPicked);
    connect(pickButton_, &QPushButton::clicked, this, &TFM_StockPriceEdit::onPickClicked);
    connect(codeEdit_, &QLineEdit::editingFinished, this, &TFM_StockPriceEdit::onCodeLeft);
    connect(okButton_, &QPushButton::clicked, this, &TFM_StockPriceEdit::onOkClicked);
}

// No item is selected afterwards, so the box shows no pick until the user makes one.
void TFM_StockPriceEdit::fillWatchList() {
    watchList_->clear();
    watchList_->addItems(WatchListItems());
    watchList_->setCurrentIndex(-1);
}

// Items read as "code:name", the text onPickClicked searches for. The pair is split and written
// into the row, which is put into edit if needed.
void TFM_StockPriceEdit::onWatchListPicked(int index) {
    engine::Dataset& ds = rowsOf(source_);
    if (index < 0 || !ds.active()) return;
    const auto [code, name] = SplitWatchListItem(watchList_->itemText(index));
    if (!editing(ds)) ds.edit();
    ds.field("StockName").setAsString(name);
    ds.field("StockCode").setAsString(code);
}

// An empty code means the picker was left without a choice, and nothing changes.
void TFM_StockPriceEdit::onPickClicked() {
    const QString code = PickStockCode(this);
    engine::Dataset& ds = rowsOf(source_);
    if (code.isEmpty() || !ds.active()) return;
    const QString name = stockNames_.value(code);
    if (!editing(ds)) ds.edit();
    ds.field("StockCode").setAsString(code);
    ds.field("StockName").setAsString(name);
    AddCustomStock(code, name);  // a failure was told; the code is taken all the same
    fillWatchList();
    // findText gives -1 when the item is absent, which leaves the box with nothing selected.
    watchList_->setCurrentIndex(watchList_->findText(code + QLatin1Char(':') + name));
}

// editingFinished fires on leaving the edit or on Enter. A name already present, typed or picked,
// is kept.
void TFM_StockPriceEdit::onCodeLeft() {
    engine::Dataset& ds = rowsOf(source_);
    if (!ds.active() || !editing(ds) || !ds.field("StockName").asString().isEmpty()) return;
    ds.field("StockName").setAsString(stockNames_.value(codeEdit_->text().trimmed()));
}

// StockType is derived from the trimmed code only while the row is editing. The empty duplicate
// table means postChecked looks up no duplicates for prices.
void TFM_StockPriceEdit::onOkClicked() {
    engine::Dataset& ds = rowsOf(source_);
    if (!ds.active()) return;
    if (editing(ds))
        ds.field("StockType").setAsString(StockTypeOf(ds.field("StockCode").asString().trimmed()));
    if (postChecked({}, QString(), kStockPriceTable)) accept();
}

}  // namespace pelmora::securities
