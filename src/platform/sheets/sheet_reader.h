#pragma once
// Reading the first sheet of a spreadsheet file as texts, in place of opening the workbook in a
// spreadsheet application and reading its used range cell by cell.
//
// Rows and columns count from 1, as in a sheet's own addresses (row 1 is the heading row of
// the imports). Every cell comes back as the text that cell_text.h describes: numbers as their
// shortest text, dates as "yyyy-MM-dd" (with " HH:mm:ss" when there is a time), texts unchanged.
//
// Messages for callers. No spreadsheet application is involved any more, so "the application
// is missing" cannot happen; what can happen is a file that cannot be read (missing, damaged,
// of an unknown kind). A failed read is what the imports treat as a workbook that cannot be
// opened: the mapped imports warn "您机器上未装Excel,无法读取数据" and open with an empty column
// map, the bank statement import warns "您机器上未装Excel" and stops. Status::message() (UTF-8,
// Chinese, naming the file) says why, for error boxes that have no fixed text of their own.

#include <QString>

#include "base/status.h"
#include "platform/sheets/sheet_data.h"

namespace pelmora::sheets {

// Reads the first sheet of a file, by the extension of its name (letter case ignored):
// ".xlsx" and ".xls" as workbooks, ".csv" as comma-separated text. A workbook whose content is
// of the other workbook kind (an .xlsx saved under a ".xls" name, or the reverse) is read by its
// content. `out` is cleared first and stays empty on failure.
// Errors: NotFound (no such file), InvalidArgument (another extension, or none), Corrupt (the
// file is not a readable workbook or text), IoError (the file cannot be read), TooLarge (the
// sheet passes a limit of sheet_data.h; refused before the cell past the limit is kept).
Status readSheet(const QString& path, SheetData& out);

// The readers behind readSheet, for callers that know the format whatever the file's name.
//
// Office Open XML workbook: the first worksheet in tab order; strings shared or inline
// (phonetic runs left out), numbers, booleans, errors, the cached results of formulas, and
// numbers shown by a date format (built-in or custom, in the 1900 or 1904 date system) as dates.
Status readXlsx(const QString& path, SheetData& out);
// Binary Excel workbook (BIFF5 to BIFF8, as Excel 95 to 2003 wrote it): the first worksheet;
// date cells as dates, texts in any code page the workbook declares. Decoded in a helper
// process (xls_reader_process.h): a file that makes the decoder crash or overrun its time limit
// fails with Corrupt, a missing helper with IoError.
Status readXls(const QString& path, SheetData& out);
// Comma-separated text: UTF-8 when the file starts with a UTF-8 byte-order mark or is valid
// UTF-8 throughout, GBK otherwise. Fields are separated by commas and lines by CRLF, LF or CR;
// a field that starts with a double quote runs to the closing quote and may hold commas, line
// breaks and doubled quotes (each pair standing for one quote). Fields are kept as they are:
// no trimming, and no conversion of numeric or date texts. A file larger than kMaxCsvBytes is
// refused (TooLarge) before it is read.
inline constexpr qint64 kMaxCsvBytes = qint64{64} << 20;
Status readCsv(const QString& path, SheetData& out);

}  // namespace pelmora::sheets
