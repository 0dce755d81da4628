#include "engine/dataset.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "base/gbk.h"
#include "engine/packet.h"

namespace pelmora::engine {

namespace {

std::string trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return std::string(s);
}

bool parseNumber(std::string_view text, double& out) {
    std::string t = trimBlanks(text);
    if (t.empty()) return false;
    char* end = nullptr;
    out = std::strtod(t.c_str(), &end);
    return end == t.c_str() + t.size() && std::isfinite(out);
}

QString floatText(double v) {
    // The shortest text that reads back within 15 significant digits.
    QString s = QString::number(v, 'g', 15);
    return s;
}

// GBK texts with the ASCII letters of both compared as upper case. The second byte of a
// two-byte character (which may look like a letter) is compared as it is.
int compareIgnoringCase(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    bool trailByte = false;
    for (size_t i = 0; i < n; ++i) {
        auto x = static_cast<unsigned char>(a[i]);
        auto y = static_cast<unsigned char>(b[i]);
        if (!trailByte) {
            if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 'a' + 'A');
            if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 'a' + 'A');
        }
        if (x != y) return x < y ? -1 : 1;
        trailByte = !trailByte && x >= 0x81;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int compareCells(const Row& a, const Row& b, int f, FieldType t, bool caseIns = false) {
    bool na = a.isNull(f), nb = b.isNull(f);
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    if (isBytesType(t)) {
        if (caseIns) return compareIgnoringCase(a.bytesAt(f), b.bytesAt(f));
        int c = a.bytesAt(f).compare(b.bytesAt(f));
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (isFloatType(t)) {
        double x = a.floatAt(f), y = b.floatAt(f);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    int64_t x = a.intAt(f), y = b.intAt(f);
    return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace

// ---------------------------------------------------------------- Field

const std::string& Field::name() const { return ds_->defOf(index_).name; }
FieldType Field::type() const { return ds_->defOf(index_).type; }
int Field::size() const { return ds_->defOf(index_).size; }
bool Field::isCalculated() const { return index_ >= ds_->dataFieldCount(); }
bool Field::isNull() const { return ds_->readCell(index_).isNull(); }
Value Field::value() const { return ds_->readCell(index_); }

QString Field::asString() const {
    Value v = ds_->readCell(index_);
    if (v.isNull()) return QString();
    const FieldType t = type();
    switch (t) {
        case FieldType::String:
        case FieldType::Memo:
        case FieldType::Blob: return gbk::toUnicode(v.bytes());
        case FieldType::Boolean:
            return (v.isBool() ? v.boolValue() : v.intValue() != 0) ? QStringLiteral("True")
                                                                    : QStringLiteral("False");
        case FieldType::Date:
            return QString::fromLatin1(formatDateText(v.floatValue(), false).c_str());
        case FieldType::DateTime: {
            double d = v.floatValue();
            return QString::fromLatin1(formatDateText(d, d != std::floor(d)).c_str());
        }
        case FieldType::Time:
            return QString::fromLatin1(formatTimeText(v.floatValue()).c_str());
        case FieldType::Currency:
        case FieldType::Float: return floatText(v.floatValue());
        default: return QString::number(v.intValue());
    }
}

std::string Field::asBytes() const {
    if (isBytesType(type())) {
        Value v = ds_->readCell(index_);
        return v.isNull() ? std::string() : v.bytes();
    }
    return gbk::fromUnicode(asString());
}

int64_t Field::asInt64() const {
    Value v = ds_->readCell(index_);
    if (v.isNull()) return 0;
    if (v.isInt()) return v.intValue();
    if (v.isFloat()) return int64_t(std::llround(v.floatValue()));
    if (v.isBool()) return v.boolValue();
    double d;
    if (!parseNumber(v.bytes(), d) || d != std::floor(d))
        throw EngineError("'" + v.bytes() + "' is not a valid integer value");
    return int64_t(d);
}

int Field::asInteger() const { return int(asInt64()); }

double Field::asFloat() const {
    Value v = ds_->readCell(index_);
    if (v.isNull()) return 0;
    if (v.isFloat()) return v.floatValue();
    if (v.isInt()) return double(v.intValue());
    if (v.isBool()) return v.boolValue();
    double d;
    if (!parseNumber(v.bytes(), d)) throw EngineError("'" + v.bytes() + "' is not a valid floating point value");
    return d;
}

double Field::asDateTime() const {
    Value v = ds_->readCell(index_);
    if (v.isNull()) return 0;
    if (v.isBytes()) {
        double d;
        if (!parseDateText(v.bytes(), d)) throw EngineError("'" + v.bytes() + "' is not a valid date");
        return d;
    }
    return asFloat();
}

QDate Field::asDate() const {
    if (isNull()) return QDate();
    int y, m, d;
    decodeDate(asDateTime(), y, m, d);
    return QDate(y, m, d);
}

QDateTime Field::asQDateTime() const {
    if (isNull()) return QDateTime();
    double v = asDateTime();
    double frac = v - std::floor(v);
    qint64 ms = qint64(std::llround(frac * 86400000.0));
    return QDateTime(asDate(), QTime(0, 0).addMSecs(int(std::min<qint64>(ms, 86399999))));
}

bool Field::asBoolean() const {
    Value v = ds_->readCell(index_);
    if (v.isNull()) return false;
    if (v.isBytes()) return equalsIgnoreCase(trimBlanks(v.bytes()), "true");
    return asInt64() != 0;
}

Value Field::oldValue() const {
    if (ds_->state_ == Dataset::State::Insert || index_ >= ds_->dataFieldCount()) return Value();
    const Row* r = ds_->state_ == Dataset::State::Edit ? ds_->editOld_.get() : ds_->currentRow();
    return r ? r->valueAt(index_, type()) : Value();
}

void Field::setAsString(const QString& text) {
    const FieldType t = type();
    if (isBytesType(t)) {
        setAsBytes(gbk::fromUnicode(text));
        return;
    }
    setValue(Value(gbk::fromUnicode(text)));
}

void Field::setAsBytes(std::string bytes) {
    const FieldDef& d = ds_->defOf(index_);
    if (!isBytesType(d.type)) {
        setValue(Value(std::move(bytes)));
        return;
    }
    if (d.type == FieldType::String && d.size > 0 && bytes.size() > size_t(d.size))
        bytes = std::string(gbk::cutBytes(bytes, size_t(d.size)));
    ds_->writeCell(index_, bytes.empty() ? Value() : Value(std::move(bytes)));
}

void Field::setAsInteger(int64_t v) { setValue(Value(v)); }
void Field::setAsFloat(double v) { setValue(Value(v)); }
void Field::setAsDateTime(double dayNumber) { setValue(Value(dayNumber)); }
void Field::setAsDate(const QDate& date) {
    if (!date.isValid()) return clear();
    setValue(Value(encodeDate(date.year(), date.month(), date.day())));
}
void Field::setAsQDateTime(const QDateTime& dt) {
    if (!dt.isValid()) return clear();
    QTime t = dt.time();
    setValue(Value(encodeDate(dt.date().year(), dt.date().month(), dt.date().day()) +
                   encodeTime(t.hour(), t.minute(), t.second(), t.msec())));
}
void Field::setAsBoolean(bool v) { setValue(Value(v)); }

void Field::setValue(const Value& v) {
    const FieldDef& d = ds_->defOf(index_);
    if (v.isBytes() && isBytesType(d.type)) return setAsBytes(v.bytes());
    ds_->writeCell(index_, Dataset::coerce(v, d.type, d.size));
}

Status Field::loadFromStream(QIODevice& in) {
    QByteArray data = in.readAll();
    if (!in.atEnd()) return Status::ioError("cannot read the stream");
    setAsBytes(std::string(data.constData(), size_t(data.size())));
    return Status::ok();
}

Status Field::saveToStream(QIODevice& out) const {
    std::string b = asBytes();
    if (out.write(b.data(), qint64(b.size())) != qint64(b.size()))
        return Status::ioError("cannot write the stream");
    return Status::ok();
}

Status Field::loadFromFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return Status::ioError("cannot read " + path.toStdString());
    return loadFromStream(f);
}

Status Field::saveToFile(const QString& path) const {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Status::ioError("cannot write " + path.toStdString());
    Status s = saveToStream(f);
    if (s && !f.flush()) return Status::ioError("cannot write " + path.toStdString());
    return s;
}

// ---------------------------------------------------------------- Dataset: definitions

Dataset::Dataset() = default;

Dataset::~Dataset() {
    auto observers = observers_;
    for (DatasetObserver* o : observers) o->datasetEvent(*this, {DatasetEvent::Kind::Destroyed});
}

void Dataset::addCalculatedField(const std::string& name, FieldType type, int size) {
    Extra e;
    e.def = FieldDef{name, type, size, false};
    extras_.push_back(std::move(e));
}

void Dataset::addLookupField(const std::string& name, FieldType type, int size,
                             const std::string& keyField, Dataset* source,
                             const std::string& sourceKeyField, const std::string& resultField) {
    Extra e;
    e.def = FieldDef{name, type, size, false};
    e.lookup = true;
    e.keyField = keyField;
    e.source = source;
    e.sourceKeyField = sourceKeyField;
    e.resultField = resultField;
    extras_.push_back(std::move(e));
}

void Dataset::setOnCalcFields(std::function<void(Dataset&)> handler) { onCalc_ = std::move(handler); }

void Dataset::setOnFilterRecord(std::function<bool(Dataset&)> handler) {
    onFilterRecord_ = std::move(handler);
    if (active() && filtered_) {
        rebuildView();
        notify(DatasetEvent::Kind::Reset);
    }
}

const FieldDef& Dataset::defOf(int f) const {
    if (!schema_ && f < int(fieldDefs_.size())) return fieldDefs_[size_t(f)];
    int n = dataFieldCount();
    if (f < 0 || f >= n + int(extras_.size())) throw EngineError("field index out of range");
    return f < n ? schema_->at(f) : extras_[size_t(f - n)].def;
}

int Dataset::fieldIndex(std::string_view name) const {
    if (schema_) {
        int i = schema_->indexOf(name);
        if (i >= 0) return i;
    }
    for (size_t i = 0; i < extras_.size(); ++i)
        if (equalsIgnoreCase(extras_[i].def.name, name)) return dataFieldCount() + int(i);
    return -1;
}

Field Dataset::fieldAt(int i) {
    requireSchema();
    if (i < 0 || i >= fieldCount()) throw EngineError("field index out of range");
    return Field(this, i);
}

std::optional<Field> Dataset::findField(std::string_view name) {
    int i = schema_ ? fieldIndex(name) : -1;
    if (i < 0) return std::nullopt;
    return Field(this, i);
}

Field Dataset::field(std::string_view name) {
    requireSchema();
    int i = fieldIndex(name);
    if (i < 0) throw EngineError("Field '" + std::string(name) + "' not found");
    return Field(this, i);
}

void Dataset::requireActive() const {
    if (state_ == State::Inactive) throw EngineError("Cannot perform this operation on a closed dataset");
}

void Dataset::requireSchema() {
    if (!schema_) throw EngineError("dataset has no field definitions");
}

// ---------------------------------------------------------------- life cycle

Status Dataset::setRows(SchemaPtr schema, std::vector<IndexDef> indexes, std::vector<RowPtr> rows) {
    schema_ = std::move(schema);
    fieldDefs_ = schema_->fields();
    indexDefs_ = std::move(indexes);
    rows_ = std::move(rows);
    rowsChunks_.clear();
    liveRows_ = rows_.size();
    inserted_.clear();
    modifiedIds_.clear();
    deleted_.clear();
    postedAt_.clear();
    buf_.clear();
    editOld_ = RowPtr();
    modified_ = false;
    calcCacheRow_ = nullptr;
    state_ = State::Browse;
    // The filter and order are compiled against the new fields; ones that no longer apply
    // are dropped (the filter's error is returned once the rows are in).
    Status result = Status::ok();
    filterExpr_.reset();
    if (!trimBlanks(filterText_).empty()) {
        std::unique_ptr<Filter> f;
        result = Filter::compile(filterText_, *schema_, f);
        if (result) filterExpr_ = std::move(f);
        else {
            filterText_.clear();
            filtered_ = false;
        }
    }
    order_.clear();
    std::vector<SortKey> keys;
    if (!indexFieldNames_.empty()) {
        if (resolveOrder(indexFieldNames_, {}, {}, keys)) order_ = keys;
        else indexFieldNames_.clear();
    } else if (!indexName_.empty()) {
        const IndexDef* def = nullptr;
        for (const auto* list : {&addedIndexes_, &indexDefs_})
            for (const IndexDef& d : *list)
                if (!def && equalsIgnoreCase(d.name, indexName_)) def = &d;
        if (def && resolveOrder(def->fields, def->descFields, def->caseInsFields, keys))
            order_ = keys;
        else indexName_.clear();
    }
    rebuildView();
    setCursor(view_.empty() ? -1 : 0);
    bof_ = true;
    notify(DatasetEvent::Kind::StateChanged);
    notify(DatasetEvent::Kind::Reset);
    return result;
}

void Dataset::createDataSet() {
    if (fieldDefs_.empty()) throw EngineError("no field definitions");
    auto schema = std::make_shared<const Schema>(fieldDefs_);
    if (state_ != State::Inactive) close();
    (void)setRows(schema, indexDefs_, {});
    replace_ = true;
    localCounter_ = 0;
}

Status Dataset::open() {
    if (active()) return Status::ok();
    if (!fileName_.isEmpty()) return loadFromFile(fileName_);
    throw EngineError("Missing data provider or data packet");
}

void Dataset::close() {
    if (state_ == State::Inactive) return;
    if (!fileName_.isEmpty() && hasChanges()) saveToFile(fileName_);
    state_ = State::Inactive;
    rows_.clear();
    rowsChunks_.clear();
    view_.clear();
    liveRows_ = 0;
    buf_.clear();
    editOld_ = RowPtr();
    modified_ = false;
    inserted_.clear();
    modifiedIds_.clear();
    deleted_.clear();
    postedAt_.clear();
    cur_ = -1;
    eof_ = bof_ = true;
    calcCacheRow_ = nullptr;
    notify(DatasetEvent::Kind::StateChanged);
    notify(DatasetEvent::Kind::Reset);
}

Status Dataset::loadFromPacket(std::string_view packet) {
    TableContent t;
    Status s = decodePacket(packet, t);
    if (!s) return s;
    if (state_ != State::Inactive) close();
    s = setRows(t.schema, std::move(t.indexes), std::move(t.rows));
    replace_ = true;
    localCounter_ = t.autoIncCounter;
    return s;
}

std::string Dataset::saveToPacket() {
    postOrDrop();
    TableContent t;
    t.schema = schema_ ? schema_ : std::make_shared<const Schema>(fieldDefs_);
    t.indexes = indexDefs_;
    t.autoIncCounter = binding_ ? std::max(localCounter_, binding_->handedOut()) : localCounter_;
    t.rows.reserve(liveRows_);
    for (const RowPtr& r : rows_)
        if (r) t.rows.push_back(r);
    return encodePacket(t);
}

Status Dataset::loadFromFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return Status::ioError("cannot read " + path.toStdString());
    QByteArray data = f.readAll();
    return loadFromPacket(std::string_view(data.constData(), size_t(data.size())));
}

Status Dataset::saveToFile(const QString& path) {
    std::string bytes = saveToPacket();
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Status::ioError("cannot write " + path.toStdString());
    if (f.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) || !f.flush())
        return Status::ioError("cannot write " + path.toStdString());
    mergeChangeLog();
    return Status::ok();
}

// ---------------------------------------------------------------- binding and change log

Status Dataset::attach(std::shared_ptr<BoundTable> table, std::string filter, bool matchingOnly) {
    const TableState& st = table->state();
    std::unique_ptr<Filter> only;
    if (matchingOnly && !(!trimBlanks(filter).empty() && st.schema && Filter::compile(filter, *st.schema, only)))
        only.reset();
    std::vector<RowPtr> rows;
    if (only) {
        for (const auto& chunk : st.chunks)
            for (uint32_t i : MatchingRows(*chunk, st.schema, filter, *only)) rows.push_back(chunk->rows[i]);
    } else {
        rows = table == binding_ ? rowsOfChunks(st) : st.allRows();
    }
    binding_ = std::move(table);
    if (state_ != State::Inactive) close();
    filterText_ = std::move(filter);
    filtered_ = !trimBlanks(filterText_).empty();
    attachingChunks_ = only ? nullptr : &st.chunks;
    Status s = setRows(st.schema, st.indexes, std::move(rows));
    attachingChunks_ = nullptr;
    if (!only)
        for (const auto& chunk : st.chunks) rowsChunks_.push_back({chunk, chunk->rows.size()});
    replace_ = false;
    localCounter_ = 0;
    return s;
}

std::vector<RowPtr> Dataset::rowsOfChunks(const TableState& st) {
    // Where each chunk that the rows still hold, unchanged, begins in rows_.
    std::unordered_map<const Chunk*, size_t> heldAt;
    size_t offset = 0;
    for (const HeldChunk& held : rowsChunks_) {
        if (const auto chunk = held.chunk.lock()) heldAt.emplace(chunk.get(), offset);
        offset += held.rows;
    }
    if (state_ != State::Browse || hasChanges() || offset != rows_.size()) heldAt.clear();
    std::vector<RowPtr> rows;
    rows.reserve(st.rowCount());
    for (const auto& chunk : st.chunks) {
        const auto it = heldAt.find(chunk.get());
        if (it == heldAt.end()) {
            rows.insert(rows.end(), chunk->rows.begin(), chunk->rows.end());
            continue;
        }
        for (size_t i = 0; i < chunk->rows.size(); ++i) rows.push_back(std::move(rows_[it->second + i]));
    }
    return rows;
}

ChangeSet Dataset::changeSet(bool forceReplace) const {
    ChangeSet cs;
    cs.replace = replace_ || forceReplace;
    cs.schema = schema_ ? schema_ : std::make_shared<const Schema>(fieldDefs_);
    cs.indexes = indexDefs_;
    cs.autoIncCounter = binding_ ? std::max(localCounter_, binding_->handedOut()) : localCounter_;
    if (cs.replace) {
        cs.rows.reserve(liveRows_);
        for (const RowPtr& r : rows_)
            if (r) cs.rows.push_back(r);
        return cs;
    }
    if (inserted_.empty() && modifiedIds_.empty()) {
        cs.deleted = deleted_;
        return cs;
    }
    // The posted positions, in stored order, find every changed row unless the log was restored
    // from elsewhere; then (the counts tell) all rows are visited.
    std::vector<size_t> at = postedAt_;
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    for (size_t pos : at) {
        const RowPtr& r = pos < rows_.size() ? rows_[pos] : RowPtr();
        if (!r) continue;
        if (inserted_.count(r->rowId())) cs.inserted.push_back(r);
        else if (modifiedIds_.count(r->rowId())) cs.modified.push_back(r);
    }
    if (cs.inserted.size() != inserted_.size() || cs.modified.size() != modifiedIds_.size()) {
        cs.inserted.clear();
        cs.modified.clear();
        for (const RowPtr& r : rows_) {
            if (!r) continue;
            if (inserted_.count(r->rowId())) cs.inserted.push_back(r);
            else if (modifiedIds_.count(r->rowId())) cs.modified.push_back(r);
        }
    }
    cs.deleted = deleted_;
    return cs;
}

namespace {
void renameRows(std::vector<RowPtr>& rows, const std::unordered_map<uint64_t, RowPtr>& byOld) {
    for (RowPtr& r : rows)
        if (r) {
            auto it = byOld.find(r->rowId());
            if (it != byOld.end()) r = it->second;
        }
}
}  // namespace

ChangeLogSnapshot Dataset::changesSaved(std::shared_ptr<BoundTable> table,
                                        const std::vector<std::pair<uint64_t, RowPtr>>& renamed) {
    if (!renamed.empty()) {
        std::unordered_map<uint64_t, RowPtr> byOld;
        for (const auto& [id, row] : renamed) byOld.emplace(id, row);
        renameRows(rows_, byOld);
        rowsChunks_.clear();
        calcCacheRow_ = nullptr;
    }
    ChangeLogSnapshot log{replace_, std::move(inserted_), std::move(modifiedIds_),
                          std::move(deleted_)};
    binding_ = std::move(table);
    replace_ = false;
    inserted_.clear();
    modifiedIds_.clear();
    deleted_.clear();
    postedAt_.clear();
    return log;
}

void Dataset::restoreChangeLog(const ChangeLogSnapshot& log, std::shared_ptr<BoundTable> binding,
                               const std::vector<std::pair<uint64_t, RowPtr>>& renamed) {
    // Rows and changes made since the save follow the rows back to their ids before it.
    std::unordered_map<uint64_t, uint64_t> oldIdOf;
    if (!renamed.empty()) {
        std::unordered_map<uint64_t, RowPtr> byNew;
        for (const auto& [oldId, row] : renamed) {
            byNew.emplace(row->rowId(), Row::withId(*row, oldId));
            oldIdOf.emplace(row->rowId(), oldId);
        }
        renameRows(rows_, byNew);
        rowsChunks_.clear();
        calcCacheRow_ = nullptr;
    }
    auto before = [&oldIdOf](uint64_t id) {
        auto it = oldIdOf.find(id);
        return it == oldIdOf.end() ? id : it->second;
    };
    // A pending edit of a renamed row posts under the row's id before the save.
    if (editOld_ && before(editOld_->rowId()) != editOld_->rowId())
        editOld_ = Row::withId(*editOld_, before(editOld_->rowId()));
    binding_ = std::move(binding);
    if (replace_ || log.replace) {
        // The rows will replace the table as a whole: every row is saved again.
        replace_ = true;
        inserted_.clear();
        modifiedIds_.clear();
        deleted_.clear();
        postedAt_.clear();
        return;
    }
    // The undone save's changes are unsaved again, together with the changes made since: a row
    // inserted by the undone save stays an insert (and, deleted since, is forgotten), a row
    // changed by it stays changed unless deleted since.
    IdSet inserted = log.inserted, modified = log.modified;
    std::vector<uint64_t> deleted = log.deleted;
    for (uint64_t id : inserted_) inserted.insert(before(id));
    for (uint64_t id : modifiedIds_)
        if (!inserted.count(before(id))) modified.insert(before(id));
    for (uint64_t id : deleted_) {
        const uint64_t old = before(id);
        if (inserted.erase(old)) continue;
        modified.erase(old);
        deleted.push_back(old);
    }
    inserted_ = std::move(inserted);
    modifiedIds_ = std::move(modified);
    deleted_ = std::move(deleted);
}

bool Dataset::hasChanges() const {
    return replace_ ? active() : (!inserted_.empty() || !modifiedIds_.empty() || !deleted_.empty());
}

void Dataset::mergeChangeLog() {
    inserted_.clear();
    modifiedIds_.clear();
    deleted_.clear();
    postedAt_.clear();
}

void Dataset::postOrDrop() {
    if (state_ == State::Edit || state_ == State::Insert) {
        if (modified_) post();
        else cancel();
    }
}

// ---------------------------------------------------------------- filter and order

Status Dataset::setFilter(std::string gbkText) {
    if (schema_) {
        std::unique_ptr<Filter> f;
        if (trimBlanks(gbkText).empty()) {
            filterExpr_.reset();
        } else {
            Status s = Filter::compile(gbkText, *schema_, f);
            if (!s) return s;
            filterExpr_ = std::move(f);
        }
    }
    filterText_ = std::move(gbkText);
    if (active() && filtered_) {
        checkBrowseMode();
        rebuildView();
        setCursor(view_.empty() ? -1 : 0);
        notify(DatasetEvent::Kind::Reset);
    }
    return Status::ok();
}

Status Dataset::setFilter(const QString& text) { return setFilter(gbk::fromUnicode(text)); }

Status Dataset::setFiltered(bool on) {
    if (on && schema_ && !filterText_.empty() && !filterExpr_ && !trimBlanks(filterText_).empty()) {
        std::unique_ptr<Filter> f;
        Status s = Filter::compile(filterText_, *schema_, f);
        if (!s) return s;
        filterExpr_ = std::move(f);
    }
    if (on == filtered_) return Status::ok();
    filtered_ = on;
    if (active()) {
        checkBrowseMode();
        rebuildView();
        setCursor(view_.empty() ? -1 : 0);
        notify(DatasetEvent::Kind::Reset);
    }
    return Status::ok();
}

Status Dataset::resolveOrder(const std::string& fields, const std::string& descFields,
                             const std::string& caseInsFields, std::vector<SortKey>& out) const {
    out.clear();
    const std::vector<std::string> desc = splitFieldList(descFields);
    const std::vector<std::string> caseIns = splitFieldList(caseInsFields);
    const auto listed = [](const std::vector<std::string>& list, const std::string& name) {
        return std::any_of(list.begin(), list.end(),
                           [&](const std::string& x) { return equalsIgnoreCase(x, name); });
    };
    for (const std::string& name : splitFieldList(fields)) {
        int f = schema_ ? schema_->indexOf(name) : -1;
        if (f < 0) return Status::invalid("Field '" + name + "' not found");
        out.push_back({f, listed(desc, name), listed(caseIns, name)});
    }
    return Status::ok();
}

Status Dataset::applyOrder(std::vector<SortKey> keys, std::string indexFieldNames,
                           std::string indexName) {
    indexFieldNames_ = std::move(indexFieldNames);
    indexName_ = std::move(indexName);
    order_ = std::move(keys);
    if (active()) {
        checkBrowseMode();
        const Row* keep = currentRow();
        rebuildView();
        int pos = view_.empty() ? -1 : 0;
        for (size_t i = 0; keep && i < view_.size(); ++i)
            if (rows_[view_[i]].get() == keep) pos = int(i);
        setCursor(pos);
        notify(DatasetEvent::Kind::Reset);
    }
    return Status::ok();
}

Status Dataset::setIndexFieldNames(const std::string& names) {
    std::vector<SortKey> keys;
    if (schema_) {
        Status s = resolveOrder(names, {}, {}, keys);
        if (!s) return s;
    }
    return applyOrder(std::move(keys), names, {});
}

Status Dataset::setIndexName(const std::string& name) {
    if (name.empty()) return applyOrder({}, {}, {});
    const IndexDef* def = nullptr;
    for (const auto* list : {&addedIndexes_, &indexDefs_})
        for (const IndexDef& d : *list)
            if (!def && equalsIgnoreCase(d.name, name)) def = &d;
    if (!def) return Status::invalid("Index '" + name + "' not found");
    std::vector<SortKey> keys;
    if (schema_) {
        Status s = resolveOrder(def->fields, def->descFields, def->caseInsFields, keys);
        if (!s) return s;
    }
    return applyOrder(std::move(keys), {}, name);
}

Status Dataset::addIndex(const std::string& name, const std::string& fields,
                         const std::string& descFields, const std::string& caseInsFields) {
    std::vector<SortKey> keys;
    if (schema_) {
        Status s = resolveOrder(fields, descFields, caseInsFields, keys);
        if (!s) return s;
    }
    deleteIndex(name);
    addedIndexes_.push_back(IndexDef{name, fields, descFields, caseInsFields});
    return Status::ok();
}

void Dataset::deleteIndex(const std::string& name) {
    auto it = std::remove_if(addedIndexes_.begin(), addedIndexes_.end(),
                             [&](const IndexDef& d) { return equalsIgnoreCase(d.name, name); });
    if (it == addedIndexes_.end()) return;
    addedIndexes_.erase(it, addedIndexes_.end());
    if (equalsIgnoreCase(indexName_, name)) applyOrder({}, {}, {});
}

int Dataset::compareRows(const Row& a, const Row& b) const {
    for (const SortKey& k : order_) {
        int c = compareCells(a, b, k.field, schema_->at(k.field).type, k.caseIns);
        if (c) return k.desc ? -c : c;
    }
    return 0;
}

bool Dataset::lessInView(uint32_t a, uint32_t b) const {
    int c = compareRows(*rows_[a], *rows_[b]);
    return c ? c < 0 : a < b;
}

bool Dataset::passesFilter(size_t rowPos) {
    if (!filtered_) return true;
    const Row& r = *rows_[rowPos];
    if (filterExpr_ && !filterExpr_->matches(r)) return false;
    if (onFilterRecord_) {
        const Row* savedRow = peekRow_;
        int savedPos = peekPos_;
        peekRow_ = &r;
        peekPos_ = -1;
        bool ok = onFilterRecord_(*this);
        peekRow_ = savedRow;
        peekPos_ = savedPos;
        return ok;
    }
    return true;
}

void Dataset::rebuildView() {
    if (attachingChunks_ && filtered_ && filterExpr_ && !onFilterRecord_ && liveRows_ == rows_.size()) {
        rebuildViewFromChunks(*attachingChunks_);
        return;
    }
    if (liveRows_ * 2 < rows_.size()) {
        rows_.erase(std::remove(rows_.begin(), rows_.end(), RowPtr()), rows_.end());
    }
    view_.clear();
    view_.reserve(liveRows_);
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i] && passesFilter(i)) view_.push_back(uint32_t(i));
    if (!order_.empty())
        std::stable_sort(view_.begin(), view_.end(),
                         [this](uint32_t a, uint32_t b) { return lessInView(a, b); });
    calcCacheRow_ = nullptr;
}

