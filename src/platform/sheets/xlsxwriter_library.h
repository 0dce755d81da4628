#pragma once
// libxlsxwriter, loaded by the first workbook the program writes rather than at start-up
// (platform/loaded_library.h). Only sheet_writer.cpp calls it.

#include <xlsxwriter.h>

#include <QString>

namespace pelmora::sheets {

// The entry points of libxlsxwriter the sheet writer calls, with the library's own signatures.
struct XlsxWriterLibrary {
    decltype(&::workbook_new_opt) workbookNewOpt = nullptr;
    decltype(&::workbook_set_properties) workbookSetProperties = nullptr;
    decltype(&::workbook_add_worksheet) workbookAddWorksheet = nullptr;
    decltype(&::workbook_add_format) workbookAddFormat = nullptr;
    decltype(&::workbook_close) workbookClose = nullptr;
    decltype(&::worksheet_set_column) worksheetSetColumn = nullptr;
    decltype(&::worksheet_write_blank) worksheetWriteBlank = nullptr;
    decltype(&::worksheet_write_string) worksheetWriteString = nullptr;
    decltype(&::worksheet_write_number) worksheetWriteNumber = nullptr;
    decltype(&::worksheet_write_datetime) worksheetWriteDatetime = nullptr;
    decltype(&::worksheet_merge_range) worksheetMergeRange = nullptr;
    decltype(&::format_set_font_name) formatSetFontName = nullptr;
    decltype(&::format_set_font_size) formatSetFontSize = nullptr;
    decltype(&::format_set_bold) formatSetBold = nullptr;
    decltype(&::format_set_align) formatSetAlign = nullptr;
    decltype(&::format_set_num_format) formatSetNumFormat = nullptr;
    decltype(&::lxw_strerror) strerror = nullptr;
};

// The library file the program loads.
inline constexpr char kXlsxWriterLibraryFile[] = "libxlsxwriter.so.4";

// The process's libxlsxwriter, loaded by the first call from any thread; later calls return the
// same copy. Null when it cannot be loaded, with `error` (when given) set to what the user is
// told: "无法载入表格组件 libxlsxwriter.so.4（…），请安装 libxlsxwriter 后重试".
const XlsxWriterLibrary* XlsxWriter(QString* error);

}  // namespace pelmora::sheets
