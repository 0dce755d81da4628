// Office Open XML workbooks: the package's relationships lead from the root to the workbook, its
// first worksheet, the shared strings and the styles; the styles' number formats tell which
// numbers are dates. Every part is parsed as it is unpacked, never held whole, and what is kept
// of the strings and cells is counted against the limits of sheet_data.h.

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QXmlStreamReader>
#include <memory>
#include <vector>

#include "platform/sheets/cell_text.h"
#include "platform/sheets/sheet_messages.h"
#include "platform/sheets/sheet_reader.h"
#include "platform/sheets/xlsx_cells.h"
#include "platform/sheets/xlsx_package.h"

namespace pelmora::sheets {

namespace {

using xlsx::CellValues;
using xlsx::decodeEscapes;
using xlsx::kMaxColumns;
using xlsx::kMaxRows;
using xlsx::parseCellReference;
using xlsx::SharedStrings;

struct Relationship {
    QString type;    // the relationship type URI
    QString target;  // the resolved part name, without leading '/'
};

QString folderOf(const QString& part) {
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash);
}

QString resolvePart(const QString& folder, QString target) {
    target.replace(u'\\', u'/');
    if (target.startsWith(u'/')) return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(folder.isEmpty() ? target : folder + u'/' + target);
}

// The XML of one part, parsed as the part is unpacked.
class PartXml {
public:
    // Fails as XlsxPackage::openStream() when the package has no such part, it cannot be
    // opened or it is too large.
    Status open(const XlsxPackage& package, const QString& name) {
        if (Status opened = package.openStream(name, stream_); !opened) return opened;
        xml_.setDevice(stream_.get());
        return Status::ok();
    }
    // After parsing: whether the XML or the packed data were damaged.
    bool damaged() const { return xml_.hasError() || (stream_ && stream_->damaged()); }
    // Reads the part opened last.
    QXmlStreamReader& xml() { return xml_; }

private:
    QXmlStreamReader xml_;
    std::unique_ptr<XlsxPackage::PartStream> stream_;
};

// The relationships of a part, keyed by id; relationships of a package part `part` are stored in
// "<folder>/_rels/<file>.rels" and their targets are relative to the part's folder.
bool readRelationships(const XlsxPackage& package, const QString& part,
                       QHash<QString, Relationship>& out) {
    const QString folder = folderOf(part);
    const QString relsName = (folder.isEmpty() ? QString() : folder + u'/') +
                             QStringLiteral("_rels/") + part.mid(part.lastIndexOf(u'/') + 1) +
                             QStringLiteral(".rels");
    PartXml rels;
    if (!rels.open(package, relsName)) return false;
    QXmlStreamReader& xml = rels.xml();
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"Relationship")
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (attributes.value(QLatin1String("TargetMode"))
                .compare(u"External", Qt::CaseInsensitive) == 0)
            continue;
        const QString id = attributes.value(QLatin1String("Id")).toString();
        out.insert(id, {attributes.value(QLatin1String("Type")).toString(),
                        resolvePart(folder, attributes.value(QLatin1String("Target")).toString())});
    }
    return !rels.damaged();
}

// The text of a string item (<si> or <is>) whose start tag has just been read: the <t> texts of
// the item and its runs, without phonetic runs. Leaves the reader on the item's end tag.
QString readStringItem(QXmlStreamReader& xml) {
    QString text;
    int depth = 1;
    int phonetic = 0;
    while (depth > 0 && !xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == u"rPh") {
                ++phonetic;
                ++depth;
            } else if (xml.name() == u"t") {
                const QString part = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                if (phonetic == 0) text += part;
            } else {
                ++depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == u"rPh") --phonetic;
            --depth;
        }
    }
    return decodeEscapes(text);
}