void Dataset::rebuildViewFromChunks(const std::vector<std::shared_ptr<Chunk>>& chunks) {
    view_.clear();
    size_t offset = 0;
    for (const auto& chunk : chunks) {
        for (uint32_t i : MatchingRows(*chunk, schema_, filterText_, *filterExpr_)) view_.push_back(uint32_t(offset + i));
        offset += chunk->rows.size();
    }
    if (!order_.empty())
        std::stable_sort(view_.begin(), view_.end(),
                         [this](uint32_t a, uint32_t b) { return lessInView(a, b); });
    calcCacheRow_ = nullptr;
}

// ---------------------------------------------------------------- navigation

void Dataset::setCursor(int pos) {
    if (view_.empty()) {
        cur_ = -1;
        eof_ = bof_ = true;
    } else {
        cur_ = std::clamp(pos, 0, int(view_.size()) - 1);
        eof_ = bof_ = false;
    }
    notify(DatasetEvent::Kind::CurrentChanged, cur_);
}

const Row* Dataset::currentRow() const {
    return cur_ >= 0 && cur_ < int(view_.size()) ? rows_[view_[size_t(cur_)]].get() : nullptr;
}

void Dataset::checkBrowseMode() {
    if (state_ == State::Edit || state_ == State::Insert) {
        if (modified_) post();
        else cancel();
    }
}

