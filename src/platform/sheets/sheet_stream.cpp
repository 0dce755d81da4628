/*
 * Encodes and decodes the byte stream in which the .xls helper process sends a sheet.
 * SheetStreamWriter writes a magic number, then a 'C' record per cell (row, column, UTF-8 text),
 * then one 'E' record holding a status code and message. readSheetStream reads the same layout
 * back with the same QDataStream version. It checks each cell's bounds, passes the cells through a
 * SheetLimiter, and accepts the stream only when a valid end record ends it exactly.
 */
#include "platform/sheets/sheet_stream.h"

namespace pelmora::sheets {

namespace {

constexpr quint32 kMagic = 0x504C5331;  // "PLS1"
constexpr quint8 kCellRecord = 'C';
constexpr quint8 kEndRecord = 'E';
// These bounds are a sheet's largest row and column numbers. Any cell record outside them marks
// the stream as malformed.
constexpr quint32 kMaxRows = 1048576;
constexpr quint32 kMaxColumns = 16384;

// The helper ends with success, a damaged file, a file it could not read or a sheet past the
// limits, and says why.
bool statusOf(quint8 code, const QByteArray& message, Status& out) {
    // The code arrives as a single byte, and values that match no accepted kind reach the final
    // else.
    const auto kind = static_cast<Status::Code>(code);
    if (kind == Status::Code::Ok) {
        out = Status::ok();
        // A success that carries a message is treated as malformed.
        return message.isEmpty();
    }
    if (message.isEmpty()) return false;
    if (kind == Status::Code::Corrupt)
        out = Status::corrupt(message.toStdString());
    else if (kind == Status::Code::IoError)
        out = Status::ioError(message.toStdString());
    else if (kind == Status::Code::TooLarge)
        out = Status::tooLarge(message.toStdString());
    else
        return false;
    return true;
}

}  // namespace

SheetStreamWriter::SheetStreamWriter(QIODevice& device) : stream_(&device) {
    // The version must match the one readSheetStream sets, or the two sides would encode integers
    // and byte arrays differently.
    stream_.setVersion(QDataStream::Qt_6_0);
    stream_ << kMagic;
}

void SheetStreamWriter::cell(int row, int column, const QString& text) {
    stream_ << kCellRecord << static_cast<quint32>(row) << static_cast<quint32>(column)
            << text.toUtf8();
}

void SheetStreamWriter::finish(const Status& outcome) {
    stream_ << kEndRecord << static_cast<quint8>(outcome.code())
            << QByteArray::fromStdString(outcome.message());
}

bool readSheetStream(const QByteArray& bytes, const QString& path, SheetData& out,
                     Status& outcome) {
    out.clear();
    SheetLimiter limiter(path);
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    stream >> magic;
    if (magic != kMagic) return false;
    // Once any read runs past the data, the status leaves Ok. The loop then ends, and a stream cut
    // off before its end record returns false.
    while (stream.status() == QDataStream::Ok) {
        quint8 kind = 0;
        // At the end of the data `kind` stays 0, which is no record type, so the loop breaks.
        stream >> kind;
        if (kind == kCellRecord) {
            quint32 row = 0, column = 0;
            QByteArray text;
            stream >> row >> column >> text;
            if (stream.status() != QDataStream::Ok || row < 1 || row > kMaxRows || column < 1 ||
                column > kMaxColumns)
                break;
            const QString cell = QString::fromUtf8(text);
            // The helper keeps to the limits; a stream that does not is refused all the same.
            if (Status admitted = limiter.admit(int(row), int(column), cell.size()); !admitted) {
                out.clear();
                outcome = admitted;
                // A limit breach is a valid outcome rather than a malformed stream, so it returns
                // true with TooLarge.
                return true;
            }
            out.setCell(static_cast<int>(row), static_cast<int>(column), cell);
        } else if (kind == kEndRecord) {
            quint8 code = 0;
            QByteArray message;
            stream >> code >> message;
            // Any bytes after the end record make the stream malformed.
            if (stream.status() != QDataStream::Ok || !stream.atEnd() ||
                !statusOf(code, message, outcome))
                break;
            if (!outcome) out.clear();
            return true;
        } else {
            break;
        }
    }
    out.clear();
    return false;
}

}  // namespace pelmora::sheets
