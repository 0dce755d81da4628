/*
 * Implements the Dataset's field lookup, its life cycle from definitions, packets and files, and
 * the sending of events to observers. Every new content goes through setRows. It resets the
 * cursor, the edit buffer and the change log, compiles the filter and order again for the new
 * fields, rebuilds the view and sends StateChanged and then Reset. Loading a file reads its bytes,
 * decodes the packet, closes the dataset and calls setRows. Saving posts or drops a pending edit,
 * encodes the rows and writes them, and merges the change log only after the write succeeds. While
 * controls are disabled, notify turns every event into one Reset, which is sent later.
 */
#include "engine/dataset.h"

#include <QFile>

#include "engine/dataset_text.h"
#include "engine/packet.h"

namespace pelmora::engine {

// ---------------------------------------------------------------- Dataset: definitions

Dataset::Dataset() = default;

// The observers are walked over a copy, so an observer that removes itself on Destroyed does not
// disturb the loop.
Dataset::~Dataset() {
    bindTo(nullptr);
    auto observers = observers_;
    for (DatasetObserver* o : observers) o->datasetEvent(*this, {DatasetEvent::Kind::Destroyed});
}

// An extra field's index is dataFieldCount() plus its place in extras_.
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

// The view is rebuilt only when the dataset is active and filtered; otherwise the handler is just
// stored.
void Dataset::setOnFilterRecord(std::function<bool(Dataset&)> handler) {
    onFilterRecord_ = std::move(handler);
    if (active() && filtered_) {
        rebuildView();
        notify(DatasetEvent::Kind::Reset);
    }
}

// Without a schema, data indices read fieldDefs_. With one, data fields come first: with 5 data
// fields and 2 extras, f = 6 reads extras_[1].def.
const FieldDef& Dataset::defOf(int f) const {
    if (!schema_ && f < int(fieldDefs_.size())) return fieldDefs_[size_t(f)];
    int n = dataFieldCount();
    if (f < 0 || f >= n + int(extras_.size())) throw EngineError("field index out of range");
    return f < n ? schema_->at(f) : extras_[size_t(f - n)].def;
}

// Data fields are searched before extras, so a data field hides an extra of the same name. Extras
// match ignoring letter case.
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

// Unlike field(), a missing schema gives nullopt instead of throwing.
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
    // The loaded schema's fields replace the definitions, so a later createDataSet() builds from
    // them.
    fieldDefs_ = schema_->fields();
    indexDefs_ = std::move(indexes);
    rows_ = std::move(rows);
    // The rows no longer come from attach()'s chunks, so a later attach cannot move them.
    rowsChunks_.clear();
    liveRows_ = rows_.size();
    inserted_.clear();
    modifiedFrom_.clear();
    onlyFieldChanged_ = kNoChangeLogged;
    deleted_.clear();
    postedAt_.clear();
    buf_.clear();
    editOld_ = RowPtr();
    modified_ = false;
    // Dropped so that no cached calculation points at a row of the old content.
    calcCacheRow_ = nullptr;
    state_ = State::Browse;
    // The filter and order are compiled against the new fields; ones that no longer apply
    // are dropped (the filter's error is returned once the rows are in).
    Status result = Status::ok();
    filterExpr_.reset();
    // A blank text leaves filterExpr_ empty and does not touch filtered_.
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
    // Field names take precedence over an index name; only one of the two orders is tried.
    if (!indexFieldNames_.empty()) {
        if (resolveOrder(indexFieldNames_, {}, {}, keys)) order_ = keys;
        else indexFieldNames_.clear();
    } else if (!indexName_.empty()) {
        const IndexDef* def = nullptr;
        // Added indexes are searched before stored ones and the first case-insensitive match wins.
        // An added "ByDate" beats a stored "bydate".
        for (const auto* list : {&addedIndexes_, &indexDefs_})
            for (const IndexDef& d : *list)
                if (!def && equalsIgnoreCase(d.name, indexName_)) def = &d;
        if (def && resolveOrder(def->fields, def->descFields, def->caseInsFields, keys))
            order_ = keys;
        else indexName_.clear();
    }
    rebuildView();
    // The cursor goes to the first view row, or to -1 when the filter leaves none.
    setCursor(view_.empty() ? -1 : 0);
    bof_ = true;
    // StateChanged comes before Reset, so observers see the new state when they reload.
    notify(DatasetEvent::Kind::StateChanged);
    notify(DatasetEvent::Kind::Reset);
    return result;
}