void Dataset::first() {
    requireActive();
    checkBrowseMode();
    setCursor(0);
    bof_ = true;
}

void Dataset::last() {
    requireActive();
    checkBrowseMode();
    setCursor(int(view_.size()) - 1);
    eof_ = true;
}

void Dataset::next() {
    requireActive();
    checkBrowseMode();
    if (view_.empty() || cur_ >= int(view_.size()) - 1) {
        eof_ = true;
        return;
    }
    setCursor(cur_ + 1);
}

void Dataset::prior() {
    requireActive();
    checkBrowseMode();
    if (view_.empty() || cur_ <= 0) {
        bof_ = true;
        return;
    }
    setCursor(cur_ - 1);
}

int Dataset::recordCount() const {
    if (state_ == State::Inactive) return 0;
    return int(view_.size());
}

int Dataset::recNo() const {
    if (peekRow_) return peekPos_ + 1;
    if (state_ == State::Insert) return insertHint_ >= 0 ? insertHint_ + 1 : int(view_.size()) + 1;
    return cur_ + 1;
}

void Dataset::setRecNo(int n) {
    requireActive();
    checkBrowseMode();
    setCursor(n - 1);
}

// ---------------------------------------------------------------- editing

void Dataset::append() {
    requireActive();
    checkBrowseMode();
    buf_.assign(size_t(dataFieldCount()), Value());
    editOld_ = RowPtr();
    insertHint_ = -1;
    modified_ = false;
    state_ = State::Insert;
    notify(DatasetEvent::Kind::StateChanged);
}

