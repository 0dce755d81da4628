/*
 * Converts sheet cell texts into typed dataset fields, builds the texts for the import's message
 * boxes, and runs the import itself in MappedSheetImport. open reads the sheet and matches the
 * headers in row 1 against the field list's captions to build map_, which setEntry may then
 * change. run checks the target, then appends one dataset row per sheet row and fills it through
 * the caller's writer or writeMappedCells, which uses AssignCellText. It posts each row and
 * finally saves every table in one unit of work. DatasetScope unfilters the dataset and freezes
 * its controls for the run, and on any failure removeRows deletes each appended row by its row id.
 */
#include "spreadsheets/mapped_import.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTime>
#include <cmath>
#include <exception>
#include <unordered_set>

#include "base/gbk.h"
#include "platform/convert_error.h"
#include "platform/dates.h"
#include "platform/format.h"
#include "storage/data_file.h"
#include "storage/table_access.h"

namespace pelmora::spreadsheets {

using engine::Dataset;
using engine::FieldType;

namespace {

// Trims the text and removes every comma, wherever it is: "1,234.50" gives "1234.50", and "1,2,3"
// gives "123".
QString amountText(const QString& text) {
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    return t;
}

// A date, optionally followed by a time: "2024-03-05", "2024/3/5", "2024.3.5", "20240305",
// "2024-03-05 13:45:30". False when the text is none of these.
bool parseDateTime(const QString& text, QDateTime& out) {
    const QString t = text.trimmed();
    static const QRegularExpression eightDigits(QStringLiteral("^\\d{8}$"));
    // Eight digits are read as yyyymmdd: "20240305" gives 2024, 3, 5. An impossible date such as
    // "20240230" fails the isValid check.
    if (eightDigits.match(t).hasMatch()) {
        const QDate d(t.left(4).toInt(), t.mid(4, 2).toInt(), t.mid(6, 2).toInt());
        if (!d.isValid()) return false;
        out = QDateTime(d, QTime(0, 0));
        return true;
    }
    // The text is split at its first blank, and the rest is trimmed as the time. The time is tried
    // as H:m:s, then as H:m, and anything else fails the whole value. With no time part, the
    // result is midnight.
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    const QString datePart = blank < 0 ? t : t.left(blank);
    const QString timePart = blank < 0 ? QString() : t.mid(blank + 1).trimmed();
    QDate d;
    // TextToDate can throw ConvertError. Catching it turns a bad date into a false return instead
    // of an exception.
    try {
        d = TextToDate(datePart);
    } catch (const ConvertError&) {
        return false;
    }
    if (!d.isValid()) return false;
    QTime time(0, 0);
    if (!timePart.isEmpty()) {
        time = QTime::fromString(timePart, QStringLiteral("H:m:s"));
        if (!time.isValid()) time = QTime::fromString(timePart, QStringLiteral("H:m"));
        if (!time.isValid()) return false;
    }
    out = QDateTime(d, time);
    return true;
}

// Restores what the import changed in the dataset's presentation when it ends: the filter
// switched off while rows are appended (so that every new row is visible and current after
// posting), the disabled controls and the current row.
class DatasetScope {
public:
    // Controls are disabled first, and the current row's id is taken while the filter is still on.
    // recNo is 1-based, and 0 means no current row. Ids are kept rather than positions because
    // switching the filter off changes the positions.
    explicit DatasetScope(Dataset& ds) : dataset_(ds), wasFiltered_(ds.filtered()) {
        dataset_.disableControls();
        if (const engine::Row* row =
                dataset_.recNo() > 0 ? dataset_.rowAt(dataset_.recNo() - 1) : nullptr)
            currentId_ = row->rowId();
        if (wasFiltered_) dataset_.setFiltered(false);
    }
    // The filter goes back on before the remembered row is searched by position, and recNo is set
    // 1-based. If that row is no longer in the view, recNo stays where the dataset left it.
    // Controls are enabled last. A remembered id of 0 means no row was current.
    ~DatasetScope() {
        if (wasFiltered_) dataset_.setFiltered(true);
        if (currentId_) {
            for (int pos = 0; pos < dataset_.recordCount(); ++pos) {
                if (dataset_.rowAt(pos)->rowId() == currentId_) {
                    dataset_.setRecNo(pos + 1);
                    break;
                }
            }
        }
        dataset_.enableControls();
    }
    // Not copyable, so the restore in the destructor can run only once per scope.
    DatasetScope(const DatasetScope&) = delete;
    DatasetScope& operator=(const DatasetScope&) = delete;

private:
    Dataset& dataset_;
    bool wasFiltered_;
    uint64_t currentId_ = 0;
};

// Removes the rows the import appended (the view is unfiltered while it runs).
void removeRows(Dataset& ds, const std::vector<uint64_t>& ids) {
    // The ids go into a set for quick lookup. cancel() first drops any row still being inserted.
    // All rows are visible while the import runs, so one scan collects every matching position in
    // ascending order for a single deleteRows call.
    if (ids.empty()) return;
    const std::unordered_set<uint64_t> wanted(ids.begin(), ids.end());
    ds.cancel();
    std::vector<int> positions;
    for (int pos = 0; pos < ds.recordCount(); ++pos)
        if (wanted.count(ds.rowAt(pos)->rowId())) positions.push_back(pos);
    ds.deleteRows(std::move(positions));
}

// A failed result with rowsImported 0. row is the failing sheet row, or 0 when no single row is to
// blame.
ImportResult failed(Status status, int row) {
    ImportResult r;
    r.status = std::move(status);
    r.failedRow = row;
    return r;
}

}  // namespace

bool ImportRow::has(int entry) const {
    for (const Cell& c : cells_)
        if (c.entry == entry) return true;
    return false;
}

bool ImportRow::blank() const {
    // Whitespace-only text counts as blank, and a row with no mapped cells is blank too.
    for (const Cell& c : cells_)
        if (!c.text.trimmed().isEmpty()) return false;
    return true;
}

QString ImportRow::text(int entry) const {
    QString out;
    // The scan does not stop at the first match, so the last column mapped to the entry wins.
    for (const Cell& c : cells_)
        if (c.entry == entry) out = c.text;
    return out;
}

Status WrongCellText(const QString& text, const char* what) {
    return Status::invalid(
        QStringLiteral("“%1”不是有效的%2").arg(text, QString::fromUtf8(what)).toStdString());
}

// An unknown field is refused before anything is touched. Bytes fields take the text as-is, even
// when blank. For every other type, a blank text clears the field before any conversion is tried.
Status AssignCellText(Dataset& target, const QString& fieldName, const QString& text) {
    const int index = target.fieldIndex(fieldName.toStdString());
    if (index < 0) return Status::invalid(QStringLiteral("字段“%1”不存在").arg(fieldName).toStdString());
    engine::Field field = target.fieldAt(index);
    const FieldType type = field.type();
    if (engine::isBytesType(type)) {
        field.setAsString(text);
        return Status::ok();
    }
    if (text.trimmed().isEmpty()) {
        field.clear();
        return Status::ok();
    }
    switch (type) {
        // For a SmallInt, "1,200" gives 1200, while "40000" (past 32767) and "12.5" (not whole)
        // are both refused as 整数.
        case FieldType::Integer:
        case FieldType::SmallInt:
        case FieldType::AutoInc: {
            bool ok = false;
            const double v = amountText(text).toDouble(&ok);
            // The range first: converting a number past it (or NaN) to an integer is undefined.
            const double limit = type == FieldType::SmallInt ? 32767.0 : 2147483647.0;
            if (!ok || !(v <= limit && v >= -limit - 1) || v != std::trunc(v))
                return WrongCellText(text, "整数");
            field.setAsInteger(int64_t(v));
            return Status::ok();
        }
        case FieldType::Currency:
        case FieldType::Float: {
            bool ok = false;
            const double v = amountText(text).toDouble(&ok);
            if (!ok || !std::isfinite(v)) return WrongCellText(text, "数字");
            // This runs only after the finite check. The error names 金额 for a currency field and
            // 数值 for a float field.
            if (!IsMoneyAmount(v))
                return Status::invalid(QStringLiteral("“%1”超出%2范围")
                                           .arg(text.trimmed(), type == FieldType::Currency
                                                                    ? QStringLiteral("金额")
                                                                    : QStringLiteral("数值"))
                                           .toStdString());
            field.setAsFloat(v);
            return Status::ok();
        }
        case FieldType::Date:
        case FieldType::DateTime: {
            QDateTime moment;
            if (!parseDateTime(text, moment)) return WrongCellText(text, "日期");
            // A Date field keeps only the date, so any parsed time is dropped.
            if (type == FieldType::Date) field.setAsDate(moment.date());
            else field.setAsQDateTime(moment);
            return Status::ok();
        }
        case FieldType::Time: {
            QTime t = QTime::fromString(text.trimmed(), QStringLiteral("H:m:s"));
            if (!t.isValid()) t = QTime::fromString(text.trimmed(), QStringLiteral("H:m"));
            if (!t.isValid()) return WrongCellText(text, "时间");
            // "13:45" fails H:m:s and is read by H:m, giving 13, 45, 0, 0. The result is stored as
            // a float through engine::encodeTime.
            field.setAsFloat(engine::encodeTime(t.hour(), t.minute(), t.second(), t.msec()));
            return Status::ok();
        }
        case FieldType::Boolean: {
            const QString t = text.trimmed();
            // "true" and "FALSE" match in any letter case, but the digits must be exactly "1" or
            // "0". "yes" is refused.
            if (t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0 || t == QStringLiteral("1"))
                field.setAsBoolean(true);
            else if (t.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0 || t == QStringLiteral("0"))
                field.setAsBoolean(false);
            else
                return WrongCellText(text, "逻辑值");
            return Status::ok();
        }
        default:
            break;
    }
    // Text and every type not listed above take the untrimmed text.
    field.setAsString(text);
    return Status::ok();
}

// For example, failedRow 5 with the message "金额：“abc”不是有效的数字" gives "导入出错：第5行，金额：“abc”不是有效的数字。"
// and then the nothing-imported line. A failure with no row and an IoError gets the fixed disk
// message in place of the status message.
QString ImportFailureText(const ImportResult& result) {
    QString text = kImportFailed + QStringLiteral("：");
    if (result.failedRow > 0) text += QStringLiteral("第%1行，").arg(result.failedRow);
    if (result.failedRow == 0 && result.status.code() == Status::Code::IoError)
        text += QStringLiteral("数据文件写入失败，磁盘可能已满或没有写入权限");
    else
        text += QString::fromStdString(result.status.message());
    if (!text.endsWith(QStringLiteral("。"))) text += QStringLiteral("。");
    return text + QStringLiteral("\n没有导入任何数据。");
}

// Empty texts are ignored. Only the last stored row is compared, so several cells of one row give
// one entry, provided rows arrive in ascending order.
void TextChanges::note(int row, const QString& text, int fieldBytes) {
    if (text.isEmpty()) return;
    const gbk::Fit fit = gbk::fitOf(text, fieldBytes);
    if (fit.replaced && (replaced_.empty() || replaced_.back() != row)) replaced_.push_back(row);
    if (fit.cut && (cut_.empty() || cut_.back() != row)) cut_.push_back(row);
}

QString SheetRowList(const std::vector<int>& rows) {
    constexpr size_t kShown = 5;
    QStringList numbers;
    // Only the first five rows are listed: {2,5,9,11,12,14} gives "第2、5、9、11、12行等".
    for (size_t i = 0; i < rows.size() && i < kShown; ++i) numbers << QString::number(rows[i]);
    return QStringLiteral("第%1行%2")
        .arg(numbers.join(QStringLiteral("、")),
             rows.size() > kShown ? QStringLiteral("等") : QString());
}

QString ImportSummaryText(const ImportResult& result) {
    const TextChanges& changes = result.textChanges;
    // Returns empty text for a failed import, and for a success with no changed texts and no
    // notes.
    if (!result.ok() || (changes.empty() && result.notes.isEmpty())) return {};
    QString text = QStringLiteral("导入完成，共导入%1条记录。").arg(result.rowsImported);
    if (!changes.replacedRows().empty())
        text += QStringLiteral("\n%1行的文字含有数据文件不能保存的字符，已替换为“?”：%2。")
                    .arg(changes.replacedRows().size())
                    .arg(SheetRowList(changes.replacedRows()));
    if (!changes.cutRows().empty())
        text += QStringLiteral("\n%1行的文字超过了字段的长度，已截断：%2。")
                    .arg(changes.cutRows().size())
                    .arg(SheetRowList(changes.cutRows()));
    for (const QString& note : result.notes) text += QLatin1Char('\n') + note;
    return text;
}

QString ReadFailureText(const QString& path, const Status& status) {
    // The reader's own message for a sheet past its limits is passed through unchanged. Every
    // other code is mapped to a fixed reason.
    if (status.code() == Status::Code::TooLarge) return QString::fromStdString(status.message());
    QString why;
    switch (status.code()) {
        case Status::Code::NotFound:
            why = QStringLiteral("文件不存在。");
            break;
        case Status::Code::InvalidArgument:
            why = QStringLiteral("只能读取Excel文件(*.xlsx、*.xls)和CSV文件(*.csv)。");
            break;
        case Status::Code::Corrupt:
            why = QStringLiteral("文件已损坏，或不是它的扩展名所说的文件类型。");
            break;
        default:
            why = QStringLiteral("文件无法读取，可能正被其他程序使用或没有读取权限。");
            break;
    }
    return QStringLiteral("无法读取数据文件“%1”：%2").arg(QDir::toNativeSeparators(path), why);
}

MappedSheetImport::MappedSheetImport(std::vector<ImportField> fields) {
    // Entry 0, "None"/不导入, is put first, so the caller's entry k becomes index k.
    fields_.reserve(fields.size() + 1);
    fields_.push_back({QStringLiteral("None"), kSkipColumnCaption});
    for (ImportField& f : fields) fields_.push_back(std::move(f));
}

Status MappedSheetImport::open(const QString& path) {
    // map_ is cleared first, so a failed read leaves both the map and the sheet empty. On success
    // there is one MapRow per column from 1 to lastColumn.
    map_.clear();
    const Status read = sheets::readSheet(path, sheet_);
    if (!read) {
        sheet_.clear();
        return read;
    }
    for (int c = 1; c <= sheet_.lastColumn(); ++c) {
        const QString head = sheet_.cell(1, c);
        map_.push_back({head, entryOf(head)});
    }
    return Status::ok();
}

int MappedSheetImport::entryOf(const QString& caption) const {
    // The search starts at 1, so entry 0's caption is never matched. With duplicate captions, the
    // first one wins.
    for (size_t i = 1; i < fields_.size(); ++i)
        if (fields_[i].InnerFieldName.compare(caption, Qt::CaseInsensitive) == 0) return int(i);
    return 0;
}

QString MappedSheetImport::captionOf(int entry) const {
    return entry >= 0 && size_t(entry) < fields_.size() ? fields_[size_t(entry)].InnerFieldName : QString();
}

void MappedSheetImport::setEntry(int column, int entry) {
    // column is 1-based. Out-of-range columns or entries are ignored without any error.
    if (column < 1 || size_t(column) > map_.size() || entry < 0 || size_t(entry) >= fields_.size())
        return;
    map_[size_t(column) - 1].InnerFieldNum = entry;
}

// Row 1 holds the headers: lastRow 11 gives 10 data rows, and a lastRow of 0 or 1 gives 0.
int MappedSheetImport::dataRowCount() const { return std::max(0, sheet_.lastRow() - 1); }

Status MappedSheetImport::writeMappedCells(Dataset& target, const ImportRow& row) const {
    for (const ImportRow::Cell& cell : row.cells()) {
        // cell.entry indexes fields_ directly, which is valid because entryOf and setEntry keep
        // map_ entries inside the list. Errors are prefixed with the caption, as in "金额：…".
        const QString& name = fields_[size_t(cell.entry)].InnerEnFieldName;
        if (Status s = AssignCellText(target, name, cell.text); !s)
            return Status::invalid(QStringLiteral("%1：%2")
                                       .arg(fields_[size_t(cell.entry)].InnerFieldName,
                                            QString::fromStdString(s.message()))
                                       .toStdString());
    }
    return Status::ok();
}

ImportResult MappedSheetImport::run(const ImportTarget& target, ui::ProgressSink& progress) {
    Dataset* ds = target.dataset;
    // Every check runs before the dataset is changed, and each failure here has failedRow 0. All
    // alsoSave tables are checked too, so the save cannot fail for a missing table.
    if (!ds || !ds->active()) return failed(Status::invalid("the import has no open dataset"), 0);
    storage::DataFile* file = storage::containerDataSet();
    if (!file) return failed(Status::notFound("no data file is open"), 0);
    auto missing = [file](const std::string& table) {
        return failed(Status::notFound(QStringLiteral("数据文件中没有表%1")
                                           .arg(QString::fromStdString(table))
                                           .toStdString()),
                      0);
    };
    if (!file->hasTable(target.table)) return missing(target.table);
    for (const auto& [other, table] : target.alsoSave)
        if (!file->hasTable(table)) return missing(table);

    // Only mapped columns are kept, in column order. Each ImportRow's cells are built in this same
    // order, so row.cells()[i], mapped[i] and textBytes[i] describe the same column.
    std::vector<std::pair<int, int>> mapped;  // (column, entry)
    for (size_t c = 0; c < map_.size(); ++c)
        if (map_[c].InnerFieldNum > 0) mapped.emplace_back(int(c) + 1, map_[c].InnerFieldNum);
    // The size of the text field each mapped column's entry names; -1 for other fields.
    std::vector<int> textBytes;
    for (const auto& [column, entry] : mapped) {
        const int index = ds->fieldIndex(fields_[size_t(entry)].InnerEnFieldName.toStdString());
        // A field missing from the dataset counts as Integer, gets -1 and is not noted;
        // AssignCellText reports it as missing. String gives its size, Memo gives 0 (no limit),
        // and other types give -1.
        const engine::FieldType type = index < 0 ? FieldType::Integer : ds->fieldAt(index).type();
        textBytes.push_back(type == FieldType::String ? ds->fieldAt(index).size()
                            : type == FieldType::Memo ? 0
                                                      : -1);
    }
    TextChanges changes;

    const int lastRow = sheet_.lastRow();
    // With a header and 10 data rows, lastRow is 11, and each sheet row from 2 advances once,
    // skipped blank rows included.
    progress.begin(std::max(lastRow, 1), 1, QString());
    std::vector<uint64_t> appended;
    ImportResult result;
    {
        // This is called before DatasetScope, so the scope records the current row as it is after
        // this call.
        ds->postOrDrop();
        DatasetScope scope(*ds);
        // The loop stops at the first row that fails, through the break below and the result.ok()
        // test.
        for (int r = 2; r <= lastRow && result.ok(); ++r) {
            std::vector<ImportRow::Cell> cells;
            cells.reserve(mapped.size());
            for (const auto& [column, entry] : mapped) cells.push_back({column, entry, sheet_.cell(r, column)});
            const ImportRow row(r, std::move(cells));
            if (target.skipBlankRows && row.blank()) {
                progress.advance();
                continue;
            }
            Status written;
            // std::exception-derived errors from append, the writer or post all become an
            // InvalidArgument status. cancel() then drops the row being inserted.
            try {
                ds->append();
                written = target.writeRow ? target.writeRow(*ds, row) : writeMappedCells(*ds, row);
                if (written) ds->post();
            } catch (const std::exception& e) {
                written = Status::invalid(e.what());
            }
            if (!written) {
                ds->cancel();
                result = failed(written, r);
                break;
            }
            // The id of the row just posted. With the filter off, recNo points at it, and it is
            // kept so removeRows can undo it.
            appended.push_back(ds->rowAt(ds->recNo() - 1)->rowId());
            // Texts are noted only after the row posted successfully, and only for text and memo
            // fields (textBytes >= 0).
            for (size_t i = 0; i < mapped.size(); ++i)
                if (textBytes[i] >= 0) changes.note(r, row.cells()[i].text, textBytes[i]);
            progress.advance();
        }
        if (result.ok()) {
            // The main table is saved first, then each alsoSave table in order. Saving stops at
            // the first failure, and commit runs only if every save succeeded. A save failure has
            // failedRow 0.
            storage::UnitOfWork unit(*file);
            Status saved = file->save(*ds, target.table, true);
            for (const auto& [other, table] : target.alsoSave)
                if (saved) saved = file->save(*other, table, true);
            if (saved) saved = unit.commit();
            if (!saved) result = failed(saved, 0);
        }
        // The rollback runs inside the scope, so the scope's destructor then restores the filter
        // and looks for the original current row among the remaining rows.
        if (!result.ok()) removeRows(*ds, appended);
    }
    progress.end();
    if (result.ok()) {
        // Skipped blank rows were never appended, so they are not counted. summaryNotes is called
        // once, and only on success.
        result.rowsImported = int(appended.size());
        result.textChanges = std::move(changes);
        if (target.summaryNotes) result.notes = target.summaryNotes();
    }
    return result;
}

}  // namespace pelmora::spreadsheets
