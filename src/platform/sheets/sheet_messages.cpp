/*
 * Builds the user-facing texts of sheet reading errors. Each function fills a Chinese pattern with
 * the path in native separators and, for limits, the number reached and the limit from
 * sheet_data.h, and returns it as a UTF-8 std::string through toStdString.
 */
#include "platform/sheets/sheet_messages.h"

#include <QDir>
#include <cmath>

#include "platform/sheets/sheet_data.h"

namespace pelmora::sheets::messages {

namespace {

std::string about(const char* pattern, const QString& path) {
    return QString::fromUtf8(pattern).arg(QDir::toNativeSeparators(path)).toStdString();
}

// A pattern naming the file, a number and the limit it passed.
std::string about(const char* pattern, const QString& path, qint64 number, qint64 limit) {
    // Each chained arg fills the lowest-numbered placeholder still open: %1 the path, %2 the
    // number, %3 the limit.
    return QString::fromUtf8(pattern)
        .arg(QDir::toNativeSeparators(path))
        .arg(number)
        .arg(limit)
        .toStdString();
}

// A size in megabytes rounded up to a tenth, so that a size past a limit never reads as equal
// to it.
QString megabytes(qint64 bytes) {
    // 1,572,865 bytes (one byte past 1.5 MB) gives 15.0000095 tenths, ceil 16, so "1.6" instead of
    // "1.5".
    return QString::number(std::ceil(double(bytes) * 10 / (1 << 20)) / 10, 'f', 1);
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

std::string tooManyRows(const QString& path, int row) {
    return about("文件“%1”的工作表用到了第%2行，超过了本程序能读取的%3行。", path, row,
                 kMaxSheetRows);
}

std::string tooManyColumns(const QString& path, int column) {
    return about("文件“%1”的工作表用到了第%2列，超过了本程序能读取的%3列。", path, column,
                 kMaxSheetColumns);
}

std::string tooManyCells(const QString& path, int rows, int columns) {
    // Built separately because it needs four values, the path, both extents and the cell limit.
    return QString::fromUtf8(
               "文件“%1”的工作表用到的区域（%2行×%3列）超过了本程序能读取的%4个单元格。")
        .arg(QDir::toNativeSeparators(path))
        .arg(rows)
        .arg(columns)
        .arg(kMaxSheetCells)
        .toStdString();
}

std::string tooMuchText(const QString& path) {
    return QString::fromUtf8("文件“%1”中的文字超过了本程序能读取的%2个字符。")
        .arg(QDir::toNativeSeparators(path))
        .arg(kMaxSheetText)
        .toStdString();
}

std::string fileTooLarge(const QString& path, qint64 bytes, qint64 limit) {
    // The two-argument arg fills %1 and %2 in one pass; limit >> 20 gives whole megabytes,
    // truncated, so 209,715,200 bytes reads as 200.
    return QString::fromUtf8("文件“%1”有%2MB，超过了本程序能读取的%3MB。")
        .arg(QDir::toNativeSeparators(path), megabytes(bytes))
        .arg(limit >> 20)
        .toStdString();
}

std::string sheetPartTooLarge(const QString& path, qint64 bytes, qint64 limit) {
    return QString::fromUtf8("文件“%1”中的工作表解压后有%2MB，超过了本程序能读取的%3MB。")
        .arg(QDir::toNativeSeparators(path), megabytes(bytes))
        .arg(limit >> 20)
        .toStdString();
}

std::string xlsReaderMissing(const QString& program) {
    // Names the program rather than a sheet file, still shown with native separators.
    return about("无法读取.xls文件：找不到读取程序“%1”。", program);
}

}  // namespace pelmora::sheets::messages