void Dataset::insert() {
    requireActive();
    checkBrowseMode();
    buf_.assign(size_t(dataFieldCount()), Value());
    editOld_ = RowPtr();
    insertHint_ = view_.empty() ? -1 : cur_;
    modified_ = false;
    state_ = State::Insert;
    notify(DatasetEvent::Kind::StateChanged);
}

void Dataset::edit() {
    requireActive();
    if (state_ == State::Edit || state_ == State::Insert) return;
    const Row* r = currentRow();
    if (!r) {
        insert();
        return;
    }
    editOld_ = RowPtr(r);
    buf_.resize(size_t(dataFieldCount()));
    for (int f = 0; f < dataFieldCount(); ++f) buf_[size_t(f)] = r->valueAt(f, schema_->at(f).type);
    modified_ = false;
    state_ = State::Edit;
    notify(DatasetEvent::Kind::StateChanged);
}

int64_t Dataset::nextAutoInc() {
    if (binding_) return binding_->reserveAutoInc();
    return ++localCounter_;
}

void Dataset::post() {
    if (state_ != State::Edit && state_ != State::Insert) return;
    const int ai = schema_->autoIncField();
    if (ai >= 0) {
        Value& v = buf_[size_t(ai)];
        if (v.isNull()) v = Value(nextAutoInc());
        else if (binding_) binding_->noteAutoInc(v.intValue());
        else localCounter_ = std::max(localCounter_, v.intValue());
    }
    for (int f = 0; f < dataFieldCount(); ++f)
        if (schema_->at(f).required && buf_[size_t(f)].isNull())
            throw EngineError("Field '" + schema_->at(f).name + "' must have a value");
    rowsChunks_.clear();
    if (state_ == State::Edit) {
        const uint64_t id = editOld_->rowId();
        RowPtr row = Row::make(*schema_, buf_, id);
        size_t pos = view_[size_t(cur_)];
        rows_[pos] = row;
        if (!replace_ && !inserted_.count(id)) modifiedIds_.insert(id);
        if (!replace_) postedAt_.push_back(pos);
        state_ = State::Browse;
        editOld_ = RowPtr();
        buf_.clear();
        modified_ = false;
        placeRow(pos, cur_, -1);
    } else {
        RowPtr row = Row::make(*schema_, buf_, newRowId());
        rows_.push_back(row);
        ++liveRows_;
        if (!replace_) {
            inserted_.insert(row->rowId());
            postedAt_.push_back(rows_.size() - 1);
        }
        state_ = State::Browse;
        buf_.clear();
        modified_ = false;
        placeRow(rows_.size() - 1, -1, insertHint_);
    }
    notify(DatasetEvent::Kind::StateChanged);
}

