/*
 * Reads the first sheet of a file as texts. It parses comma-separated files itself and hands
 * workbooks to readXlsx or readXls. readSheet rejects missing paths and folders, then picks a
 * reader by extension; for workbooks it checks the first four bytes, so the content decides over
 * the name. readCsv loads the whole file under kMaxCsvBytes, decodes it with decodeCsv, and
 * parseCsv stores each field through a SheetLimiter. Both entry points clear `out` first, and
 * readCsv clears it again after a failed parse.
 */
#include "platform/sheets/sheet_reader.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <string_view>

#include "base/gbk.h"
#include "platform/sheets/sheet_messages.h"

namespace pelmora::sheets {

namespace {

// A byte-order mark settles the encoding as UTF-8, and the mark itself is dropped.
QString decodeCsv(const QByteArray& bytes) {
    static const QByteArray bom("\xEF\xBB\xBF");
    if (bytes.startsWith(bom)) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        return utf8.decode(bytes.mid(bom.size()));
    }
    // Stateless decodes the buffer as one complete input, so any invalid or cut-off sequence shows
    // up in hasError().
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // A single byte that is not valid UTF-8 sends the whole file to GBK, not just that part.
    if (!utf8.hasError()) return text;
    return gbk::toUnicode(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

// Fields go into the sheet as views of the decoded text; only a quoted field with doubled
// quotes is copied, to take them out.
Status parseCsv(const QString& text, const QString& path, SheetData& out) {
    // The limiter checks each field before it is stored, and the first refusal ends the parse with
    // its status.
    SheetLimiter limiter(path);
    const qsizetype n = text.size();
    const QChar* p = text.constData();
    qsizetype i = 0;
    int row = 1;
    int column = 1;
    QString unquoted;
    while (i < n) {
        QStringView field;
        if (p[i] == u'"') {
            const qsizetype start = ++i;
            bool doubled = false;
            while (i < n) {
                if (p[i] == u'"') {
                    if (i + 1 < n && p[i + 1] == u'"') {
                        doubled = true;
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            // A quote that is never closed runs the field to the end of the text.
            field = QStringView(p + start, i - start);
            if (doubled) {
                unquoted = field.toString();
                unquoted.replace(QStringLiteral("\"\""), QStringLiteral("\""));
            }
            if (i < n) ++i;  // the closing quote
            // Whatever follows the closing quote before the next separator belongs to the field.
            const qsizetype rest = i;
            while (i < n && p[i] != u',' && p[i] != u'\r' && p[i] != u'\n') ++i;
            // For example, `"ab"cd,` gives the field `abcd`.
            if (i > rest) {
                if (!doubled) unquoted = field.toString();
                unquoted.append(QStringView(p + rest, i - rest));
                doubled = true;
            }
            if (doubled) field = unquoted;
        } else {
            const qsizetype start = i;
            while (i < n && p[i] != u',' && p[i] != u'\r' && p[i] != u'\n') ++i;
            field = QStringView(p + start, i - start);
        }
        if (Status admitted = limiter.admit(row, column, field.size()); !admitted) return admitted;
        out.setCell(row, column, field);
        // Text that does not end in a line break stops here, after its last field.
        if (i >= n) break;
        if (p[i] == u',') {
            ++i;
            ++column;
            continue;
        }
        // CRLF counts as one break, and a lone CR or LF as one each. A break at the very end
        // leaves i == n, so no empty row follows it.
        if (p[i] == u'\r' && i + 1 < n && p[i + 1] == u'\n') ++i;
        ++i;
        ++row;
        column = 1;
    }
    return Status::ok();
}

}  // namespace

Status readCsv(const QString& path, SheetData& out) {
    out.clear();
    QFile file(path);
    if (!file.exists()) return Status::notFound(messages::fileNotFound(path));
    if (!file.open(QIODevice::ReadOnly)) return Status::ioError(messages::cannotRead(path));
    // Checks the size before reading, so an oversized file is never loaded.
    if (file.size() > kMaxCsvBytes)
        return Status::tooLarge(messages::fileTooLarge(path, file.size(), kMaxCsvBytes));
    QString text;
    {
        // One byte more than the file had, to see whether it grew past the limit meanwhile.
        const QByteArray bytes = file.read(file.size() + 1);
        if (file.error() != QFileDevice::NoError)
            return Status::ioError(messages::cannotRead(path));
        if (bytes.size() > kMaxCsvBytes)  // grew while it was being read
            return Status::tooLarge(messages::fileTooLarge(path, bytes.size(), kMaxCsvBytes));
        text = decodeCsv(bytes);
    }
    Status parsed = parseCsv(text, path, out);
    // A limit refusal in the middle of a parse leaves the earlier cells in `out`, and this removes
    // them.
    if (!parsed) out.clear();
    return parsed;
}

Status readSheet(const QString& path, SheetData& out) {
    out.clear();
    const QFileInfo info(path);
    // A folder is reported as a missing file.
    if (!info.exists() || info.isDir()) return Status::notFound(messages::fileNotFound(path));
    const QString suffix = info.suffix().toLower();
    if (suffix == u"csv") return readCsv(path, out);
    if (suffix != u"xlsx" && suffix != u"xls")
        return Status::invalid(messages::notASpreadsheet(path));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return Status::ioError(messages::cannotRead(path));
    // A file shorter than four bytes matches neither signature and is read by its extension.
    const QByteArray head = file.read(4);
    file.close();
    // These are the ZIP local-header signature, which an Office Open XML package starts with, and
    // the OLE compound-file signature of binary workbooks.
    if (head == QByteArray("PK\x03\x04", 4)) return readXlsx(path, out);
    if (head == QByteArray("\xD0\xCF\x11\xE0", 4)) return readXls(path, out);
    return suffix == u"xlsx" ? readXlsx(path, out) : readXls(path, out);
}

}  // namespace pelmora::sheets
