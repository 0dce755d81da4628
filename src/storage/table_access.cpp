/*
 * Holds the single open data file in a function-local static and routes every table read and write
 * through it. With no file open, reads come back Ok and writes come back NotFound. Failures return
 * as Status, and the notice functions turn them into texts for the user. They remember what was
 * already told: damage once per table, and write failures through the file's own flag. Replacing
 * or releasing the file resets the damage record. The file also holds the discard helpers that
 * reload a dataset after a failed save, plus the compression and version helpers.
 */
#include "storage/table_access.h"

#include <QDir>
#include <set>

#include "base/gbk.h"
#include "engine/zstream.h"
#include "storage/catalogue.h"

namespace pelmora::storage {

namespace {

std::unique_ptr<DataFile>& openFile() {
    static std::unique_ptr<DataFile> file;
    return file;
}

// Tables of the open data file whose damage was told: once per table is enough.
std::set<std::string>& reportedTables() {
    static std::set<std::string> tables;
    return tables;
}

const QString kOpenFailed = QStringLiteral("文件打开出错!");

// The lines that follow a failed write's first line: the file that could not be written and why.
QString unwrittenFileText(const QString& dataFile, const Status& why) {
    return QStringLiteral("\n不能写入的文件：") + QDir::toNativeSeparators(dataFile) +
           QStringLiteral("\n原因：") + ReasonText(why);
}

}  // namespace

DataFile* containerDataSet() { return openFile().get(); }

QString ReasonText(const Status& s) {
    QString why = QString::fromStdString(s.message());
    // An empty message stays empty; any other gains a final "。" unless it already ends with one.
    if (!why.isEmpty() && !why.endsWith(QStringLiteral("。"))) why += QStringLiteral("。");
    return why;
}

QString DamagedTableMessage(const QString& title, const QString& dataFile, const Status& why) {
    QString text = kOpenFailed + QLatin1Char('\n');
    if (!title.isEmpty()) text += title + QLatin1Char('\n');
    return text + QStringLiteral("数据文件已损坏，这张表无法读取：\n") +
           QDir::toNativeSeparators(dataFile) + QStringLiteral("\n原因：") + ReasonText(why);
}

void setContainerDataSet(std::unique_ptr<DataFile> file) {
    openFile() = std::move(file);
    // Clearing the reported tables lets damage in a newly installed file be told again.
    reportedTables().clear();
}

void releaseContainerDataSet() {
    openFile().reset();
    reportedTables().clear();
}

bool CreateContainerFile(const QString& fileName) { return bool(DataFile::create(fileName)); }

namespace {
Status readRows(Dataset& ds, const std::string& fileType, const QString& filter, bool matchingOnly) {
    DataFile* file = containerDataSet();
    if (!file || !file->hasTable(fileType)) return Status::ok();
    // The filter goes in with the rows, so an invalid text fails the read as a whole.
    const std::string text = filter.trimmed().isEmpty() ? std::string() : gbk::fromUnicode(filter);
    Status s = file->load(ds, fileType, isStoredCompressed(fileType), text, matchingOnly);
    // Closing the dataset on failure keeps a partly loaded or damaged table from being shown.
    if (!s && ds.active()) ds.close();
    return s;
}

const Status kNoDataFile = Status::notFound("no data file is open");
}  // namespace

Status ReadTable(Dataset& ds, const std::string& fileType, const QString& filter) {
    return readRows(ds, fileType, filter, false);
}

Status ReadMatchingRows(Dataset& ds, const std::string& fileType, const QString& filter) {
    return readRows(ds, fileType, filter, true);
}

QString QuotedFilterText(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    // O'Brien becomes 'O''Brien'.
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString UserFilter(int userNum) { return QStringLiteral("UserNum=") + QString::number(userNum); }

Status WriteInOneUnit(const std::function<Status()>& work) {
    DataFile* file = containerDataSet();
    if (!file) return kNoDataFile;
    UnitOfWork unit(*file);
    // When work fails, the unit goes out of scope without a commit and work's own failure is
    // returned.
    if (Status s = work(); !s) return s;
    return unit.commit();
}

QString WriteFailedMessage(const QString& dataFile, const Status& why) {
    return CommitFailedMessage(kWriteFailed, dataFile, why);
}

QString CommitFailedMessage(const QString& what, const QString& dataFile, const Status& why) {
    return what + unwrittenFileText(dataFile, why);
}

std::optional<Notice> ReadFailureNotice(const std::string& fileType, const Status& s) {
    if (s) return std::nullopt;
    // Any failure other than Corrupt gives the generic warning on every call.
    if (s.code() != Status::Code::Corrupt) return Notice{platform::MessageKind::Warning, kOpenFailed};
    const DataFile* file = containerDataSet();
    // insert returns false for a table already in the set, so damage to one table gives one notice
    // until the data file changes.
    if (!file || !reportedTables().insert(fileType).second) return std::nullopt;
    return Notice{platform::MessageKind::Warning,
                  DamagedTableMessage(file->titleOf(fileType), file->path(), s)};
}

std::optional<Notice> WriteFailureNotice(const Status& s) {
    DataFile* file = containerDataSet();
    // Inside a unit of work that failed already, the failure was told when it happened.
    if (s || s.code() != Status::Code::IoError || !file || file->unitFailureShown()) return std::nullopt;
    file->noteUnitFailureShown();
    return Notice{platform::MessageKind::Error, WriteFailedMessage(file->path(), s)};
}

std::optional<Notice> CreateFailureNotice(const Status& s) {
    const DataFile* file = containerDataSet();
    if (s || !file) return std::nullopt;
    return Notice{platform::MessageKind::Error, WriteFailedMessage(file->path(), s)};
}

Status WriteTable(Dataset& ds, const std::string& fileType) {
    DataFile* file = containerDataSet();
    if (!file) return kNoDataFile;
    return file->save(ds, fileType, isStoredCompressed(fileType));
}

Status WriteTableWithFloats(Dataset& ds, const std::string& fileType, int field,
                            std::vector<std::pair<int, double>> values) {
    DataFile* file = containerDataSet();
    if (!file) {
        // Without a file, the new values still go into the dataset as unsaved changes, just as a
        // failed save leaves them.
        ds.setFloatsAt(field, values);
        return kNoDataFile;
    }
    return file->saveWithFloats(ds, fileType, isStoredCompressed(fileType), field, std::move(values));
}

void DiscardUnsaved(Dataset& ds, const std::string& fileType) {
    if (!ds.active()) return;
    // A pending edit or insert is cancelled first, so that only posted changes count below.
    if (ds.state() == Dataset::State::Edit || ds.state() == Dataset::State::Insert) ds.cancel();
    if (!ds.hasChanges()) return;
    // The current row's RecordID, the filter text, whether filtering is on, and the order are all
    // taken before the change log is merged and the table reloaded, so they can be set back
    // afterwards.
    const int idField = ds.fieldIndex("RecordID");
    const engine::Value current =
        idField >= 0 && !ds.isEmpty() ? ds.fieldAt(idField).value() : engine::Value();
    const std::string filter = ds.filter();
    const bool filtered = ds.filtered();
    const std::string order = ds.indexFieldNames();
    const std::string index = ds.indexName();
    ds.mergeChangeLog();
    DataFile* file = containerDataSet();
    if (!file || !file->load(ds, fileType, isStoredCompressed(fileType), filter)) return;
    if (filtered != ds.filtered()) (void)ds.setFiltered(filtered);
    // A named index is restored in preference to a field order.
    if (!index.empty())
        (void)ds.setIndexName(index);
    else if (!order.empty())
        (void)ds.setIndexFieldNames(order);
    if (!current.isNull()) ds.locate("RecordID", current);
}

void DiscardUnsavedKeepingRow(Dataset& ds, const std::string& fileType) {
    if (!ds.active() || ds.isEmpty()) return;
    std::vector<engine::Value> typed;
    // Every data field of the current row is copied before the discard, since the reload replaces
    // that row.
    for (int f = 0; f < ds.dataFieldCount(); ++f) typed.push_back(ds.fieldAt(f).value());
    DiscardUnsaved(ds, fileType);
    const int idField = ds.fieldIndex("RecordID");
    // A row still stored under its RecordID is edited in place; otherwise it comes back as a new
    // row.
    if (idField >= 0 && !typed[size_t(idField)].isNull() &&
        ds.locate("RecordID", typed[size_t(idField)]))
        ds.edit();
    else
        ds.append();
    for (int f = 0; f < ds.dataFieldCount(); ++f)
        if (!(ds.fieldAt(f).value() == typed[size_t(f)])) ds.fieldAt(f).setValue(typed[size_t(f)]);
}

Status CreateMissingTable(Dataset& ds, const std::string& fileType, const QString& title) {
    DataFile* file = containerDataSet();
    if (!file || file->hasTable(fileType)) return Status::ok();
    return file->createTable(ds, fileType, title, GetAppVersion());
}

Status DeleteCurrentAndWrite(Dataset& ds, const std::string& fileType) {
    // An empty view returns NotFound before anything is deleted.
    if (ds.recordCount() < 1) return Status::notFound("no current row");
    const int idField = ds.fieldIndex("RecordID");
    const engine::Value doomed = idField >= 0 ? ds.fieldAt(idField).value() : engine::Value();
    ds.del();
    Status s = WriteTable(ds, fileType);
    if (s) return s;
    // After a failed write, the table is reloaded from the file and the deleted row is made
    // current again by its RecordID; the write's failure is still what is returned.
    DiscardUnsaved(ds, fileType);
    if (!doomed.isNull()) ds.locate("RecordID", doomed);
    return s;
}

QByteArray ZCompressStream(const QByteArray& source, int levelCode) {
    std::string out = engine::zCompress(std::string_view(source.constData(), size_t(source.size())),
                                        levelCode);
    return QByteArray(out.data(), qsizetype(out.size()));
}

bool ZDecompressStream(const QByteArray& source, QByteArray& dst) {
    // dst's old bytes go into the buffer handed to zDecompress. dst is then replaced by that
    // buffer's contents, whether or not the stream was complete.
    std::string out(dst.constData(), size_t(dst.size()));
    Status s = engine::zDecompress(std::string_view(source.constData(), size_t(source.size())), out);
    dst = QByteArray(out.data(), qsizetype(out.size()));
    return bool(s);
}

QString GetExeVersionText() { return QStringLiteral(PELMORA_FILE_VERSION); }

QString AppVersionOf(const QString& fileVersion) {
    int last = fileVersion.lastIndexOf('.');
    if (last < 0) return QString();
    QString v = fileVersion.left(last);
    int dot = v.lastIndexOf('.');
    if (dot >= 0) v.remove(dot, 1);
    return v;
}

QString GetAppVersion() { return AppVersionOf(GetExeVersionText()); }

}  // namespace pelmora::storage
