/*
 * Builds view_, the list of positions in rows_ that navigation walks. rebuildView keeps the live
 * rows that pass the compiled filter and the optional onFilterRecord_ handler. sortView then
 * orders them by order_, which setIndexFieldNames or setIndexName fill through resolveOrder and
 * applyOrder. Settings may change while the dataset is inactive; when it is active, each change
 * leaves edit mode, rebuilds the view, moves the cursor and sends Reset.
 */
#include "engine/dataset.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>

#include "base/gbk.h"
#include "engine/dataset_text.h"

namespace pelmora::engine {

namespace {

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
        // A byte of 0x81 or more outside a trail starts a two-byte character, so the byte after it
        // is compared unfolded: in 0x81 0x61, the 0x61 stays lower case.
        trailByte = !trailByte && x >= 0x81;
    }
    // A proper prefix sorts first, so "AB" comes before "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Nulls sort before any value, and two nulls are equal. Text compares byte by byte, and numbers
// compare by value.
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

// ---------------------------------------------------------------- filter and order

Status Dataset::setFilter(std::string gbkText) {
    // Without a schema the text is only stored, and setFiltered compiles it later. A compile error
    // returns before filterText_ changes, leaving the previous filter in force. Blank text drops
    // the expression.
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
    // The view changes only when the filter is on, and the cursor goes to the first row.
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
    // Compiles text that was stored while no schema existed. A compile error leaves filtered_ as
    // it was.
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
    // Each field name must exist. A name in the descending or case-insensitive lists counts only
    // if it is also in `fields`, matched ignoring case. An empty `fields` gives no keys, which
    // leaves the rows in rows_ order.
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
        // The current row is looked up by address after the rebuild. If it was filtered out, the
        // cursor falls back to the first row.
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
        // Without a schema no names are checked and the order stays empty.
        Status s = resolveOrder(names, {}, {}, keys);
        if (!s) return s;
    }
    return applyOrder(std::move(keys), names, {});
}

Status Dataset::setIndexName(const std::string& name) {
    // An empty name clears the order.
    if (name.empty()) return applyOrder({}, {}, {});
    const IndexDef* def = nullptr;
    // Added indexes are searched before defined ones and the first match wins, so an added index
    // hides a defined one of the same name.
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
        // The fields are checked before anything changes. An index of the same name is then
        // replaced through deleteIndex, which clears the order if that index was the current one.
        Status s = resolveOrder(fields, descFields, caseInsFields, keys);
        if (!s) return s;
    }
    deleteIndex(name);
    addedIndexes_.push_back(IndexDef{name, fields, descFields, caseInsFields});
    return Status::ok();
}

// Only added indexes can be removed; an unknown name does nothing.
void Dataset::deleteIndex(const std::string& name) {
    auto it = std::remove_if(addedIndexes_.begin(), addedIndexes_.end(),
                             [&](const IndexDef& d) { return equalsIgnoreCase(d.name, name); });
    if (it == addedIndexes_.end()) return;
    addedIndexes_.erase(it, addedIndexes_.end());
    if (equalsIgnoreCase(indexName_, name)) applyOrder({}, {}, {});
}

int Dataset::compareRows(const Row& a, const Row& b) const {
    // The first key that differs decides. A descending key flips its sign, so nulls come last for
    // it.
    for (const SortKey& k : order_) {
        int c = compareCells(a, b, k.field, schema_->at(k.field).type, k.caseIns);
        if (c) return k.desc ? -c : c;
    }
    return 0;
}

bool Dataset::lessInView(uint32_t a, uint32_t b) const {
    int c = compareRows(*rows_[a], *rows_[b]);
    // Equal rows fall back to their position in rows_, which makes the order total.
    return c ? c < 0 : a < b;
}

namespace {
// A number key of a row as an integer of the same order: floats by their bits, negative ones
// turned round, -0 as 0; nullopt for NaN, which has no order.
std::optional<int64_t> orderedKey(const Row& r, int f, FieldType t) {
    if (!isFloatType(t)) return r.intAt(f);
    const double d = r.floatAt(f);
    if (std::isnan(d)) return std::nullopt;
    const int64_t bits = std::bit_cast<int64_t>(d == 0 ? 0.0 : d);
    // Negative doubles have the sign bit set, and among them a larger magnitude gives a larger
    // integer, so -2.0's bits exceed -1.0's. XOR with the largest int64 flips the other 63 bits,
    // which reverses that order while keeping every negative below zero.
    return bits < 0 ? bits ^ std::numeric_limits<int64_t>::max() : bits;
}
}  // namespace

