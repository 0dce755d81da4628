/*
 * Gives the mapped sheet import its methods. Opening a file and assigning cell text give
 * Status::invalid; the row, map and caption queries give false, zero or empty text; run gives a
 * default ImportResult. Only the field list passed to the constructor is kept.
 */
#include "exchange/mapped_import.h"

namespace pelmora::exchange {

bool ImportRow::has(int) const { return false; }
QString ImportRow::text(int) const { return {}; }
Status AssignCellText(engine::Dataset&, const QString&, const QString&) { return Status::invalid("not yet"); }
// Whatever the result holds, the failure text is the fixed kImportFailed.
QString ImportFailureText(const ImportResult&) { return kImportFailed; }
QString ReadFailureText(const QString&, const Status&) { return {}; }
MappedSheetImport::MappedSheetImport(std::vector<ImportField> fields) : fields_(std::move(fields)) {}
Status MappedSheetImport::open(const QString&) { return Status::invalid("not yet"); }
int MappedSheetImport::entryOf(const QString&) const { return 0; }
QString MappedSheetImport::captionOf(int) const { return {}; }
void MappedSheetImport::setEntry(int, int) {}
int MappedSheetImport::dataRowCount() const { return 0; }
ImportResult MappedSheetImport::run(const ImportTarget&, ProgressSink&) { return {}; }
Status MappedSheetImport::writeMappedCells(engine::Dataset&, const ImportRow&) const { return {}; }

}  // namespace pelmora::exchange
