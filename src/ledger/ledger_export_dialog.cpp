/*
 * Builds the ledger's export wizard and runs it modally. The public constructor turns the user's
 * shown custom fields into a field list and passes it to the private constructor, which gives the
 * names and captions to the base wizard along with the proposed name. shapeLayout later sets the
 * caption and money columns, and ShowLedgerExport reports exported() once the wizard closes.
 */
#include "ledger/ledger_export_dialog.h"

namespace pelmora::ledger {

TFm_ExportFinance::TFm_ExportFinance(int userNum, engine::Dataset& ledger, QWidget* parent)
    : TFm_ExportFinance(LedgerExportFields(ShownCustomFields(userNum)), ledger, parent) {}

TFm_ExportFinance::TFm_ExportFinance(const ExportFieldList& fields, engine::Dataset& ledger, QWidget* parent)
    : TFm_ExportToExcel(fields.names, fields.captions, ledger, QStringLiteral("收支记录"), parent) {
    setObjectName(QStringLiteral("Fm_ExportFinance"));
    setWindowTitle(QStringLiteral("导出收支记录"));
}

void TFm_ExportFinance::shapeLayout(spreadsheets::SheetLayout& layout) const {
    layout.caption = QStringLiteral("个人收支明细");
    for (spreadsheets::ExportColumn& column : layout.columns) {
        const QString field = QString::fromStdString(column.field);
        // Field names are matched without regard to case, so a column named "income" is also
        // written as money.
        for (const char* money : {"Income", "Payout", "RealBalance"})
            if (field.compare(QLatin1String(money), Qt::CaseInsensitive) == 0) column.type = spreadsheets::CellType::Money;
    }
}

bool ShowLedgerExport(int userNum, engine::Dataset& ledger, QWidget* parent) {
    TFm_ExportFinance wizard(userNum, ledger, parent);
    wizard.exec();
    return wizard.exported();
}

}  // namespace pelmora::ledger