void Dataset::sortView() {
    if (order_.empty()) return;
    // Up to two number keys (the ledger's "RecordDate;RecordID"): each row's keys are read once
    // into a list that is sorted on its own, instead of at every comparison. Rows of equal keys
    // keep their order in rows_, in which view_ lists them, as lessInView orders them.
    constexpr size_t kMaxKeys = 2;
    const size_t n = order_.size();
    // The fast path needs at most two keys and no text key. A NaN found while reading turns it
    // off, and the general stable sort is used instead.
    bool numbers = n <= kMaxKeys;
    for (const SortKey& k : order_)
        if (isBytesType(schema_->at(k.field).type)) numbers = false;
    struct Entry {
        int64_t key[kMaxKeys];
        uint32_t pos;
        bool present[kMaxKeys];
    };
    std::vector<Entry> entries;
    if (numbers) {
        entries.reserve(view_.size());
        for (uint32_t pos : view_) {
            const Row& r = *rows_[pos];
            // Both slots start zeroed and absent, so an unused second key compares equal between
            // any two rows.
            Entry e{{0, 0}, pos, {false, false}};
            for (size_t i = 0; i < n && numbers; ++i) {
                const int f = order_[i].field;
                if (r.isNull(f)) continue;
                const std::optional<int64_t> key = orderedKey(r, f, schema_->at(f).type);
                if (!key) numbers = false;
                e.key[i] = key.value_or(0);
                e.present[i] = true;
            }
            entries.push_back(e);
        }
    }
    if (!numbers) {
        std::stable_sort(view_.begin(), view_.end(), [this](uint32_t a, uint32_t b) { return lessInView(a, b); });
        return;
    }
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        for (size_t i = 0; i < n; ++i) {
            // An absent (null) key sorts before a present one, matching compareCells, and a
            // descending key reverses both.
            int c = a.present[i] != b.present[i] ? (a.present[i] ? 1 : -1)
                                                 : (a.key[i] < b.key[i] ? -1 : a.key[i] > b.key[i] ? 1 : 0);
            if (c) return order_[i].desc ? c > 0 : c < 0;
        }
        // Ties fall back to the position in rows_, so std::sort gives the same order as the stable
        // sort path.
        return a.pos < b.pos;
    });
    for (size_t i = 0; i < entries.size(); ++i) view_[i] = entries[i].pos;
}

// The compiled expression is tried first, so the handler runs only for rows the expression lets
// through. The handler sees the row through peekRow_ with peekPos_ at -1, so recNo reports 0
// inside it.
bool Dataset::passesFilter(size_t rowPos) {
    if (!filtered_) return true;
    const Row& r = *rows_[rowPos];
    if (filterExpr_ && !filterExpr_->matches(r)) return false;
    if (onFilterRecord_) {
        const PeekScope peek(*this);
        peekRow_ = &r;
        peekPos_ = -1;
        return onFilterRecord_(*this);
    }
    return true;
}

void Dataset::rebuildView() {
    // The chunk path applies only when no row has been deleted, so each chunk's row numbers,
    // offset by the rows before it, are positions in rows_.
    if (attachingChunks_ && filtered_ && filterExpr_ && !onFilterRecord_ && liveRows_ == rows_.size()) {
        rebuildViewFromChunks(*attachingChunks_);
        return;
    }
    // Deleted rows are null entries. When fewer than half remain live (for example 3 of 10), the
    // null entries are erased; this shifts positions, which is why view_ is rebuilt from scratch
    // below.
    if (liveRows_ * 2 < rows_.size()) {
        rows_.erase(std::remove(rows_.begin(), rows_.end(), RowPtr()), rows_.end());
    }
    view_.clear();
    view_.reserve(liveRows_);
    // Rows loaded because the filter let them through pass it without another test.
    const bool allPass = attachingMatches_ && !onFilterRecord_;
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i] && (allPass || passesFilter(i))) view_.push_back(uint32_t(i));
    sortView();
    // Cached computed values may belong to a row whose place has changed.
    calcCacheRow_ = nullptr;
}

// Finds the current row again by rowId, because compaction in rebuildView can move it. If the row
// is gone, the old index is kept and clamped by setCursor.
void Dataset::rebuildViewAtCurrentRow() {
    const Row* current = currentRow();
    const uint64_t currentId = current ? current->rowId() : 0;
    rebuildView();
    int at = cur_;
    for (size_t i = 0; current && i < view_.size(); ++i)
        if (rows_[view_[i]]->rowId() == currentId) {
            at = int(i);
            break;
        }
    setCursor(at);
    notify(DatasetEvent::Kind::Reset);
}

void Dataset::rebuildViewFromChunks(const std::vector<std::shared_ptr<Chunk>>& chunks) {
    view_.clear();
    size_t offset = 0;
    for (const auto& chunk : chunks) {
        for (uint32_t i : MatchingRows(*chunk, schema_, filterText_, *filterExpr_)) view_.push_back(uint32_t(offset + i));
        // Positions run on across chunks: with chunks of 100 and 50 rows, row 3 of the second
        // chunk is position 103.
        offset += chunk->rows.size();
    }
    sortView();
    calcCacheRow_ = nullptr;
}

}  // namespace pelmora::engine
