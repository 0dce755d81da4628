// Binary workbooks through FreeXL, which decodes the compound file, the string table, the code
// pages and the date formats; this file only turns its cell values into the common texts.

#include <freexl.h>

#include <QFile>
#include <QFileInfo>

#include "platform/sheets/cell_text.h"
#include "platform/sheets/sheet_reader.h"

namespace pelmora::sheets {

namespace {

std::string describe(const QString& path) { return " '" + path.toStdString() + "'"; }

class XlsHandle {
public:
    XlsHandle() = default;
    XlsHandle(const XlsHandle&) = delete;
    XlsHandle& operator=(const XlsHandle&) = delete;
    // FreeXL wants its handle closed after a failed open as well.
    ~XlsHandle() {
        if (handle_) freexl_close(handle_);
    }
    const void** out() { return &handle_; }
    const void* get() const { return handle_; }

private:
    const void* handle_ = nullptr;
};

QString cellText(const FreeXL_CellValue& value) {
    switch (value.type) {
        case FREEXL_CELL_INT:
            return QString::number(value.value.int_value);
        case FREEXL_CELL_DOUBLE:
            return numberText(value.value.double_value);
        case FREEXL_CELL_DATETIME: {
            QString text = QString::fromUtf8(value.value.text_value);
            if (text.endsWith(u" 00:00:00")) text.chop(9);
            return text;
        }
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_TIME:
            return value.value.text_value ? QString::fromUtf8(value.value.text_value) : QString();
        default:
            return QString();
    }
}

}  // namespace

Status readXls(const QString& path, SheetData& out) {
    out.clear();
    if (!QFileInfo::exists(path)) return Status::notFound("no such file:" + describe(path));
    XlsHandle xls;
    const int opened = freexl_open(QFile::encodeName(path).constData(), xls.out());
    if (opened == FREEXL_FILE_NOT_FOUND) return Status::ioError("cannot read" + describe(path));
    if (opened != FREEXL_OK)
        return Status::corrupt("not a readable .xls workbook" + describe(path) + " (FreeXL error " +
                               std::to_string(opened) + ")");
    unsigned int protection = 0;
    if (freexl_get_info(xls.get(), FREEXL_BIFF_PASSWORD, &protection) == FREEXL_OK &&
        protection == FREEXL_BIFF_OBFUSCATED)
        return Status::corrupt("workbook is protected by a password" + describe(path));
    unsigned int sheets = 0;
    if (freexl_get_info(xls.get(), FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0 ||
        freexl_select_active_worksheet(xls.get(), 0) != FREEXL_OK)
        return Status::corrupt("workbook has no worksheet" + describe(path));
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(xls.get(), &rows, &columns) != FREEXL_OK)
        return Status::corrupt("unreadable worksheet" + describe(path));
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            const int read = freexl_get_cell_value(xls.get(), r, c, &value);
            if (read != FREEXL_OK) {
                out.clear();
                return Status::corrupt("unreadable cell in" + describe(path) + " (FreeXL error " +
                                       std::to_string(read) + ")");
            }
            out.setCell(static_cast<int>(r) + 1, c + 1, cellText(value));
        }
    }
    return Status::ok();
}

}  // namespace pelmora::sheets
