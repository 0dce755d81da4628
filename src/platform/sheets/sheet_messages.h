#pragma once
// The texts with which the sheet readers fail: Chinese, naming the file, fit to be shown to the
// user as the reason an import could not read its file.

#include <QString>
#include <string>

namespace pelmora::sheets::messages {

// "找不到文件“…”。"
std::string fileNotFound(const QString& path);
// "无法读取文件“…”。"
std::string cannotRead(const QString& path);
// "文件“…”不是电子表格文件（.xlsx、.xls或.csv）。"
std::string notASpreadsheet(const QString& path);
// "文件“…”已损坏，或不是Excel工作簿，无法读取。"
std::string damagedWorkbook(const QString& path);
// "工作簿“…”有密码保护，无法读取。"
std::string protectedWorkbook(const QString& path);
// "工作簿“…”中没有工作表。"
std::string noWorksheet(const QString& path);
// "读取文件“…”超时，文件可能已损坏。"
std::string readTimedOut(const QString& path);
// Sheets past the readers' limits (sheet_data.h), each naming the limit:
// "文件“…”的工作表用到了第N行，超过了本程序能读取的500000行。"
std::string tooManyRows(const QString& path, int row);
// "文件“…”的工作表用到了第N列，超过了本程序能读取的16384列。"
std::string tooManyColumns(const QString& path, int column);
// "文件“…”的工作表用到的区域（N行×M列）超过了本程序能读取的5000000个单元格。"
std::string tooManyCells(const QString& path, int rows, int columns);
// "文件“…”中的文字超过了本程序能读取的32000000个字符。"
std::string tooMuchText(const QString& path);
// "文件“…”有64.1MB，超过了本程序能读取的64MB。" (`limit` in whole megabytes)
std::string fileTooLarge(const QString& path, qint64 bytes, qint64 limit);
// "文件“…”中的工作表解压后有340.0MB，超过了本程序能读取的256MB。" (`limit` in whole megabytes)
std::string sheetPartTooLarge(const QString& path, qint64 bytes, qint64 limit);
// "无法读取.xls文件：找不到读取程序“…”。"
std::string xlsReaderMissing(const QString& program);

}  // namespace pelmora::sheets::messages