// Ok, Corrupt (damaged; the caller gives the message) or TooLarge.
Status readSharedStrings(PartXml& part, const QString& path, SharedStrings& out) {
    SheetLimiter limiter(path);
    QXmlStreamReader& xml = part.xml();
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"si") continue;
        const QString item = readStringItem(xml);
        if (out.size() >= kMaxSheetCells) return Status::tooLarge(messages::tooMuchText(path));
        if (Status s = limiter.admitText(item.size()); !s) return s;
        out.append(item);
    }
    return part.damaged() ? Status::corrupt(std::string()) : Status::ok();
}

// For each cell format (the cells' s attribute), whether it shows numbers as dates.
bool readDateStyles(PartXml& part, std::vector<bool>& out) {
    QHash<int, QString> customFormats;
    std::vector<int> formatIds;
    bool inCellFormats = false;
    QXmlStreamReader& xml = part.xml();
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QXmlStreamAttributes attributes = xml.attributes();
            if (xml.name() == u"numFmt")
                customFormats.insert(attributes.value(QLatin1String("numFmtId")).toInt(),
                                     attributes.value(QLatin1String("formatCode")).toString());
            else if (xml.name() == u"cellXfs")
                inCellFormats = true;
            else if (xml.name() == u"xf" && inCellFormats)
                formatIds.push_back(attributes.value(QLatin1String("numFmtId")).toInt());
        } else if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs") {
            inCellFormats = false;
        }
    }
    out.clear();
    for (const int id : formatIds) {
        const auto custom = customFormats.constFind(id);
        out.push_back(custom != customFormats.cend() ? isDateFormatCode(*custom)
                                                     : isBuiltInDateFormat(id));
    }
    return !part.damaged();
}

struct WorkbookInfo {
    bool date1904 = false;
    QStringList sheetIds;  // relationship ids of the sheets, in tab order
};

bool readWorkbook(PartXml& part, WorkbookInfo& out) {
    QXmlStreamReader& xml = part.xml();
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == u"workbookPr") {
            const auto flag = attributes.value(QLatin1String("date1904"));
            out.date1904 = flag == u"1" || flag.compare(u"true", Qt::CaseInsensitive) == 0;
        } else if (xml.name() == u"sheet") {
            for (const QXmlStreamAttribute& attribute : attributes) {
                if (attribute.name() == u"id") out.sheetIds.append(attribute.value().toString());
            }
        }
    }
    return !part.damaged();
}

// The general parser of worksheet parts, for every form of XML (xlsx::scanWorksheet reads the
// usual form faster).
class SheetParser {
public:
    explicit SheetParser(const CellValues& values) : values_(values) {}

    // Fills `out` from the worksheet part. Ok, Corrupt (damaged; the caller gives the message)
    // or TooLarge, refused before the cell past the limit is kept.
    Status parse(PartXml& part, SheetLimiter& limiter, SheetData& out) {
        const Status damaged = Status::corrupt(std::string());
        QXmlStreamReader& xml = part.xml();
        int row = 0;
        int column = 0;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) continue;
            if (xml.name() == u"row") {
                const auto number = xml.attributes().value(QLatin1String("r"));
                row = number.isEmpty() ? row + 1 : number.toInt();
                column = 0;
                if (row < 1 || row > kMaxRows) return damaged;
            } else if (xml.name() == u"c") {
                const QXmlStreamAttributes attributes = xml.attributes();
                const auto ref = attributes.value(QLatin1String("r"));
                if (ref.isEmpty())
                    ++column;
                else if (!parseCellReference(ref, row, column))
                    return damaged;
                if (row < 1 || column < 1 || column > kMaxColumns) return damaged;
                QString text;
                if (!readCell(xml, attributes, text)) return damaged;
                if (Status admitted = limiter.admit(row, column, text.size()); !admitted)
                    return admitted;
                out.setCell(row, column, text);
            }
        }
        return part.damaged() ? damaged : Status::ok();
    }

