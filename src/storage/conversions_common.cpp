// Helpers shared by the steps of the table check: loading whole tables, units of work,
// creating tables from the catalogue and rebuilding a stored table in the current layout.

#include <cmath>
#include <utility>

#include "storage/app_state.h"
#include "storage/table_access.h"
#include "storage/table_check.h"

namespace pelmora::storage::tablecheck {

namespace {

// Converts the Qt message with toStdString so that every failure raised here is an EngineError,
// which is the type the conversion steps catch.
EngineError failure(const QString& text) { return EngineError(text.toStdString()); }

}  // namespace

// Every helper that touches the data file goes through this function, so a closed file becomes a
// thrown EngineError instead of a null dereference.
DataFile& file() {
    DataFile* f = containerDataSet();
    if (!f) throw failure(QStringLiteral("数据文件没有打开。"));
    return *f;
}

int currentUser() { return appState().CurrentUserNum; }

bool hasField(const Dataset& ds, std::string_view name) { return ds.fieldIndex(name) >= 0; }

// An absent field yields a null Value, which isEmpty then counts as empty.
Value valueOf(Dataset& ds, std::string_view name) {
    const int i = ds.fieldIndex(name);
    return i < 0 ? Value() : ds.fieldAt(i).value();
}

// Only a null value or a byte string made of spaces and tabs is empty. For example, "  " is empty,
// while "0" or an integer 0 is not.
bool isEmpty(const Value& v) {
    if (v.isNull()) return true;
    if (!v.isBytes()) return false;
    for (char c : v.bytes())
        if (c != ' ' && c != '\t') return false;
    return true;
}

// An integer is returned as it is, and a float is rounded, so 3.6 gives 4. Text is trimmed and
// parsed, so " 12 " gives 12 and "12a" gives nothing.
std::optional<int64_t> idOf(const Value& v) {
    if (v.isInt()) return v.intValue();
    if (v.isFloat()) return int64_t(std::llround(v.floatValue()));
    if (v.isBytes()) {
        bool ok = false;
        const qlonglong id = QString::fromLatin1(v.bytes()).trimmed().toLongLong(&ok);
        if (ok) return id;
    }
    return std::nullopt;
}

namespace {
// Notices collect for the whole process until takeNotices hands them out.
std::vector<Notice>& noted() {
    static std::vector<Notice> notices;
    return notices;
}
}  // namespace

void tell(std::optional<Notice> notice) {
    if (notice) noted().push_back(std::move(*notice));
}

// The exchange leaves the list empty, so each notice is returned only once.
std::vector<Notice> takeNotices() { return std::exchange(noted(), {}); }

bool load(Dataset& ds, const std::string& fileType, const QString& filter) {
    const Status s = ReadTable(ds, fileType, filter);
    tell(ReadFailureNotice(fileType, s));
    return s.isOk();
}

void createTable(Dataset& ds, const std::string& fileType, const QString& title) {
    tell(CreateFailureNotice(CreateMissingTable(ds, fileType, title)));
}

// When the table is absent, this returns false without reading anything and without noting a
// notice.
bool loadAll(Dataset& ds, const std::string& fileType) {
    if (!file().hasTable(fileType)) return false;
    return load(ds, fileType, QString()) && ds.active();
}

void orderBy(Dataset& ds, const std::string& fields) {
    if (!ds.setIndexFieldNames(fields))
        throw failure(QStringLiteral("无法按%1排序。").arg(QString::fromStdString(fields)));
}

bool loadForUser(Dataset& ds, const std::string& fileType, int user) {
    if (!file().hasTable(fileType)) return false;
    return load(ds, fileType, UserFilter(user)) && ds.active();
}

// The failure notice is noted before the throw, so the user still sees it when the enclosing unit
// is abandoned.
void save(Dataset& ds, const std::string& fileType) {
    const Status s = WriteTable(ds, fileType);
    tell(WriteFailureNotice(s));
    if (!s)
        throw failure(QStringLiteral("数据表%1没有保存。").arg(QString::fromStdString(fileType)));
}

// commit is reached only when body returns normally; an exception from body passes straight
// through, and a failed commit throws kWriteFailed.
void inUnit(const std::function<void()>& body) {
    UnitOfWork unit(file());
    body();
    if (!unit.commit()) throw failure(kWriteFailed);
}

// Returns true only when it created the table. If the table is still missing after creation, this
// throws; the creation failure itself has already been noted.
bool ensureTable(TDM_Main& dm, const TableDef& def) {
    DataFile& f = file();
    if (f.hasTable(def.fileType)) return false;
    Dataset& ds = dm.recreateEmpty(def.fileType);
    createTable(ds, def.fileType, QString::fromStdString(def.title));
    if (!f.hasTable(def.fileType)) throw failure(QStringLiteral("无法创建该表。"));
    return true;
}

QString fileVersionOf(const std::string& fileType) {
    for (const ContainerRow& row : file().containerRows())
        if (row.fileType == fileType) return row.fileVersion;
    return QString();
}

void setFileVersion(const std::string& fileType, const QString& version) {
    if (!file().setFileVersion(fileType, version))
        throw failure(QStringLiteral("无法写入表%1的版本。").arg(QString::fromStdString(fileType)));
}

// Numbers come from the caller's counter, not from the stored ids, so the rows get 1, 2, 3 and so
// on. If a leading opening row takes 1, the first stored row gets 2.
void appendNumbered(Dataset& target, int& next) {
    target.append();
    const int ai = target.schema()->autoIncField();
    if (ai >= 0) target.fieldAt(ai).setAsInteger(next++);
}

// With includeFirst false, field 0 is skipped so the fresh number stays. With it true, a non-null
// stored first field overwrites that number. Null values are skipped, so the target keeps its
// defaults.
void copyRow(Dataset& source, Dataset& target, bool includeFirst) {
    for (int i = includeFirst ? 0 : 1; i < source.dataFieldCount(); ++i) {
        const std::string& name = source.schema()->at(i).name;
        const int t = target.fieldIndex(name);
        if (t < 0)
            throw failure(QStringLiteral("保存的字段%1在当前版本中已不存在。")
                              .arg(QString::fromStdString(name)));
        const Value v = source.fieldAt(i).value();
        if (!v.isNull()) target.fieldAt(t).setValue(v);
    }
}

// For each stored row, the order is: number, copy, beforePost while the row is still being edited,
// post, then afterPost, which sees the posted RecordID. position counts stored rows from 1 and
// ignores leading rows.
Dataset& rebuild(TDM_Main& dm, const std::string& fileType, Dataset& stored,
                 const RebuildRules& rules) {
    Dataset& out = dm.recreateEmpty(fileType);
    try {
        int next = 1;
        if (rules.leading) rules.leading(out, next);
        int position = 0;
        for (stored.first(); !stored.eof(); stored.next()) {
            ++position;
            appendNumbered(out, next);
            copyRow(stored, out, rules.includeFirst);
            if (rules.beforePost) rules.beforePost(stored, out, position);
            out.post();
            if (rules.afterPost) rules.afterPost(stored, out, position);
        }
    } catch (...) {
        // A half-built table must never reach the data file.
        out.cancel();
        out.close();
        throw;
    }
    return out;
}

// A stored table that already has the marker field counts as upgraded. The sort order is applied
// first, so the new numbers follow that order.
void rebuildWhenLacking(TDM_Main& dm, const std::string& fileType, std::string_view marker,
                        bool includeFirst, const std::string& order) {
    Dataset stored;
    if (!loadAll(stored, fileType) || hasField(stored, marker)) return;
    if (!order.empty()) orderBy(stored, order);
    RebuildRules rules;
    rules.includeFirst = includeFirst;
    save(rebuild(dm, fileType, stored, rules), fileType);
}

}  // namespace pelmora::storage::tablecheck
