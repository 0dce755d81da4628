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
// "无法读取.xls文件：找不到读取程序“…”。"
std::string xlsReaderMissing(const QString& program);

}  // namespace pelmora::sheets::messages
