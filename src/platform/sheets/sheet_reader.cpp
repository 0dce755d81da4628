#include "platform/sheets/sheet_reader.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <string_view>

#include "base/gbk.h"
#include "platform/sheets/sheet_messages.h"

namespace pelmora::sheets {

QString SheetData::cell(int row, int column) const {
    if (row < 1 || column < 1) return QString();
    return cells_.value(key(row, column));
}

void SheetData::setCell(int row, int column, const QString& text) {
    if (row < 1 || column < 1) return;
    const quint64 at = key(row, column);
    if (text.isEmpty()) {
        if (cells_.remove(at)) {
            count(rowCounts_, row, -1);
            count(columnCounts_, column, -1);
        }
    } else {
        auto it = cells_.find(at);
        if (it != cells_.end()) {
            *it = text;
            return;
        }
        cells_.insert(at, text);
        count(rowCounts_, row, 1);
        count(columnCounts_, column, 1);
    }
    lastRow_ = rowCounts_.empty() ? 0 : rowCounts_.rbegin()->first;
    lastColumn_ = columnCounts_.empty() ? 0 : columnCounts_.rbegin()->first;
}

void SheetData::clear() {
    cells_.clear();
    rowCounts_.clear();
    columnCounts_.clear();
    lastRow_ = 0;
    lastColumn_ = 0;
}

void SheetData::count(std::map<int, int>& counts, int index, int change) {
    const auto it = counts.try_emplace(index, 0).first;
    it->second += change;
    if (it->second == 0) counts.erase(it);
}

namespace {

QString decodeCsv(const QByteArray& bytes) {
    static const QByteArray bom("\xEF\xBB\xBF");
    if (bytes.startsWith(bom)) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        return utf8.decode(bytes.mid(bom.size()));
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    return gbk::toUnicode(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

void parseCsv(const QString& text, SheetData& out) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    int row = 1;
    int column = 1;
    while (i < n) {
        QString field;
        if (text[i] == u'"') {
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i++];
            }
        }
        // Unquoted fields, and whatever follows a closing quote before the next separator.
        while (i < n && text[i] != u',' && text[i] != u'\r' && text[i] != u'\n') field += text[i++];
        out.setCell(row, column, field);
        if (i >= n) break;
        if (text[i] == u',') {
            ++i;
            ++column;
            continue;
        }
        if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
        ++i;
        ++row;
        column = 1;
    }
}

}  // namespace

Status readCsv(const QString& path, SheetData& out) {
    out.clear();
    QFile file(path);
    if (!file.exists()) return Status::notFound(messages::fileNotFound(path));
    if (!file.open(QIODevice::ReadOnly)) return Status::ioError(messages::cannotRead(path));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return Status::ioError(messages::cannotRead(path));
    parseCsv(decodeCsv(bytes), out);
    return Status::ok();
}

Status readSheet(const QString& path, SheetData& out) {
    out.clear();
    const QFileInfo info(path);
    if (!info.exists() || info.isDir()) return Status::notFound(messages::fileNotFound(path));
    const QString suffix = info.suffix().toLower();
    if (suffix == u"csv") return readCsv(path, out);
    if (suffix != u"xlsx" && suffix != u"xls")
        return Status::invalid(messages::notASpreadsheet(path));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return Status::ioError(messages::cannotRead(path));
    const QByteArray head = file.read(4);
    file.close();
    if (head == QByteArray("PK\x03\x04", 4)) return readXlsx(path, out);
    if (head == QByteArray("\xD0\xCF\x11\xE0", 4)) return readXls(path, out);
    return suffix == u"xlsx" ? readXlsx(path, out) : readXls(path, out);
}

}  // namespace pelmora::sheets