private:
    bool readCell(QXmlStreamReader& xml, const QXmlStreamAttributes& attributes, QString& text) {
        const QString type = attributes.value(QLatin1String("t")).toString();
        const int style = attributes.value(QLatin1String("s")).toInt();
        QString value;
        QString inlineText;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::EndElement && xml.name() == u"c") break;
            if (token != QXmlStreamReader::StartElement) continue;
            if (xml.name() == u"v")
                value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            else if (xml.name() == u"is")
                inlineText = readStringItem(xml);
            else
                xml.skipCurrentElement();
        }
        return values_.textOf(type, style, value, inlineText, text);
    }

    const CellValues& values_;
};

}  // namespace

Status readXlsx(const QString& path, SheetData& out) {
    out.clear();
    XlsxPackage package;
    if (Status opened = package.open(path); !opened) return opened;
    // Which part is damaged is of no use to the user, who can only mend the whole file.
    const auto damaged = [&path] { return Status::corrupt(messages::damagedWorkbook(path)); };

    QString workbookPart = QStringLiteral("xl/workbook.xml");
    QHash<QString, Relationship> rootRelations;
    if (readRelationships(package, QString(), rootRelations)) {
        for (const Relationship& relation : std::as_const(rootRelations)) {
            if (relation.type.endsWith(u"/officeDocument")) workbookPart = relation.target;
        }
    }
    WorkbookInfo workbook;
    {
        PartXml part;
        if (!part.open(package, workbookPart) || !readWorkbook(part, workbook)) return damaged();
    }

    QHash<QString, Relationship> relations;
    readRelationships(package, workbookPart, relations);
    const QString folder = folderOf(workbookPart);
    QString sheetPart;
    for (const QString& id : std::as_const(workbook.sheetIds)) {
        const auto relation = relations.constFind(id);
        if (relation != relations.cend() && relation->type.endsWith(u"/worksheet")) {
            sheetPart = relation->target;
            break;
        }
    }
    QString stringsPart = resolvePart(folder, QStringLiteral("sharedStrings.xml"));
    QString stylesPart = resolvePart(folder, QStringLiteral("styles.xml"));
    for (const Relationship& relation : std::as_const(relations)) {
        if (relation.type.endsWith(u"/sharedStrings")) stringsPart = relation.target;
        if (relation.type.endsWith(u"/styles")) stylesPart = relation.target;
    }
    if (sheetPart.isEmpty()) {
        sheetPart = resolvePart(folder, QStringLiteral("worksheets/sheet1.xml"));
        if (!package.contains(sheetPart)) return Status::corrupt(messages::noWorksheet(path));
    }

    // A failure of the strings, styles or sheet is damage, unless it is a limit.
    const auto failed = [&](const Status& s) {
        out.clear();
        return s.code() == Status::Code::TooLarge ? s : damaged();
    };
    SharedStrings strings;
    if (package.contains(stringsPart)) {
        PartXml part;
        if (Status opened = part.open(package, stringsPart); !opened) return failed(opened);
        if (Status read = readSharedStrings(part, path, strings); !read) return failed(read);
    }
    std::vector<bool> dateStyles;
    if (package.contains(stylesPart)) {
        PartXml part;
        if (!part.open(package, stylesPart) || !readDateStyles(part, dateStyles)) return damaged();
    }
    const CellValues values(strings, dateStyles, workbook.date1904);
    {
        std::unique_ptr<XlsxPackage::PartStream> stream;
        if (Status opened = package.openStream(sheetPart, stream); !opened) return failed(opened);
        SheetLimiter limiter(path);
        bool unsupported = false;
        if (Status scanned = xlsx::scanWorksheet(*stream, values, limiter, out, unsupported);
            !scanned)
            return failed(scanned);
        if (!unsupported)
            return stream->damaged() ? failed(Status::corrupt(std::string())) : Status::ok();
    }
    // A form the fast parser leaves to the general one: read the part again from its start.
    out.clear();
    PartXml part;
    if (!part.open(package, sheetPart)) return damaged();
    SheetLimiter limiter(path);
    if (Status parsed = SheetParser(values).parse(part, limiter, out); !parsed)
        return failed(parsed);
    return Status::ok();
}

}  // namespace pelmora::sheets
