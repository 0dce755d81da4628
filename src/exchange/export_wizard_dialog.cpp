/*
 * Defines the export wizard dialog, which keeps only a reference to the dataset it was given. Its
 * current step is always 1, and showing the wizard reports false.
 */
#include "exchange/export_wizard_dialog.h"

namespace pelmora::exchange {

TFm_ExportToExcel::TFm_ExportToExcel(const QStringList&, const QStringList&, engine::Dataset& dataset,
                                     const QString&, QWidget* parent)
    : QDialog(parent), dataset_(dataset) {}
TFm_ExportToExcel::~TFm_ExportToExcel() = default;
int TFm_ExportToExcel::currentStep() const { return 1; }
bool ShowExportToExcelWizard(const QStringList&, const QStringList&, engine::Dataset&, const QString&) {
    return false;
}

}  // namespace pelmora::exchange
