#pragma once
// The mapped ledger import TFm_BalanceMapField ("数据导入"): the shared mapped-import dialog
// (mapped_import_dialog.h) with the ledger's field list and, below the gauge, the two defaults
// "如所属帐户为空,则使用帐户" (Chk_Account with the user's accounts in CB_Account) and
// "如收支人员为空,则使用人员" (Chk_Member with the user's members in CB_Member). "导入" runs
// LedgerSheetImport (ledger_import.h): all rows or none, and after a failure the information
// "导入出错" with the sheet row and the reason.

#include <memory>

#include "engine/dataset.h"
#include "ledger/ledger_import.h"
#include "spreadsheets/mapped_import_dialog.h"

class QCheckBox;
class QComboBox;

namespace pelmora::ledger {

class TFm_BalanceMapField final : public spreadsheets::MappedImportDialog {
    Q_OBJECT
public:
    // Loads the user's custom-field settings, accounts, members and categories. Call openFile()
    // before showing it.
    explicit TFm_BalanceMapField(int userNum, QWidget* parent = nullptr);
    ~TFm_BalanceMapField() override;

    // The defaults as the check boxes and lists stand (0 where unticked or nothing is chosen).
    LedgerImportDefaults defaults() const;

protected:
    spreadsheets::ImportResult runImport(ui::ProgressSink& progress) override;

private:
    TFm_BalanceMapField(std::unique_ptr<LedgerSheetImport> ledger, QWidget* parent);

    std::unique_ptr<LedgerSheetImport> ledger_;
    engine::Dataset accounts_, members_;
    QCheckBox* useAccountBox_;
    QComboBox* accountList_;
    QCheckBox* useMemberBox_;
    QComboBox* memberList_;
};

// Creates the dialog without owner, reads the file's first row into the map (warning when the
// file cannot be read; the dialog still opens), shows it modally and frees it. Afterwards the
// open ledger window reloads with its month totals and the open account register refreshes its
// list. True when rows were imported.
bool ShowLedgerImport(const QString& fileName);

}  // namespace pelmora::ledger
