#include "exchange/mapped_import_dialog.h"

namespace pelmora::exchange {

MappedImportDialog::MappedImportDialog(std::vector<ImportField> fields, ImportTarget target,
                                       const MappedImportTexts&, QWidget* parent)
    : QDialog(parent), import_(std::move(fields)), target_(std::move(target)) {}
MappedImportDialog::~MappedImportDialog() = default;
bool MappedImportDialog::openFile(const QString&) { return false; }
void MappedImportDialog::onImportClicked() {}
void MappedImportDialog::fillGrid() {}
void MappedImportDialog::onEntryChosen(int, int) {}

}  // namespace pelmora::exchange