// The schema is built before close(), so definitions that cannot form a schema leave an open
// dataset untouched.
void Dataset::createDataSet() {
    if (fieldDefs_.empty()) throw EngineError("no field definitions");
    auto schema = std::make_shared<const Schema>(fieldDefs_);
    if (state_ != State::Inactive) close();
    (void)setRows(schema, indexDefs_, {});
    // replace_ makes the next save replace the stored table; the local counter restarts at 0.
    replace_ = true;
    localCounter_ = 0;
}

Status Dataset::open() {
    // An active dataset is not reloaded. With no file name, this throws instead of returning a
    // status.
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
    modifiedFrom_.clear();
    onlyFieldChanged_ = kNoChangeLogged;
    deleted_.clear();
    postedAt_.clear();
    // A cursor of -1 with both eof and bof set marks the empty position.
    cur_ = -1;
    eof_ = bof_ = true;
    calcCacheRow_ = nullptr;
    notify(DatasetEvent::Kind::StateChanged);
    notify(DatasetEvent::Kind::Reset);
}

Status Dataset::loadFromPacket(std::string_view packet) {
    TableContent t;
    // The packet is decoded before close(), so a bad packet leaves the open rows as they were.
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
    // A dataset that was never opened still saves its definitions.
    t.schema = schema_ ? schema_ : std::make_shared<const Schema>(fieldDefs_);
    t.indexes = indexDefs_;
    // The higher of the two counters is saved, so a reload never hands out an auto-increment value
    // again.
    t.autoIncCounter = binding_ ? std::max(localCounter_, binding_->handedOut()) : localCounter_;
    t.rows.reserve(liveRows_);
    // Null entries are deleted rows and are skipped.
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
    // A short write or a failed flush leaves the change log unmerged, so the changes stay pending.
    if (f.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) || !f.flush())
        return Status::ioError("cannot write " + path.toStdString());
    mergeChangeLog();
    return Status::ok();
}

// ---------------------------------------------------------------- observers

void Dataset::disableControls() { ++disableCount_; }

void Dataset::enableControls() {
    // Disables nest: only the enable that brings the count to 0 acts, and only if an event was
    // held back. Example: two disables and one post; the first enable sends nothing, the second
    // sends Reset and then CurrentChanged at cur_.
    if (disableCount_ > 0 && --disableCount_ == 0 && pendingReset_) {
        pendingReset_ = false;
        notify(DatasetEvent::Kind::Reset);
        notify(DatasetEvent::Kind::CurrentChanged, cur_);
    }
}

// Duplicates are not checked; a duplicate gets every event twice, and removeObserver removes all
// copies.
void Dataset::addObserver(DatasetObserver* o) { observers_.push_back(o); }

void Dataset::removeObserver(DatasetObserver* o) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), o), observers_.end());
}

void Dataset::notify(DatasetEvent::Kind k, int pos, int field) {
    // With no observers, nothing is held back, so a later enable sends nothing.
    if (observers_.empty()) return;
    if (disableCount_ > 0) {
        pendingReset_ = true;
        return;
    }
    // A copy is walked, so observers may add or remove observers while handling the event.
    auto observers = observers_;
    for (DatasetObserver* o : observers) o->datasetEvent(*this, {k, pos, field});
}

}  // namespace pelmora::engine
