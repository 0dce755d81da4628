// pelmora-xls-reader FILE: decodes the first worksheet of a binary Excel workbook with FreeXL and
// writes its cells to standard output as a sheet stream (platform/sheets/sheet_stream.h). The
// program runs it for every .xls file it reads (platform/sheets/xls_reader_process.h), so that a
// file that makes FreeXL crash or hang costs this process only.
//
// Exit code 0 whenever the stream is complete, whatever its outcome; anything else means the
// stream is not to be trusted.

#include <freexl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QFile>
#include <QString>

#include "platform/sheets/cell_text.h"
#include "platform/sheets/sheet_messages.h"
#include "platform/sheets/sheet_stream.h"

namespace {

using pelmora::Status;
namespace sheets = pelmora::sheets;
namespace messages = pelmora::sheets::messages;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// No core files from a crash, and a bound on memory so that a record claiming gigabytes fails
// here instead of slowing down the whole machine (the address sanitizer reserves terabytes of
// address space of its own, so its builds keep the bound off).
void limitResources() {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (!kAddressSanitizer) {
        const rlim_t memory = rlim_t{2} << 30;
        const rlimit address{memory, memory};
        setrlimit(RLIMIT_AS, &address);
    }
}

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
            return sheets::numberText(value.value.double_value);
        case FREEXL_CELL_DATETIME: {
            QString text =
                value.value.text_value ? QString::fromUtf8(value.value.text_value) : QString();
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

Status decode(const char* nativePath, sheets::SheetStreamWriter& writer) {
    const QString path = QFile::decodeName(nativePath);
    XlsHandle xls;
    const int opened = freexl_open(nativePath, xls.out());
    if (opened == FREEXL_FILE_NOT_FOUND) return Status::ioError(messages::cannotRead(path));
    if (opened != FREEXL_OK) return Status::corrupt(messages::damagedWorkbook(path));
    unsigned int protection = 0;
    if (freexl_get_info(xls.get(), FREEXL_BIFF_PASSWORD, &protection) == FREEXL_OK &&
        protection == FREEXL_BIFF_OBFUSCATED)
        return Status::corrupt(messages::protectedWorkbook(path));
    unsigned int sheetCount = 0;
    if (freexl_get_info(xls.get(), FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK ||
        sheetCount == 0 || freexl_select_active_worksheet(xls.get(), 0) != FREEXL_OK)
        return Status::corrupt(messages::noWorksheet(path));
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(xls.get(), &rows, &columns) != FREEXL_OK)
        return Status::corrupt(messages::damagedWorkbook(path));
    sheets::SheetLimiter limiter(path);
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(xls.get(), r, c, &value) != FREEXL_OK)
                return Status::corrupt(messages::damagedWorkbook(path));
            const QString text = cellText(value);
            if (text.isEmpty()) continue;
            if (Status admitted = limiter.admit(static_cast<int>(r) + 1, c + 1, text.size());
                !admitted)
                return admitted;
            writer.cell(static_cast<int>(r) + 1, c + 1, text);
        }
        if (!writer.ok()) return Status::ioError(messages::cannotRead(path));
    }
    return Status::ok();
}

}  // namespace

int main(int argc, char** argv) {
    limitResources();
    if (argc != 2) return 2;
    QFile out;
    if (!out.open(STDOUT_FILENO, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) return 3;
    sheets::SheetStreamWriter writer(out);
    writer.finish(decode(argv[1], writer));
    out.flush();
    return writer.ok() ? 0 : 3;
}
