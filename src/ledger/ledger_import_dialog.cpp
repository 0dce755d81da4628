/*
 * Puts the ledger import into the shared mapped-import dialog. The private constructor takes a
 * LedgerSheetImport whose fields() become the dialog's field list, then adds the account and
 * member defaults below. runImport gives the opened sheet, those defaults and today's date to
 * LedgerSheetImport::run. ShowLedgerImport owns the dialog's lifetime and refreshes the ledger and
 * account views afterwards.
 */
#include "ledger/ledger_import_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QVBoxLayout>

#include "ledger/account_manage_window.h"
#include "ledger/ledger_window.h"
#include "platform/seams.h"
#include "storage/app_state.h"
#include "ui/combo_fill.h"
#include "ui/named_widgets.h"

namespace pelmora::ledger {

namespace {

// An unticked box gives 0, whatever the list shows.
int chosenId(const QCheckBox* box, const QComboBox* list) { return box->isChecked() ? ui::ChosenComboId(list) : 0; }

}  // namespace

TFm_BalanceMapField::TFm_BalanceMapField(int userNum, QWidget* parent)
    : TFm_BalanceMapField(std::make_unique<LedgerSheetImport>(userNum), parent) {}

// The base is built from ledger->fields() before ledger_ takes the pointer, so the move must stay
// after that call.
TFm_BalanceMapField::TFm_BalanceMapField(std::unique_ptr<LedgerSheetImport> ledger, QWidget* parent)
    : MappedImportDialog(ledger->fields(), spreadsheets::ImportTarget{}, spreadsheets::MappedImportTexts{}, parent),
      ledger_(std::move(ledger)),
      useAccountBox_(ui::Named(new QCheckBox(QStringLiteral("如所属帐户为空,则使用帐户"), this), "Chk_Account")),
      accountList_(ui::Named(new QComboBox(this), "CB_Account")),
      useMemberBox_(ui::Named(new QCheckBox(QStringLiteral("如收支人员为空,则使用人员"), this), "Chk_Member")),
      memberList_(ui::Named(new QComboBox(this), "CB_Member")) {
    setObjectName(QStringLiteral("Fm_BalanceMapField"));
    // accounts_ and members_ back the ids stored in the lists; the destructor frees those ids.
    ui::FillComboWithIds(accountList_, kAccountTable, "RecordID", {}, accounts_, "AccountAlias");
    ui::FillComboWithIds(memberList_, "FamilyMember", "RecordID", {}, members_, "MemberName");
    auto* defaultsGrid = new QGridLayout;
    defaultsGrid->addWidget(useAccountBox_, 0, 0);
    defaultsGrid->addWidget(accountList_, 0, 1);
    defaultsGrid->addWidget(useMemberBox_, 1, 0);
    defaultsGrid->addWidget(memberList_, 1, 1);
    defaultsGrid->setColumnStretch(1, 1);
    extraArea()->addLayout(defaultsGrid);
}

TFm_BalanceMapField::~TFm_BalanceMapField() {
    ui::FreeComboIds(accountList_);
    ui::FreeComboIds(memberList_);
}

LedgerImportDefaults TFm_BalanceMapField::defaults() const {
    return {chosenId(useAccountBox_, accountList_), chosenId(useMemberBox_, memberList_)};
}

spreadsheets::ImportResult TFm_BalanceMapField::runImport(ui::ProgressSink& progress) {
    // Defaults are read when the import runs, so changes made up to pressing 导入 count.
    return ledger_->run(import(), defaults(), platform::clock().today(), progress);
}

bool ShowLedgerImport(const QString& fileName) {
    bool imported = false;
    {
        TFm_BalanceMapField dialog(appState().CurrentUserNum);
        dialog.openFile(fileName);
        dialog.exec();
        // A dialog that is accepted but imports zero rows still counts as not imported.
        imported = dialog.result() == QDialog::Accepted && dialog.importResult().rowsImported > 0;
    }
    // The views are refreshed whether or not rows were imported, and the ledger window only when
    // it is open.
    if (TFm_Quorvex* ledger = Fm_Quorvex()) {
        ledger->ReloadLedgerView();
        if (ledgerHooks().showMonthTotals) ledgerHooks().showMonthTotals();
    }
    RefreshAccountList();
    return imported;
}

}  // namespace pelmora::ledger
