#pragma once
// How spreadsheet cell values become the texts that imports read: one rule for every file
// format, so that a sheet gives the same texts whether it comes as .xlsx, .xls or .csv.
//
//   number    its text with at most 15 significant digits (the digits a spreadsheet keeps and
//             shows), without trailing zeros, ".0" or exponent: 1234.5 gives "1234.5", 20240307
//             "20240307", 12.300000000000001 "12.3", 1e15 "1000000000000000". Only values
//             below 1e-7 or from 1e21 on (in magnitude, zero excepted) keep the exponent form
//             "1.5E-8".
//   date      "yyyy-MM-dd", followed by " HH:mm:ss" when the value has a time of day (rounded
//             to whole seconds); a date-formatted value below one day is a time "HH:mm:ss".
//   boolean   "True" or "False".
//   error     the error as the sheet shows it ("#N/A", "#DIV/0!").
//   text      unchanged ("010010" keeps its zeros); an empty cell gives "".

#include <QString>

namespace pelmora::sheets {

QString numberText(double value);

// A spreadsheet serial date (days since the epoch, the fraction being the time of day) as
// date text. `date1904` selects the 1904 date system; otherwise serials follow the 1900 system
// with its fictitious 29 February 1900 (serial 60, read as 28 February). A negative serial or
// one beyond 31 December 9999 is no date: it gives numberText of the value.
QString serialDateText(double serial, bool date1904);

// True for the built-in number format ids that show dates or times: 14 to 22 and 45 to 47, and
// the East Asian built-in date and time formats 27 to 36 and 50 to 58 (Chinese workbooks use
// them for "yyyy年m月d日" and the like).
bool isBuiltInDateFormat(int formatId);

// True when a custom number format code shows a date or time: it holds one of the letters d, m,
// y or h (either case) outside quoted text, backslash- or underscore-escaped characters and
// bracketed parts such as [Red] or [$-804]; elapsed-time parts [h], [m] and [s] count as time.
// "yyyy-mm-dd" and "h:mm" are dates; "#,##0.00", "0.00%" and "\"day\"0" are not.
bool isDateFormatCode(const QString& code);

}  // namespace pelmora::sheets