void Dataset::setFloatAt(int viewPos, int field, double value) {
    requireActive();
    checkBrowseMode();
    if (viewPos < 0 || viewPos >= int(view_.size())) throw EngineError("row position out of range");
    if (field < 0 || field >= dataFieldCount() || !isFloatType(schema_->at(field).type))
        throw EngineError("not a float field");
    replaceRowAt(viewPos, Row::withFloatAt(*rows_[view_[size_t(viewPos)]], field, value));
}

void Dataset::setBytesAt(int viewPos, int field, std::string_view bytes) {
    requireActive();
    checkBrowseMode();
    if (viewPos < 0 || viewPos >= int(view_.size())) throw EngineError("row position out of range");
    if (field < 0 || field >= dataFieldCount() || !isBytesType(schema_->at(field).type))
        throw EngineError("not a string, memo or blob field");
    const FieldDef& def = schema_->at(field);
    if (def.type == FieldType::String && def.size > 0 && bytes.size() > size_t(def.size))
        bytes = gbk::cutBytes(bytes, size_t(def.size));
    replaceRowAt(viewPos, Row::withBytesAt(*rows_[view_[size_t(viewPos)]], *schema_, field, bytes));
}

void Dataset::replaceRowAt(int viewPos, RowPtr row) {
    const size_t pos = view_[size_t(viewPos)];
    const uint64_t id = row->rowId();
    rows_[pos] = std::move(row);
    rowsChunks_.clear();
    if (!replace_ && !inserted_.count(id)) modifiedIds_.insert(id);
    if (!replace_) postedAt_.push_back(pos);
    placeRow(pos, viewPos, -1);
    notify(DatasetEvent::Kind::StateChanged);
}

