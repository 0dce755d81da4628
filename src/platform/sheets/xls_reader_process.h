#pragma once
// .xls files are decoded in a helper program, "pelmora-xls-reader", that is built with the
// program and lies beside it. The decoder trusts the file's record lengths and offsets, so a
// damaged or hostile workbook can make it read past its buffers, loop or exhaust memory; in
// the helper that only ends the helper, and readXls (sheet_reader.h) fails with Corrupt and a
// message that names the file. The helper gets the file's path as its one argument, writes the
// sheet to its standard output (sheet_stream.h) and has a time limit.

#include <QString>
#include <chrono>

namespace pelmora::sheets {

inline constexpr char kXlsReaderName[] = "pelmora-xls-reader";

// The helper's path: the one set by setXlsReaderProgram, else kXlsReaderName in the folder of
// the running program.
QString xlsReaderProgram();
// For tests and builds whose helper lies elsewhere; empty text restores the default.
void setXlsReaderProgram(const QString& path);

// How long one read may take before the helper is stopped and the read fails; 30 seconds
// unless set. A zero or negative value restores the default.
std::chrono::milliseconds xlsReadTimeLimit();
void setXlsReadTimeLimit(std::chrono::milliseconds limit);

}  // namespace pelmora::sheets
