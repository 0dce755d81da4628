#include "platform/sheets/sheet_messages.h"

#include <QDir>

namespace pelmora::sheets::messages {

namespace {

std::string about(const char* pattern, const QString& path) {
    return QString::fromUtf8(pattern).arg(QDir::toNativeSeparators(path)).toStdString();
}

}  // namespace

std::string fileNotFound(const QString& path) { return about("找不到文件“%1”。", path); }

std::string cannotRead(const QString& path) { return about("无法读取文件“%1”。", path); }

std::string notASpreadsheet(const QString& path) {
    return about("文件“%1”不是电子表格文件（.xlsx、.xls或.csv）。", path);
}

std::string damagedWorkbook(const QString& path) {
    return about("文件“%1”已损坏，或不是Excel工作簿，无法读取。", path);
}

std::string protectedWorkbook(const QString& path) {
    return about("工作簿“%1”有密码保护，无法读取。", path);
}

std::string noWorksheet(const QString& path) { return about("工作簿“%1”中没有工作表。", path); }

std::string readTimedOut(const QString& path) {
    return about("读取文件“%1”超时，文件可能已损坏。", path);
}

std::string xlsReaderMissing(const QString& program) {
    return about("无法读取.xls文件：找不到读取程序“%1”。", program);
}

}  // namespace pelmora::sheets::messages
