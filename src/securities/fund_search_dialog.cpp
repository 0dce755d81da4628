/*
 * A fund picker dialog whose grid shows funds_, a dataset filled by LoadFundList and filtered by
 * the upper-cased search text. The add button appends a row to funds_ and opens TFm_FundAdd on the
 * same fundsSource_, so the add dialog's edits write straight into that new row. The add dialog
 * either posts and saves the list, or on any other close cancels the row and reloads the list to
 * drop unsaved changes. PickFundCode runs the picker modally and then reads the current row's
 * code.
 */
#include "securities/fund_search_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/seams.h"
#include "securities/fund_lists.h"
#include "storage/table_access.h"
#include "ui/controls/db_edit.h"
#include "ui/data_source.h"
#include "ui/form_parts.h"
#include "ui/form_style.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"
#include "ui/named_widgets.h"
#include "ui/table_reports.h"

namespace pelmora::securities {

// The grid is bound to fundsSource_ before the source gets its dataset, and funds_ is filled with
// no search text before it is attached.
TFm_FundSearch::TFm_FundSearch(QWidget* parent)
    : QDialog(parent, ui::kSizableDialogFlags),
      fundsSource_(new ui::DataSource(this)),
      searchEdit_(ui::Named(new QLineEdit(this), "Edit1")),
      fundGrid_(ui::Named(new ui::TdxDBGrid(this), "dxDBGrid1")),
      okButton_(ui::NamedButton(this, "BitBtn1", QStringLiteral("确定"))),
      addButton_(ui::NamedButton(this, "BitBtn2", QStringLiteral("添加新基金"))) {
    setObjectName(QStringLiteral("Fm_FundSearch"));
    setWindowTitle(QStringLiteral("选择基金"));
    setFont(ui::FormFont());
    resize(480, 400);

    fundGrid_->setDataSource(fundsSource_);
    fundGrid_->addColumn(QStringLiteral("FundCode"), QStringLiteral("基金代码"), 90);
    fundGrid_->addColumn(QStringLiteral("FundName"), QStringLiteral("基金名称"), 220);
    ui::ApplyGridColors(fundGrid_);
    LoadFundList(funds_, QString());
    fundsSource_->setDataSet(&funds_);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("基金代码或拼音"), this));
    top->addWidget(searchEdit_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(fundGrid_);
    layout->addLayout(ui::ButtonRow({addButton_, okButton_}));

    connect(searchEdit_, &QLineEdit::textChanged, this, &TFm_FundSearch::onSearchChanged);
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(addButton_, &QPushButton::clicked, this, &TFm_FundSearch::onAddClicked);
}

// funds_ is a member and is destroyed after this body, while the grid and source are children
// destroyed later by QObject. Unbinding here keeps them from pointing at a dataset that is already
// gone.
TFm_FundSearch::~TFm_FundSearch() {
    fundGrid_->setDataSource(nullptr);
    fundsSource_->setDataSet(nullptr);
}

// setText emits textChanged again with the upper-case text, which passes the check and loads.
// Typing "hx" therefore loads once, with "HX".
void TFm_FundSearch::onSearchChanged(const QString& text) {
    const QString upper = text.toUpper();
    if (upper != text) {
        searchEdit_->setText(upper);  // comes back here with the upper-case text
        return;
    }
    LoadFundList(funds_, upper);
}

// Nothing happens unless funds_ is open. If the add dialog is not accepted, its done() has already
// cancelled or discarded the row, so returning here is enough.
void TFm_FundSearch::onAddClicked() {
    if (!funds_.active()) return;
    funds_.append();
    TFm_FundAdd add(fundsSource_, this);
    if (add.exec() != QDialog::Accepted) return;
    // The list as stored, on the fund just added, even when the search text would hide it.
    const QString code = funds_.field("FundCode").asString();
    // Signals are blocked so that clearing the edit does not trigger onSearchChanged and a second
    // load.
    searchEdit_->blockSignals(true);
    searchEdit_->clear();
    searchEdit_->blockSignals(false);
    LoadFundList(funds_, QString());
    funds_.locate("FundCode", code);
}

QString TFm_FundSearch::chosenCode() {
    // An inactive or empty list gives empty text instead of reading a field.
    if (!funds_.active() || funds_.isEmpty()) return {};
    fundGrid_->syncCursor();
    return funds_.field("FundCode").asString();
}

// Both DBEdits edit whichever row is current in the source's dataset; from the picker, that is the
// row it has just appended.
TFm_FundAdd::TFm_FundAdd(ui::DataSource* source, QWidget* owner)
    : QDialog(owner, ui::kDialogFlags),
      source_(source),
      codeEdit_(ui::Named(new ui::DBEdit(source, "FundCode", this), "DBEdit1")),
      nameEdit_(ui::Named(new ui::DBEdit(source, "FundName", this), "DBEdit2")),
      okButton_(ui::NamedButton(this, "BitBtn1", QStringLiteral("确定(&O)"))),
      cancelButton_(ui::NamedButton(this, "BitBtn2", QStringLiteral("取消(&C)"))) {
    setObjectName(QStringLiteral("Fm_FundAdd"));
    setWindowTitle(QStringLiteral("基金添加"));
    setFont(ui::FormFont());
    // The limits are given in bytes to DBEdit: 8 for the code and 16 for the name.
    codeEdit_->setMaxBytes(8);
    nameEdit_->setMaxBytes(16);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("基金代码"), codeEdit_);
    form->addRow(QStringLiteral("基金名称"), nameEdit_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(ui::ButtonRow({okButton_, cancelButton_}));
    ui::EnterMovesFocus(this);
    connect(okButton_, &QPushButton::clicked, this, &TFm_FundAdd::onOkClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

void TFm_FundAdd::onOkClicked() {
    engine::Dataset& ds = *source_->dataSet();
    if (!ds.active()) return;
    const QString code = ds.field("FundCode").asString();
    // The untrimmed code is checked here; the trimmed one is what gets posted.
    const QString refusal = FundRowRefusal(code, ds.field("FundName").asString());
    if (!refusal.isEmpty()) {
        platform::prompter().information(refusal);
        return;
    }
    // The first OK posts the row. If SaveTable then fails, the dataset stays in Browse, so a
    // second OK skips the post and only retries the save.
    if (ds.state() != engine::Dataset::State::Browse) {
        ds.field("FundCode").setAsString(code.trimmed());
        ds.post();
    }
    // Not saved (the user was told): the dialog stays for a retry.
    if (ui::SaveTable(ds, kFundCodeTable)) accept();
}

// Accept, reject, Escape and closing the window all end here, so each way out that is not an
// accept cleans up the new row.
void TFm_FundAdd::done(int result) {
    engine::Dataset& ds = *source_->dataSet();
    if (result != QDialog::Accepted && ds.active()) {
        if (ds.state() == engine::Dataset::State::Insert) ds.cancel();
        // A row posted but never saved is dropped with the rest of the unsaved list.
        if (ds.hasChanges()) LoadFundList(ds, QString());
    }
    QDialog::done(result);
}

// exec's result is ignored, so a picker closed without OK still returns the current row's code
// when the list has rows.
QString PickFundCode(QWidget* parent) {
    TFm_FundSearch picker(parent);
    picker.exec();
    return picker.chosenCode();
}

}  // namespace pelmora::securities
