/*
 * Loads libxlsxwriter once per process and hands out the table of its entry points. LoadXlsxWriter
 * fills a fresh XlsxWriterLibrary by giving platform::LoadLibraryFor each exported symbol name
 * together with the member that receives it. XlsxWriter passes that loader to
 * platform::LoadedOnce, which keeps the first result and returns it on later calls.
 */
#include "platform/sheets/xlsxwriter_library.h"

#include "platform/loaded_library.h"

namespace pelmora::sheets {

namespace {

using platform::Entry;

// Returns null when LoadLibraryFor reports failure; the partly filled table is then freed with the
// unique_ptr.
std::unique_ptr<XlsxWriterLibrary> LoadXlsxWriter(QString& failure) {
    auto writer = std::make_unique<XlsxWriterLibrary>();
    XlsxWriterLibrary& w = *writer;
    // Each Entry pairs a symbol name with the member that receives it, so the names must match the
    // library's exports exactly.
    if (!platform::LoadLibraryFor(QStringLiteral("表格"), kXlsxWriterLibraryFile,
                                  QStringLiteral("libxlsxwriter"),
                                  {
                                      Entry("workbook_new_opt", w.workbookNewOpt),
                                      Entry("workbook_set_properties", w.workbookSetProperties),
                                      Entry("workbook_add_worksheet", w.workbookAddWorksheet),
                                      Entry("workbook_add_format", w.workbookAddFormat),
                                      Entry("workbook_close", w.workbookClose),
                                      Entry("worksheet_set_column", w.worksheetSetColumn),
                                      Entry("worksheet_write_blank", w.worksheetWriteBlank),
                                      Entry("worksheet_write_string", w.worksheetWriteString),
                                      Entry("worksheet_write_number", w.worksheetWriteNumber),
                                      Entry("worksheet_write_datetime", w.worksheetWriteDatetime),
                                      Entry("worksheet_merge_range", w.worksheetMergeRange),
                                      Entry("format_set_font_name", w.formatSetFontName),
                                      Entry("format_set_font_size", w.formatSetFontSize),
                                      Entry("format_set_bold", w.formatSetBold),
                                      Entry("format_set_align", w.formatSetAlign),
                                      Entry("format_set_num_format", w.formatSetNumFormat),
                                      Entry("lxw_strerror", w.strerror),
                                  },
                                  failure))
        return nullptr;
    // Ownership passes to LoadedOnce.
    return writer;
}

}  // namespace

const XlsxWriterLibrary* XlsxWriter(QString* error) {
    // `error` may be null, as the header allows.
    return platform::LoadedOnce<XlsxWriterLibrary, &LoadXlsxWriter>(error);
}

}  // namespace pelmora::sheets