// Puts a posted row where the view's filter and order want it and moves the cursor to it.
void Dataset::placeRow(size_t rowPos, int oldViewPos, int insertHint) {
    calcCacheRow_ = nullptr;
    const bool visible = passesFilter(rowPos);
    if (oldViewPos >= 0) {
        bool inPlace = visible;
        if (inPlace && !order_.empty()) {
            uint32_t p = uint32_t(rowPos);
            if (oldViewPos > 0 && !lessInView(view_[size_t(oldViewPos) - 1], p)) inPlace = false;
            if (oldViewPos + 1 < int(view_.size()) && !lessInView(p, view_[size_t(oldViewPos) + 1]))
                inPlace = false;
        }
        if (inPlace) {
            notify(DatasetEvent::Kind::RowChanged, oldViewPos);
            setCursor(oldViewPos);
            return;
        }
        view_.erase(view_.begin() + oldViewPos);
        notify(DatasetEvent::Kind::RowRemoved, oldViewPos);
        if (!visible) {
            setCursor(oldViewPos);
            return;
        }
    }
    if (!visible) {
        setCursor(cur_);
        return;
    }
    int at;
    if (!order_.empty()) {
        auto it = std::upper_bound(view_.begin(), view_.end(), uint32_t(rowPos),
                                   [this](uint32_t a, uint32_t b) { return lessInView(a, b); });
        at = int(it - view_.begin());
    } else {
        at = insertHint >= 0 && insertHint <= int(view_.size()) ? insertHint : int(view_.size());
    }
    view_.insert(view_.begin() + at, uint32_t(rowPos));
    notify(DatasetEvent::Kind::RowInserted, at);
    setCursor(at);
}

