/*
 * Maps spreadsheet cells to CustomerInfo fields and back for the address book. ContactSheetFields
 * fixes the entry order that the import's cell entries, the cell error captions and the export's
 * name and caption lists all index into. The import target wraps WriteImportedContact, which fills
 * the row being inserted cell by cell, and collects the rows whose 性别 was left empty in a list it
 * shares with the summary note. On export, ShapeContactSheet replaces only the PersonSex column's
 * value.
 */
#include "contacts/contact_exchange.h"

#include <QRegularExpression>
#include <memory>

#include "contacts/contact_rules.h"

namespace pelmora::contacts {

using engine::Dataset;
using spreadsheets::ImportField;

namespace {

// "A" for column 1, "Z" for 26, "AA" for 27.
QString columnLetters(int column) {
    QString letters;
    // Bijective base 26: (c - 1) % 26 picks the last letter and (c - 1) / 26 is what remains. For
    // 27, 26 % 26 gives "A", then c = 1 gives another "A", so "AA". For 26, 25 gives "Z" and c
    // becomes 0.
    for (int c = column; c > 0; c = (c - 1) / 26) letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters;
}

// The cell's entry must be 1 to 17 because it indexes the field list from 0; the caller has
// already skipped other entries. A message reads like "生日（单元格C5）：…".
Status cellError(const spreadsheets::ImportRow& row, const spreadsheets::ImportRow::Cell& cell,
                 const QString& what) {
    return Status::invalid(QStringLiteral("%1（单元格%2%3）：%4")
                               .arg(ContactSheetFields()[size_t(cell.entry) - 1].InnerFieldName,
                                    columnLetters(cell.column), QString::number(row.sheetRow()),
                                    what)
                               .toStdString());
}

}  // namespace

const std::vector<ImportField>& ContactSheetFields() {
    // Built once on first use. A field's position in this list plus one is its entry number, so
    // kEntryName, kEntrySex and kEntryBirth rely on the first three lines staying in place.
    static const std::vector<ImportField> fields = {
        {QStringLiteral("UserName"), QStringLiteral("姓名")},
        {QStringLiteral("PersonSex"), QStringLiteral("性别")},
        {QStringLiteral("PersonBirth"), QStringLiteral("生日")},
        {QStringLiteral("CorpAddress"), QStringLiteral("地址")},
        {QStringLiteral("HomeZipCode"), QStringLiteral("邮编")},
        {QStringLiteral("CorpName"), QStringLiteral("单位名称")},
        {QStringLiteral("CorpPhone1"), QStringLiteral("单位电话1")},
        {QStringLiteral("CorpPhone2"), QStringLiteral("单位电话2")},
        {QStringLiteral("HomePhone1"), QStringLiteral("家庭电话1")},
        {QStringLiteral("HomePhone2"), QStringLiteral("家庭电话2")},
        {QStringLiteral("CorpFax"), QStringLiteral("传真")},
        {QStringLiteral("PersonMobilePhone"), QStringLiteral("手机")},
        {QStringLiteral("EMail"), QStringLiteral("EMail")},
        {QStringLiteral("CorpHomePage"), QStringLiteral("主页")},
        {QStringLiteral("PersonOICQ"), QStringLiteral("OICQ")},
        {QStringLiteral("PersonMSN"), QStringLiteral("MSN")},
        {QStringLiteral("Remark"), QStringLiteral("备注")},
    };
    return fields;
}

QStringList ContactExportFieldNames() {
    QStringList names;
    for (const ImportField& f : ContactSheetFields()) names << f.InnerEnFieldName;
    return names;
}

QStringList ContactExportCaptions() {
    QStringList captions;
    for (const ImportField& f : ContactSheetFields()) captions << f.InnerFieldName;
    return captions;
}

bool SexCodeOfText(const QString& text, int& code) {
    const QString t = text.trimmed();
    // Latin words compare without case, while the Chinese ones have no case. `code` is left
    // untouched when false is returned.
    auto any = [&t](std::initializer_list<const char16_t*> words) {
        for (const char16_t* w : words)
            if (t.compare(QString::fromUtf16(w), Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    if (any({u"男", u"Male", u"M"})) {
        code = kMale;
        return true;
    }
    if (any({u"女", u"Female", u"F"})) {
        code = kFemale;
        return true;
    }
    return false;
}

bool IsNoBirthday(const QString& text) {
    // One or more zeros, then any number of separator-and-zeros groups, then an optional time made
    // of zeros. "0000-00-00 00:00:00" matches; "2000-01-01" does not.
    static const QRegularExpression zeros(QStringLiteral("^0+([-/.]0+)*( 0+(:0+)*)?$"));
    const QString t = text.trimmed();
    return t.isEmpty() || zeros.match(t).hasMatch();
}

Status WriteImportedContact(Dataset& contacts, const spreadsheets::ImportRow& row, int userNum,
                            int groupId, bool* sexLeftEmpty) {
    // Reset first, so a row with no mapped 性别 cell reports false.
    if (sexLeftEmpty) *sexLeftEmpty = false;
    contacts.field("UserNum").setAsInteger(userNum);
    contacts.field("GroupID").setAsInteger(groupId);
    for (const spreadsheets::ImportRow::Cell& cell : row.cells()) {
        if (cell.entry < 1 || size_t(cell.entry) > ContactSheetFields().size()) continue;
        const QString& field = ContactSheetFields()[size_t(cell.entry) - 1].InnerEnFieldName;
        if (cell.entry == kEntrySex) {
            int code = 0;
            const bool known = SexCodeOfText(cell.text, code);
            if (known)
                contacts.field("PersonSex").setAsInteger(code);
            else
                contacts.field("PersonSex").clear();
            // When two cells map to 性别, the last one decides both the field and this flag.
            if (sexLeftEmpty) *sexLeftEmpty = !known;
            continue;
        }
        if (cell.entry == kEntryBirth && IsNoBirthday(cell.text)) {
            contacts.field("PersonBirth").clear();
            continue;
        }
        // The first cell that does not fit stops the row, and the fields written before it stay in
        // the row.
        if (Status s = spreadsheets::AssignCellText(contacts, field, cell.text); !s)
            return cellError(row, cell, QString::fromStdString(s.message()));
    }
    // Checked after every cell, so the name is judged as the sheet left it; a name of blanks only
    // counts as empty.
    if (contacts.field("UserName").asString().trimmed().isEmpty())
        return Status::invalid(QStringLiteral("姓名不能为空").toStdString());
    StampPinyin(contacts);
    return Status::ok();
}

spreadsheets::ImportTarget ContactImportTarget(Dataset& contacts, int userNum, int groupId) {
    // The sheet rows of the running import whose 性别 was left empty. A run goes down the sheet,
    // so a row above the last one noted starts another run.
    auto sexLeftEmpty = std::make_shared<std::vector<int>>();
    spreadsheets::ImportTarget target{
        &contacts, kCustomerInfoTable,
        [userNum, groupId, sexLeftEmpty](Dataset& row, const spreadsheets::ImportRow& cells) {
            std::vector<int>& rows = *sexLeftEmpty;
            // A row at or above the last noted one means the sheet is being read again. For
            // example, with rows 4 and 6 noted, an arriving row 2 clears the list.
            if (!rows.empty() && cells.sheetRow() <= rows.back()) rows.clear();
            bool leftEmpty = false;
            Status written = WriteImportedContact(row, cells, userNum, groupId, &leftEmpty);
            // Only rows that were written are noted; a failed row is not listed.
            if (written && leftEmpty) rows.push_back(cells.sheetRow());
            return written;
        }};
    target.skipBlankRows = true;
    target.summaryNotes = [sexLeftEmpty] {
        QStringList notes;
        if (!sexLeftEmpty->empty()) notes << SexLeftEmptyNote(*sexLeftEmpty);
        sexLeftEmpty->clear();
        return notes;
    };
    return target;
}

QString SexLeftEmptyNote(const std::vector<int>& rows) {
    return QStringLiteral("%1行的性别不是男、女（Male、Female、M、F），已留空：%2。")
        .arg(rows.size())
        .arg(spreadsheets::SheetRowList(rows));
}

QString ExportedSexText(const engine::Value& code) {
    if (code.isNull()) return {};
    return code.isInt() && code.intValue() == kMale ? QStringLiteral("男") : QStringLiteral("女");
}

void ShapeContactSheet(spreadsheets::SheetLayout& layout) {
    layout.caption = QStringLiteral("地址本");
    for (spreadsheets::ExportColumn& column : layout.columns) {
        // The column is matched by field name without case. Only its value producer is replaced,
        // and it writes an empty cell where there is no text.
        if (QString::fromStdString(column.field)
                .compare(QStringLiteral("PersonSex"), Qt::CaseInsensitive) != 0)
            continue;
        column.value = [](Dataset& ds) {
            const QString text = ExportedSexText(ds.field("PersonSex").value());
            return text.isEmpty() ? spreadsheets::ExportCell::empty()
                                  : spreadsheets::ExportCell::fromText(text);
        };
    }
}

}  // namespace pelmora::contacts
