// Build tool: turns one built-in code list, kept as a UTF-8 CSV file in the source tree, into
// the table packet that the program carries as a resource.
//
//   pack_code_list <StockCode|FundCode> <input.csv> <output packet>
//
// The CSV's first line names the table's fields, exactly and in their stored order; every other
// non-empty line is one row. Cells hold no commas or quotes. An empty cell is null; text must fit
// its field in GBK bytes; numeric cells must be numbers. Any problem ends the tool with a message
// and status 1, so the build stops instead of shipping a wrong list.

#include <QFile>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <string>
#include <vector>

#include "base/gbk.h"
#include "engine/packet.h"
#include "engine/row.h"
#include "storage/catalogue.h"

namespace {

using pelmora::engine::FieldDef;
using pelmora::engine::FieldType;
using pelmora::engine::Value;

[[noreturn]] void fail(const QString& text) {
    std::fprintf(stderr, "pack_code_list: %s\n", text.toUtf8().constData());
    std::exit(1);
}

const pelmora::storage::TableDef& definitionOf(const QString& table) {
    static const std::vector<pelmora::storage::TableDef> tables =
        pelmora::storage::securityTables();
    for (const auto& def : tables)
        if (QString::fromStdString(def.fileType) == table) return def;
    fail("unknown code list " + table);
}

Value cellValue(const FieldDef& def, const QString& cell, int line) {
    if (cell.isEmpty()) return Value();
    const QString where =
        QStringLiteral("line %1, field %2: ").arg(line).arg(QString::fromStdString(def.name));
    switch (def.type) {
        case FieldType::String: {
            std::string bytes = pelmora::gbk::fromUnicode(cell);
            if (int(bytes.size()) > def.size)
                fail(where + "longer than " + QString::number(def.size) + " bytes");
            if (pelmora::gbk::toUnicode(bytes) != cell) fail(where + "not representable in GBK");
            return Value(std::move(bytes));
        }
        case FieldType::Float:
        case FieldType::Currency: {
            bool ok = false;
            const double d = cell.toDouble(&ok);
            if (!ok) fail(where + "not a number: " + cell);
            return Value(d);
        }
        case FieldType::Integer:
        case FieldType::SmallInt: {
            bool ok = false;
            const int i = cell.toInt(&ok);
            if (!ok) fail(where + "not an integer: " + cell);
            return Value(i);
        }
        default:
            fail(where + "a field type the code lists do not use");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) fail("usage: pack_code_list <StockCode|FundCode> <input.csv> <output packet>");
    const auto& def = definitionOf(QString::fromLocal8Bit(argv[1]));

    QFile in(QString::fromLocal8Bit(argv[2]));
    if (!in.open(QIODevice::ReadOnly)) fail("cannot read " + in.fileName());
    const QStringList lines = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));

    QStringList header;
    for (const auto& f : def.fields) header << QString::fromStdString(f.name);
    if (lines.isEmpty() || lines.first().trimmed() != header.join(QLatin1Char(',')))
        fail("the first line must be: " + header.join(QLatin1Char(',')));

    auto schema = std::make_shared<const pelmora::engine::Schema>(def.fields);
    pelmora::engine::TableContent table;
    table.schema = schema;
    for (int n = 1; n < lines.size(); ++n) {
        const QString line = lines[n].trimmed();
        if (line.isEmpty()) continue;
        if (line.contains(QLatin1Char('"')))
            fail(QStringLiteral("line %1: quotes are not supported").arg(n + 1));
        const QStringList cells = line.split(QLatin1Char(','));
        if (cells.size() != int(def.fields.size()))
            fail(QStringLiteral("line %1: %2 cells, expected %3")
                     .arg(n + 1)
                     .arg(cells.size())
                     .arg(def.fields.size()));
        std::vector<Value> values;
        for (size_t i = 0; i < def.fields.size(); ++i)
            values.push_back(cellValue(def.fields[i], cells[int(i)].trimmed(), n + 1));
        table.rows.push_back(pelmora::engine::Row::make(*schema, values, table.rows.size() + 1));
    }

    const std::string packet = pelmora::engine::encodePacket(table);
    QFile out(QString::fromLocal8Bit(argv[3]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(packet.data(), qint64(packet.size())) != qint64(packet.size()) || !out.flush())
        fail("cannot write " + out.fileName());
    return 0;
}
