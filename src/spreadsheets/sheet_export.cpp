/*
 * Writes a dataset into an .xlsx workbook and reports the outcome. WriteDatasetSheet resolves each
 * layout column to a computed value or a field position. It writes an optional merged title row
 * and a header row, then walks every record through cellOf() and writeCell(), advancing the
 * progress sink once per record. It saves the workbook on a worker thread while the sink idles.
 * CursorKeeper returns the dataset to its row, ProgressScope pairs begin() with end(), and
 * reasonOf() turns a failed Status into a readable reason.
 */
#include "spreadsheets/sheet_export.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <exception>
#include <future>
#include <optional>

#include "platform/file_dialogs.h"
#include "platform/seams.h"
#include "platform/sheets/sheet_writer.h"
#include "ui/progress_widgets.h"

namespace pelmora::spreadsheets {

using engine::Dataset;
using engine::FieldType;

namespace {

const QString kXlsx = QStringLiteral("xlsx");

// A column's source once resolved: a computed value or a field position.
struct ResolvedColumn {
    const ExportColumn* column;
    int field = -1;
};

bool isIntegerField(FieldType t) {
    return t == FieldType::Integer || t == FieldType::SmallInt || t == FieldType::AutoInc;
}

// A text field read as an amount: trimmed, thousands separators removed.
std::optional<double> amountOf(const QString& text) {
    // Every comma is removed before parsing: " 1,234.50 " gives 1234.5 and "1,2" gives 12, while
    // blank or non-numeric text gives no value, so the cell is left empty.
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

ExportCell cellOf(Dataset& ds, const ResolvedColumn& rc) {
    const ExportColumn& col = *rc.column;
    if (col.value) return col.value(ds);
    engine::Field f = ds.fieldAt(rc.field);
    if (f.isNull()) return ExportCell::empty();
    const FieldType t = f.type();
    switch (col.type) {
        case CellType::Text:
            return ExportCell::fromText(f.asString());
        case CellType::Money:
        case CellType::Number:
            // Money and Number columns take numeric fields as they are and parse text fields as
            // amounts; any other field type, or text that does not parse, gives an empty cell.
            if (isIntegerField(t) || t == FieldType::Currency || t == FieldType::Float)
                return ExportCell::fromNumber(f.asFloat());
            if (const auto v = amountOf(f.asString())) return ExportCell::fromNumber(*v);
            return ExportCell::empty();
        case CellType::Auto:
            break;
    }
    if (isIntegerField(t)) return ExportCell::fromNumber(double(f.asInt64()));
    if (t == FieldType::Currency || t == FieldType::Float) return ExportCell::fromNumber(f.asFloat());
    if (t == FieldType::Date) return ExportCell::fromDate(f.asDate());
    if (t == FieldType::DateTime) {
        const QDateTime dt = f.asQDateTime();
        // A date-time exactly at midnight is written as a plain date, so date-only values stored
        // as date-times show no time.
        return dt.time() == QTime(0, 0) ? ExportCell::fromDate(dt.date()) : ExportCell::fromDateTime(dt);
    }
    return ExportCell::fromText(f.asString());
}

QString numberFormatOf(const ExportColumn& col) {
    if (!col.numberFormat.isEmpty()) return col.numberFormat;
    return col.type == CellType::Money ? kMoneyFormat : QString();
}

void writeCell(sheets::SheetWriter& sheet, int row, int column, const ExportCell& cell,
               const QString& numberFormat) {
    switch (cell.kind) {
        case ExportCell::Kind::Empty:
            break;
        case ExportCell::Kind::Text:
            sheet.writeText(row, column, cell.text);
            break;
        case ExportCell::Kind::Number:
            sheet.writeNumber(row, column, cell.number, numberFormat);
            break;
        case ExportCell::Kind::Date:
            sheet.writeDate(row, column, cell.moment.date(), numberFormat);
            break;
        case ExportCell::Kind::DateTime:
            sheet.writeDateTime(row, column, cell.moment, numberFormat);
            break;
    }
}

// Puts the dataset back on the row it was on and enables its controls again, also when the
// export stops early.
class CursorKeeper {
public:
    explicit CursorKeeper(Dataset& ds) : dataset_(ds) {
        // The row is remembered both by its RecordID value, taken only when that field exists and
        // recNo() is above 0, and by its record number.
        keyField_ = ds.fieldIndex("RecordID");
        if (keyField_ >= 0 && ds.recNo() > 0) key_ = ds.fieldAt(keyField_).value();
        recNo_ = ds.recNo();
        // disableControls() is paired with enableControls() in the destructor, which runs on every
        // exit from the export loop.
        ds.disableControls();
    }
    ~CursorKeeper() {
        try {
            // Locating by the key is tried first; the old record number is restored only when
            // there is no key or the row cannot be found, and only if it still lies within 1 to
            // recordCount().
            if (!(keyField_ >= 0 && !key_.isNull() &&
                  dataset_.locate(dataset_.fieldAt(keyField_).name(), key_)) &&
                recNo_ > 0 && recNo_ <= dataset_.recordCount())
                dataset_.setRecNo(recNo_);
        } catch (const std::exception&) {
            // The row is gone; the cursor stays where the loop left it.
        }
        dataset_.enableControls();
    }
    CursorKeeper(const CursorKeeper&) = delete;
    CursorKeeper& operator=(const CursorKeeper&) = delete;

private:
    Dataset& dataset_;
    int keyField_ = -1;
    engine::Value key_;
    int recNo_ = 0;
};

// Calls end() on the progress whatever happens after begin().
class ProgressScope {
public:
    ProgressScope(ui::ProgressSink& sink, int maximum, const QString& tip) : sink_(sink) {
        sink_.begin(maximum, 0, tip);
    }
    // end() runs on every return of WriteDatasetSheet once the scope exists, including the
    // exception path.
    ~ProgressScope() { sink_.end(); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    ui::ProgressSink& sink_;
};

QString reasonOf(const QString& path, const Status& status) {
    const QFileInfo target(path);
    switch (status.code()) {
        case Status::Code::NotFound:
            return QStringLiteral("文件夹“%1”不存在。").arg(QDir::toNativeSeparators(target.absolutePath()));
        case Status::Code::InvalidArgument:
            // An empty name or a folder given as the file is reported as no name given; any other
            // invalid argument passes the status's own message through.
            if (path.trimmed().isEmpty() || target.isDir()) return QStringLiteral("没有给出文件名。");
            return QString::fromStdString(status.message());
        default:
            break;
    }
    // Other codes get a reason read from the file system, checked in order: an unwritable folder,
    // then a read-only existing file, then the disk or file in general.
    if (!QFileInfo(target.absolutePath()).isWritable())
        return QStringLiteral("没有在文件夹“%1”中写入文件的权限。").arg(QDir::toNativeSeparators(target.absolutePath()));
    if (target.exists() && !target.isWritable())
        return QStringLiteral("文件是只读的，不能替换。");
    return QStringLiteral("磁盘已满或文件无法写入。");
}

}  // namespace

QString ExcelFileName(const QString& chosen) {
    // Examples: "a.xls" becomes "a.xlsx", "a." and "a" become "a.xlsx", "a.XLSX" is kept, and
    // "a.csv" becomes "a.csv.xlsx"; a blank name stays empty, which RunDirectExport treats as no
    // file chosen.
    QString name = chosen.trimmed();
    if (name.isEmpty()) return QString();
    const QFileInfo info(name);
    const QString suffix = info.suffix();
    if (suffix.compare(kXlsx, Qt::CaseInsensitive) == 0) return name;
    if (suffix.compare(QStringLiteral("xls"), Qt::CaseInsensitive) == 0) {
        name.chop(suffix.size());
        return name + kXlsx;
    }
    if (name.endsWith(QLatin1Char('.'))) return name + kXlsx;
    return name + QLatin1Char('.') + kXlsx;
}

QString AskExportFileName(const ExportFileDialog& dialog) {
    const QString proposed = ExcelFileName(dialog.proposedName);
    // The chosen name is normalised again, since the user may type any suffix or none.
    return ExcelFileName(platform::ChooseFileToSave(dialog.caption, proposed, dialog.filter));
}

Status WriteDatasetSheet(Dataset& ds, const SheetLayout& layout, const QString& path,
                         ui::ProgressSink& progress) {
    std::vector<ResolvedColumn> columns;
    for (const ExportColumn& col : layout.columns) {
        ResolvedColumn rc{&col};
        if (!col.value) {
            rc.field = ds.fieldIndex(col.field);
            // A column naming an unknown field stops the export before progress begins or any file
            // is written.
            if (rc.field < 0)
                return Status::invalid(QStringLiteral("导出列“%1”的字段%2不存在。")
                                           .arg(col.head, QString::fromStdString(col.field))
                                           .toStdString());
        }
        columns.push_back(rc);
    }
    std::vector<QString> formats;
    for (const ExportColumn& col : layout.columns) formats.push_back(numberFormatOf(col));

    const int ncols = int(columns.size());
    // An inactive dataset gives a maximum of 0, and the sheet then holds only the title and header
    // rows.
    ProgressScope scope(progress, ds.active() ? ds.recordCount() : 0, kCreatingFileTip);
    sheets::SheetWriter sheet;
    sheet.setDocumentTitle(layout.caption);
    sheet.setFont(layout.fontName, layout.fontSize);
    for (int c = 0; c < ncols; ++c)
        if (layout.columns[size_t(c)].width > 0) sheet.setColumnWidth(c + 1, layout.columns[size_t(c)].width);
    int row = 1;
    // With 3 columns and titleColumns 5, the title spans A1 to E1, the header goes in row 2 and
    // records start in row 3; without a title the header is row 1.
    if (!layout.title.isEmpty() && ncols > 0)
        sheet.mergeRange(1, 1, 1, std::max(ncols, layout.titleColumns), layout.title);
    if (!layout.title.isEmpty()) ++row;
    for (int c = 0; c < ncols; ++c) {
        sheet.writeText(row, c + 1, layout.columns[size_t(c)].head);
        if (layout.columns[size_t(c)].centreHead) sheet.setAlignment(row, c + 1, sheets::HAlign::Center);
    }
    ++row;
    progress.setTip(kExportingTip);

    if (ds.active()) {
        try {
            // The keeper is destroyed during unwinding, before the catch body runs, so the cursor
            // is restored and controls are re-enabled even when a row fails.
            CursorKeeper keeper(ds);
            for (ds.first(); !ds.eof(); ds.next(), ++row) {
                for (int c = 0; c < ncols; ++c)
                    writeCell(sheet, row, c + 1, cellOf(ds, columns[size_t(c)]), formats[size_t(c)]);
                progress.advance();
            }
        } catch (const std::exception& e) {
            return Status::invalid(QStringLiteral("导出中断：%1").arg(QString::fromUtf8(e.what())).toStdString());
        }
    }
    // The workbook is complete in memory; writing and compressing it takes about as long as
    // collecting it, so it runs beside the user-interface thread, which keeps painting.
    std::future<Status> saved = std::async(std::launch::async, [&sheet, &path] { return sheet.saveAs(path); });
    while (saved.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) progress.idle();
    // get() also waits for the worker, so the sheet and path the lambda captured by reference stay
    // valid until saving ends.
    return saved.get();
}

QString ExportFailureText(const QString& path, const Status& status) {
    return QStringLiteral("数据没有导出，文件“%1”无法写入：%2")
        .arg(QDir::toNativeSeparators(path), reasonOf(path, status));
}

bool ExportAndReport(Dataset& ds, const SheetLayout& layout, const QString& path,
                     ui::ProgressSink& progress) {
    const Status written = WriteDatasetSheet(ds, layout, path, progress);
    if (!written) {
        platform::prompter().warning(ExportFailureText(path, written));
        return false;
    }
    platform::prompter().information(kExportedTo + path);
    return true;
}

bool RunDirectExport(Dataset& ds, const SheetLayout& layout, const ExportFileDialog& dialog,
                     ui::ProgressSink& progress) {
    // An inactive or empty dataset returns false without asking for a file or showing any message.
    if (!ds.active() || ds.isEmpty()) return false;
    const QString path = AskExportFileName(dialog);
    if (path.isEmpty()) return false;
    return ExportAndReport(ds, layout, path, progress);
}

bool ShowDirectExport(Dataset& ds, const SheetLayout& layout, const ExportFileDialog& dialog) {
    ui::ProgressWindowSink progress(kExportProgressTitle);
    return RunDirectExport(ds, layout, dialog, progress);
}

}  // namespace pelmora::spreadsheets