void Dataset::cancel() {
    if (state_ != State::Edit && state_ != State::Insert) return;
    state_ = State::Browse;
    buf_.clear();
    editOld_ = RowPtr();
    modified_ = false;
    calcCacheRow_ = nullptr;
    notify(DatasetEvent::Kind::StateChanged);
    notify(DatasetEvent::Kind::RowChanged, cur_);
}

void Dataset::del() {
    requireActive();
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    if (state_ == State::Edit) cancel();
    if (view_.empty()) throw EngineError("Cannot perform this operation on an empty dataset");
    const size_t pos = view_[size_t(cur_)];
    const uint64_t id = rows_[pos]->rowId();
    if (!replace_) {
        if (inserted_.erase(id) == 0) {
            modifiedIds_.erase(id);
            deleted_.push_back(id);
        }
    }
    rows_[pos] = RowPtr();
    rowsChunks_.clear();
    --liveRows_;
    const int at = cur_;
    view_.erase(view_.begin() + at);
    calcCacheRow_ = nullptr;
    notify(DatasetEvent::Kind::RowRemoved, at);
    setCursor(at);
}

// ---------------------------------------------------------------- cells

Value Dataset::coerce(const Value& v, FieldType t, int size) {
    if (v.isNull()) return v;
    if (isBytesType(t)) {
        if (v.isBytes()) {
            if (t == FieldType::String && size > 0 && v.bytes().size() > size_t(size))
                return Value(std::string(gbk::cutBytes(v.bytes(), size_t(size))));
            return v.bytes().empty() ? Value() : v;
        }
        std::string text;
        if (v.isInt()) text = std::to_string(v.intValue());
        else if (v.isBool()) text = v.boolValue() ? "True" : "False";
        else text = QString::number(v.floatValue(), 'g', 15).toStdString();
        return Value(std::move(text));
    }
    if (isFloatType(t)) {
        if (v.isFloat()) return v;
        if (v.isInt()) return Value(double(v.intValue()));
        if (v.isBool()) return Value(v.boolValue() ? 1.0 : 0.0);
        std::string s = trimBlanks(v.bytes());
        if (s.empty()) return Value();
        double d;
        if (t == FieldType::Date || t == FieldType::DateTime) {
            if (parseDateText(s, d)) return Value(t == FieldType::Date ? std::floor(d) : d);
            throw EngineError("'" + s + "' is not a valid date");
        }
        if (t == FieldType::Time) {
            double day;
            if (parseDateText("1899-12-30 " + s, day)) return Value(day);
            throw EngineError("'" + s + "' is not a valid time");
        }
        if (!parseNumber(s, d)) throw EngineError("'" + s + "' is not a valid floating point value");
        return Value(d);
    }
    int64_t i;
    if (v.isInt()) i = v.intValue();
    else if (v.isBool()) i = v.boolValue();
    else if (v.isFloat()) i = int64_t(std::llround(v.floatValue()));
    else {
        std::string s = trimBlanks(v.bytes());
        if (s.empty()) return Value();
        if (t == FieldType::Boolean) {
            if (equalsIgnoreCase(s, "true")) return Value(true);
            if (equalsIgnoreCase(s, "false")) return Value(false);
        }
        double d;
        if (!parseNumber(s, d) || d != std::floor(d))
            throw EngineError("'" + s + "' is not a valid integer value");
        i = int64_t(d);
    }
    if (t == FieldType::Boolean) return Value(i != 0);
    if (t == FieldType::SmallInt && (i < -32768 || i > 32767))
        throw EngineError(std::to_string(i) + " is not a valid small integer");
    if ((t == FieldType::Integer || t == FieldType::AutoInc) && (i < INT32_MIN || i > INT32_MAX))
        throw EngineError(std::to_string(i) + " is not a valid integer");
    return Value(i);
}

