#pragma once
// The ledger's export wizard TFm_ExportFinance ("导出收支记录"): the export wizard
// (export_wizard_dialog.h) over the ledger window's rows as its filter shows them, with the
// ledger's field list (LedgerExportFields: 序号 … 收支人员, then the user's shown custom fields),
// the proposed name "收支记录", the workbook captioned "个人收支明细", and 收入, 支出 and 余额
// written as money ("￥#,##0.00;￥-#,##0.00"). The window stays on the row it was on.

#include "engine/dataset.h"
#include "ledger/ledger_import.h"
#include "spreadsheets/export_wizard_dialog.h"

namespace pelmora::ledger {

class TFm_ExportFinance final : public spreadsheets::TFm_ExportToExcel {
    Q_OBJECT
public:
    // `ledger`: the ledger window's rows (TFm_Quorvex::entries()); it must outlive the wizard.
    TFm_ExportFinance(int userNum, engine::Dataset& ledger, QWidget* parent = nullptr);

protected:
    void shapeLayout(spreadsheets::SheetLayout& layout) const override;

private:
    TFm_ExportFinance(const ExportFieldList& fields, engine::Dataset& ledger, QWidget* parent);
};

// Creates the wizard, shows it modally and frees it. True when a file was written.
bool ShowLedgerExport(int userNum, engine::Dataset& ledger, QWidget* parent = nullptr);

}  // namespace pelmora::ledger
