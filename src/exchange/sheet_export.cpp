/*
 * ExcelFileName hands back the chosen name unchanged, and asking for a file name gives empty text.
 * Writing a sheet gives Status::invalid, and both export runners report false.
 */
#include "exchange/sheet_export.h"

namespace pelmora::exchange {

QString ExcelFileName(const QString& chosen) { return chosen; }
QString AskExportFileName(const ExportFileDialog&) { return {}; }
Status WriteDatasetSheet(engine::Dataset&, const SheetLayout&, const QString&, ProgressSink&) {
    return Status::invalid("not yet");
}
// The failure text is only the path, whatever the status says.
QString ExportFailureText(const QString& path, const Status&) { return path; }
bool ExportAndReport(engine::Dataset&, const SheetLayout&, const QString&, ProgressSink&) { return false; }
bool RunDirectExport(engine::Dataset&, const SheetLayout&, const ExportFileDialog&, ProgressSink&) {
    return false;
}

}  // namespace pelmora::exchange