Value Dataset::readCell(int f) {
    const int n = dataFieldCount();
    if (f >= n) return computeExtra(f);
    if (peekRow_) return peekRow_->valueAt(f, schema_->at(f).type);
    if (state_ == State::Edit || state_ == State::Insert) return buf_[size_t(f)];
    const Row* r = currentRow();
    if (!r) return Value();
    return r->valueAt(f, schema_->at(f).type);
}

void Dataset::writeCell(int f, const Value& v) {
    const int n = dataFieldCount();
    if (f >= n) {
        if (!inCalc_) throw EngineError("Field '" + defOf(f).name + "' cannot be modified");
        calcBuf_[size_t(f - n)] = v;
        return;
    }
    if (state_ != State::Edit && state_ != State::Insert)
        throw EngineError("Dataset not in edit or insert mode");
    buf_[size_t(f)] = v;
    modified_ = true;
    calcCacheRow_ = nullptr;
    notify(DatasetEvent::Kind::FieldChanged, cur_, f);
}

void Dataset::runCalc() {
    calcBuf_.assign(extras_.size(), Value());
    const int n = dataFieldCount();
    for (size_t i = 0; i < extras_.size(); ++i) {
        const Extra& e = extras_[i];
        if (!e.lookup || !e.source) continue;
        int kf = fieldIndex(e.keyField);
        if (kf < 0) continue;
        Value key = readCell(kf);
        if (!key.isNull()) calcBuf_[i] = e.source->lookup(e.sourceKeyField, key, e.resultField);
    }
    (void)n;
    if (onCalc_) {
        inCalc_ = true;
        try {
            onCalc_(*this);
        } catch (...) {
            inCalc_ = false;
            throw;
        }
        inCalc_ = false;
    }
}

Value Dataset::computeExtra(int f) {
    const size_t i = size_t(f - dataFieldCount());
    if (inCalc_) return calcBuf_[i];
    const bool editing = (state_ == State::Edit || state_ == State::Insert) && !peekRow_;
    const Row* row = peekRow_ ? peekRow_ : currentRow();
    if (editing || row != calcCacheRow_ || !row) {
        runCalc();
        calcCacheRow_ = editing ? nullptr : row;
    }
    return calcBuf_[i];
}

Value Dataset::valueAt(int viewPos, int f) {
    if (viewPos < 0 || viewPos >= int(view_.size())) return Value();
    const Row* r = rows_[view_[size_t(viewPos)]].get();
    if (f < dataFieldCount()) return r->valueAt(f, schema_->at(f).type);
    const Row* savedRow = peekRow_;
    int savedPos = peekPos_;
    const Row* savedCache = calcCacheRow_;
    std::vector<Value> savedCalc = calcBuf_;
    peekRow_ = r;
    peekPos_ = viewPos;
    calcCacheRow_ = nullptr;
    Value v;
    try {
        v = computeExtra(f);
    } catch (...) {
        peekRow_ = savedRow;
        peekPos_ = savedPos;
        throw;
    }
    peekRow_ = savedRow;
    peekPos_ = savedPos;
    calcBuf_ = std::move(savedCalc);
    calcCacheRow_ = savedCache;
    return v;
}

const Row* Dataset::rowAt(int viewPos) const {
    if (viewPos < 0 || viewPos >= int(view_.size())) return nullptr;
    return rows_[view_[size_t(viewPos)]].get();
}

bool Dataset::locate(std::string_view fieldName, const Value& v) {
    requireActive();
    checkBrowseMode();
    int f = fieldIndex(fieldName);
    if (f < 0) throw EngineError("Field '" + std::string(fieldName) + "' not found");
    Value want = coerce(v, defOf(f).type, 0);
    for (size_t i = 0; i < view_.size(); ++i) {
        if (valueAt(int(i), f) == want) {
            setCursor(int(i));
            return true;
        }
    }
    return false;
}

bool Dataset::locate(std::string_view fieldName, const QString& text) {
    return locate(fieldName, Value(gbk::fromUnicode(text)));
}

Value Dataset::lookup(std::string_view keyField, const Value& v, std::string_view resultField) {
    if (!active()) return Value();
    int kf = fieldIndex(keyField), rf = fieldIndex(resultField);
    if (kf < 0 || rf < 0) throw EngineError("lookup field not found");
    Value want;
    try {
        want = coerce(v, defOf(kf).type, 0);
    } catch (const EngineError&) {
        return Value();
    }
    for (size_t i = 0; i < view_.size(); ++i)
        if (valueAt(int(i), kf) == want) return valueAt(int(i), rf);
    return Value();
}

// ---------------------------------------------------------------- observers

void Dataset::disableControls() { ++disableCount_; }

void Dataset::enableControls() {
    if (disableCount_ > 0 && --disableCount_ == 0 && pendingReset_) {
        pendingReset_ = false;
        notify(DatasetEvent::Kind::Reset);
        notify(DatasetEvent::Kind::CurrentChanged, cur_);
    }
}

void Dataset::addObserver(DatasetObserver* o) { observers_.push_back(o); }

void Dataset::removeObserver(DatasetObserver* o) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), o), observers_.end());
}

void Dataset::notify(DatasetEvent::Kind k, int pos, int field) {
    if (observers_.empty()) return;
    if (disableCount_ > 0) {
        pendingReset_ = true;
        return;
    }
    auto observers = observers_;
    for (DatasetObserver* o : observers) o->datasetEvent(*this, {k, pos, field});
}

}  // namespace pelmora::engine
