/*
 * A modal dialog imports a bank statement file into the user's ledger. 打开 checks the chosen path
 * and fills rows_ through ReadBankStatement. showStatement then mirrors rows_ into the in-memory
 * statementList_ dataset shown in the grid. 导入 passes rows_, with the record ids chosen in the
 * account and member lists, to ImportBankStatement, then reloads the ledger view and the account
 * list. rows_ is the state that open and import share, and import refuses to run while it is
 * empty.
 */
#include "ledger/bank_statement_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "ledger/account_balance.h"
#include "ledger/account_manage_window.h"
#include "ledger/import_family_member_dialog.h"
#include "ledger/ledger_window.h"
#include "platform/file_dialogs.h"
#include "platform/seams.h"
#include "storage/app_state.h"
#include "ui/combo_fill.h"
#include "ui/data_source.h"
#include "ui/form_style.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"
#include "ui/named_widgets.h"

namespace pelmora::ledger {

namespace {

const QString kMoneyFormat = QStringLiteral("0.00;-0.00");

}  // namespace

TFM_Import::TFM_Import(int userNum, QWidget* parent)
    : QDialog(parent, ui::kSizableDialogFlags),
      userNum_(userNum),
      statementSource_(new ui::DataSource(this)),
      fileEdit_(ui::Named(new QLineEdit(this), "Edt_File")),
      browseButton_(ui::Named(new QToolButton(this), "Btn_Browse")),
      accountList_(ui::Named(new QComboBox(this), "CB_Account")),
      memberList_(ui::Named(new QComboBox(this), "CB_Member")),
      openButton_(ui::NamedButton(this, "Btn_Open", QStringLiteral("打开(&O)"))),
      importButton_(ui::NamedButton(this, "Btn_Import", QStringLiteral("导入(&I)"))),
      closeButton_(ui::NamedButton(this, "Btn_Close", QStringLiteral("关闭(&C)"))),
      statementGrid_(ui::Named(new ui::TdxDBGrid(this), "dxDBGrid1")),
      statusLabel_(ui::Named(new QLabel(QStringLiteral("目前只支持工行的CAV格式文件"), this), "Lbl_Status")) {
    setObjectName(QStringLiteral("FM_Import"));
    setWindowTitle(QStringLiteral("数据导入"));
    setFont(ui::FormFont());
    resize(640, 420);

    browseButton_->setText(QStringLiteral("..."));
    // Both lists are filled with each record's RecordID as its id. onImportClicked reads these
    // back with ChosenComboId, and the destructor releases them with FreeComboIds.
    ui::FillComboWithIds(accountList_, kAccountTable, "RecordID", {}, accounts_, "AccountAlias");
    ui::FillComboWithIds(memberList_, "FamilyMember", "RecordID", {}, members_, "MemberName");

    // showStatement never sets RecordID, so the 序号 column shows whatever the AutoInc field
    // assigns. Type and Money are stored but have no grid column.
    statementList_.setFieldDefs({{"RecordID", engine::FieldType::AutoInc, 0},
                                 {"RecordDate", engine::FieldType::Date, 0},
                                 {"Remark", engine::FieldType::String, 50},
                                 {"Income", engine::FieldType::Currency, 0},
                                 {"PayOut", engine::FieldType::Currency, 0},
                                 {"Type", engine::FieldType::String, 20},
                                 {"Money", engine::FieldType::Currency, 0}});
    statementList_.createDataSet();
    statementSource_->setDataSet(&statementList_);
    statementGrid_->setDataSource(statementSource_);
    statementGrid_->addColumn(QStringLiteral("RecordID"), QStringLiteral("序号"), 50);
    statementGrid_->addColumn(QStringLiteral("RecordDate"), QStringLiteral("交易日期"), 90);
    statementGrid_->addColumn(QStringLiteral("Remark"), QStringLiteral("业务摘要"), 200);
    statementGrid_->addColumn(QStringLiteral("Income"), QStringLiteral("收入金额"), 90)->setDisplayFormat(kMoneyFormat);
    statementGrid_->addColumn(QStringLiteral("PayOut"), QStringLiteral("支出金额"), 90)->setDisplayFormat(kMoneyFormat);
    ui::ApplyGridColors(statementGrid_);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(fileEdit_, 1);
    fileRow->addWidget(browseButton_);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("数据文件"), fileRow);
    form->addRow(QStringLiteral("所属帐户"), accountList_);
    form->addRow(QStringLiteral("收支人"), memberList_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(statusLabel_);
    buttons->addStretch(1);
    buttons->addWidget(openButton_);
    buttons->addWidget(importButton_);
    buttons->addWidget(closeButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(statementGrid_, 1);
    layout->addLayout(buttons);

    connect(browseButton_, &QToolButton::clicked, this, &TFM_Import::onBrowseClicked);
    connect(openButton_, &QPushButton::clicked, this, &TFM_Import::onOpenClicked);
    connect(importButton_, &QPushButton::clicked, this, &TFM_Import::onImportClicked);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
}

// The grid and source are detached before members are destroyed, as the dataset goes before the
// child widgets that point at it.
TFM_Import::~TFM_Import() {
    statementGrid_->setDataSource(nullptr);
    statementSource_->setDataSet(nullptr);
    ui::FreeComboIds(accountList_);
    ui::FreeComboIds(memberList_);
}

void TFM_Import::onBrowseClicked() {
    const QString typed = fileEdit_->text().trimmed();
    // The file dialog starts in the folder of the path already typed, if any. A cancelled dialog
    // returns an empty path and leaves the edit as it was.
    const QString path = platform::ChooseFileToOpen(
        QStringLiteral("打开"), kSheetFileFilter,
        typed.isEmpty() ? QString() : QFileInfo(typed).absolutePath());
    if (!path.isEmpty()) fileEdit_->setText(path);
}

void TFM_Import::onOpenClicked() {
    const QString path = fileEdit_->text().trimmed();
    // A missing path, or one naming a directory, is refused before anything is read, and the grid
    // keeps its current rows.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        platform::prompter().information(QStringLiteral("请先选择数据文件!"));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const StatementReadResult read = ReadBankStatement(path, rows_);
    // The grid is rebuilt even after a failed read, so it shows whatever rows_ holds once
    // ReadBankStatement returns.
    showStatement();
    // The cursor is restored before any message box, so the message is shown with the normal
    // cursor.
    QApplication::restoreOverrideCursor();
    if (read.ok()) return;
    // A cell that does not convert is an error in the file's content; a file that cannot be
    // read at all is a warning, as in the other imports.
    if (read.row > 0) platform::prompter().error(StatementFailureText(path, read));
    else platform::prompter().warning(StatementFailureText(path, read));
}

void TFM_Import::showStatement() {
    statementList_.disableControls();
    statementList_.close();
    // close() and createDataSet() empty the dataset first, so opening a second file replaces the
    // rows shown instead of adding to them.
    statementList_.createDataSet();
    for (const StatementRow& row : rows_) {
        statementList_.append();
        statementList_.field("RecordDate").setAsDate(row.date);
        statementList_.field("Remark").setAsString(row.remark);
        // A row without an income, payout or money value leaves that field unset instead of
        // writing 0.
        if (row.income) statementList_.field("Income").setAsCurrency(*row.income);
        if (row.payout) statementList_.field("PayOut").setAsCurrency(*row.payout);
        statementList_.field("Type").setAsString(row.type);
        if (row.money) statementList_.field("Money").setAsCurrency(*row.money);
        statementList_.post();
    }
    // Returns the cursor to the first row after the appends, so the grid starts at the top.
    statementList_.first();
    statementList_.enableControls();
}

void TFM_Import::onImportClicked() {
    if (rows_.empty()) {
        platform::prompter().information(QStringLiteral("请先打开数据文件!"));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The import works from rows_, not from the grid's dataset.
    ImportBankStatement(userNum_, rows_, ui::ChosenComboId(accountList_), ui::ChosenComboId(memberList_));
    QApplication::restoreOverrideCursor();
    // rows_ is not cleared here, so another click on 导入 passes the same rows again.
    ReloadLedgerView();
    RefreshAccountList();
}

void ShowBankStatementImport() {
    // The dialog has no parent widget and imports for the current user.
    TFM_Import dialog(appState().CurrentUserNum);
    dialog.exec();
}

}  // namespace pelmora::ledger
