#include "engine/table_state.h"

#include <algorithm>

#include "engine/filter.h"

namespace pelmora::engine {

size_t TableState::rowCount() const {
    size_t n = 0;
    for (const auto& c : chunks) n += c->rows.size();
    return n;
}

std::vector<RowPtr> TableState::allRows() const {
    std::vector<RowPtr> out;
    out.reserve(rowCount());
    for (const auto& c : chunks) out.insert(out.end(), c->rows.begin(), c->rows.end());
    return out;
}

const std::vector<uint32_t>& MatchingRows(const Chunk& chunk, const SchemaPtr& schema,
                                          const std::string& filterText, const Filter& filter) {
    auto& kept = chunk.filterHits;
    auto hit = std::find_if(kept.begin(), kept.end(), [&](const FilterHits& h) {
        return h.schema == schema && h.filterText == filterText;
    });
    if (hit == kept.end()) {
        FilterHits fresh{schema, filterText, {}, {}};
        for (size_t i = 0; i < chunk.rows.size(); ++i)
            if (filter.matches(*chunk.rows[i])) fresh.rows.push_back(uint32_t(i));
        for (int f = 0; f < schema->count(); ++f)
            if (filter.reads(f)) fresh.readFields.push_back(f);
        if (kept.size() >= kFilterHitsKept) kept.pop_back();
        hit = kept.insert(kept.begin(), std::move(fresh));
    } else if (hit != kept.begin()) {
        std::rotate(kept.begin(), hit, hit + 1);
        hit = kept.begin();
    }
    return hit->rows;
}

std::vector<std::shared_ptr<Chunk>> TableState::chunksOf(const std::vector<RowPtr>& rows) {
    std::vector<std::shared_ptr<Chunk>> out;
    for (size_t i = 0; i < rows.size(); i += kChunkRows) {
        auto c = std::make_shared<Chunk>();
        size_t end = std::min(rows.size(), i + kChunkRows);
        c->rows.assign(rows.begin() + long(i), rows.begin() + long(end));
        out.push_back(std::move(c));
    }
    return out;
}

namespace {

// Index of the chunk that would hold the id: the last chunk with rows whose first id is <= id.
// A merge leaves the chunks whose rows it deleted in place, empty, until every delete is done, so
// empty chunks are passed over: deciding by them would miss the rows of every later chunk.
size_t chunkFor(const std::vector<std::shared_ptr<Chunk>>& chunks, uint64_t id) {
    size_t lo = 0, hi = chunks.size();
    while (hi - lo > 1) {
        const size_t mid = (lo + hi) / 2;
        size_t probe = mid;
        while (probe < hi && chunks[probe]->rows.empty()) ++probe;
        if (probe < hi && chunks[probe]->rows.front()->rowId() <= id) lo = probe;
        else hi = mid;
    }
    return lo;
}

// Where the row of that id sits: false when the chunks hold none. A search of ids in ascending
// order passes the chunk of the last one found in ci and looks there first.
bool locateRow(const std::vector<std::shared_ptr<Chunk>>& chunks, uint64_t id, size_t& ci,
               size_t& ri, bool hinted = false) {
    if (chunks.empty()) return false;
    const bool inHint = hinted && ci < chunks.size() && !chunks[ci]->rows.empty() &&
                        chunks[ci]->rows.front()->rowId() <= id &&
                        chunks[ci]->rows.back()->rowId() >= id;
    if (!inHint) ci = chunkFor(chunks, id);
    const auto& rows = chunks[ci]->rows;
    auto it = std::lower_bound(rows.begin(), rows.end(), id,
                               [](const RowPtr& r, uint64_t v) { return r->rowId() < v; });
    if (it == rows.end() || (*it)->rowId() != id) return false;
    ri = size_t(it - rows.begin());
    return true;
}

}  // namespace

RowPtr TableState::rowById(uint64_t id) const {
    size_t ci, ri;
    return locateRow(chunks, id, ci, ri) ? chunks[ci]->rows[ri] : RowPtr();
}

bool TableState::holds(const Row& row, size_t& chunkHint, size_t& rowHint) const {
    const uint64_t id = row.rowId();
    // The next few stored rows first: a stored row read there is, when held, the very row asked.
    if (chunkHint < chunks.size()) {
        const auto& rows = chunks[chunkHint]->rows;
        for (size_t ri = rowHint; ri < rows.size() && ri < rowHint + 4; ++ri) {
            if (rows[ri].get() == &row) {
                rowHint = ri + 1;
                return true;
            }
            if (rows[ri]->rowId() >= id) break;
        }
    }
    size_t ri;
    if (!locateRow(chunks, id, chunkHint, ri, true)) return false;
    rowHint = ri + 1;
    return chunks[chunkHint]->rows[ri].get() == &row;
}

namespace {

// Gives the rows stored one after another ascending ids: a row whose id is not above the last
// one is stored under a fresh id, which the outcome hands back to the dataset.
class AscendingIds {
public:
    explicit AscendingIds(MergeOutcome& outcome) : outcome_(outcome) {}
    // The next row goes after the row of this id.
    void startAfter(uint64_t id) { lastId_ = id; }
    RowPtr operator()(const RowPtr& row) {
        if (row->rowId() > lastId_) {
            lastId_ = row->rowId();
            return row;
        }
        RowPtr fresh = Row::withId(*row, newRowId());
        outcome_.renamed.emplace_back(row->rowId(), fresh);
        lastId_ = fresh->rowId();
        return fresh;
    }

private:
    MergeOutcome& outcome_;
    uint64_t lastId_ = 0;
};

// The table a replacing change set makes: its definitions and its rows, in chunks of their own.
TableState replacedState(const TableState& base, const ChangeSet& changes, MergeOutcome& outcome) {
    TableState out;
    out.autoIncCounter = std::max(base.autoIncCounter, changes.autoIncCounter);
    out.apartField = base.apartField;
    out.schema = changes.schema;
    out.indexes = changes.indexes;
    AscendingIds ascending(outcome);
    std::vector<RowPtr> rows;
    rows.reserve(changes.rows.size());
    for (const RowPtr& r : changes.rows) rows.push_back(ascending(r));
    out.chunks = TableState::chunksOf(rows);
    return out;
}

// The stored row of a changed row that another dataset saved since this one loaded it, with the
// changed fields written onto it: the changed row itself when that is what it comes to, the
// stored row when nothing changes. A result other than the changed row is learned by the dataset.
RowPtr overlaidRow(const ModifiedRow& m, const RowPtr& stored, const Schema& schema,
                   MergeOutcome& outcome) {
    RowPtr merged = Row::overlay(*stored, *m.row, m.fields, schema);
    if (merged->sameCells(*m.row))
        merged = RowPtr(m.row);
    else if (merged->sameCells(*stored))
        merged = stored;
    if (merged.get() != m.row) outcome.learned.push_back(merged);
    return merged;
}

// A change set merged into a copy of a saved state, in steps: the rows that replace stored ones,
// the deletes, then the inserts. The copy starts with the base's chunks; a step copies a chunk
// before it changes it, and the base is never changed.
class StateMerge {
public:
    StateMerge(const TableState& base, int64_t autoIncCounter, MergeOutcome& outcome);
    // Each changed row written onto its stored row; a row that is gone is passed over.
    void replaceModified(const std::vector<ModifiedRow>& modified);
    // Rows changed in place in `field` are their own replacements: their chunks are copied, so
    // that they are stored anew, keeping the verdicts of filters that do not read the field.
    void renewChangedInPlace(const std::vector<uint64_t>& ids, int field);
    // Rebuilds the chunk whose replacing rows the two steps above gathered last.
    void storeReplacements();
    // Deletes the rows of these ids that the table holds, then drops the chunks left empty.
    void deleteRows(const std::vector<uint64_t>& ids);
    // Appends the new rows after the last stored row, under fresh ids where theirs are not above
    // it.
    void appendInserted(const std::vector<RowPtr>& rows);
    TableState take() { return std::move(out_); }

private:
    bool locate(uint64_t id, size_t& ci, size_t& ri);
    Chunk& writable(size_t ci, bool forDelete = false);
    void gatherFor(size_t ci);
    void gather(size_t ri, RowPtr row, const FieldSet& changed);
    size_t closeUp(const std::vector<std::pair<size_t, size_t>>& gone, size_t k);
    void dropEmptyChunks();

    TableState out_;
    MergeOutcome& outcome_;
    // Every touched chunk is copied once; copied_[ci] is the copy of chunk ci, if made.
    std::vector<Chunk*> copied_;
    // Where the last row was found: ids asked in ascending order are found without a search.
    size_t hint_ = 0;
    // The rows that replace stored ones are gathered chunk by chunk and each chunk is rebuilt
    // once, so that the rows they replace are not touched (a back-dated entry replaces every row
    // after it). `pending_` holds (position, row) for chunk `pendingChunk_`; keptHits_[h] says
    // whether its filter verdict h still holds: no replacing row changed a field it reads.
    std::vector<std::pair<size_t, RowPtr>> pending_;
    std::vector<char> keptHits_;
    size_t pendingChunk_ = 0;
    // Whether the gathered rows changed only in the field the table stores apart.
    bool onlyApartChanged_ = false;
};

StateMerge::StateMerge(const TableState& base, int64_t autoIncCounter, MergeOutcome& outcome)
    : outcome_(outcome) {
    out_.autoIncCounter = std::max(base.autoIncCounter, autoIncCounter);
    out_.schema = base.schema;
    out_.indexes = base.indexes;
    out_.apartField = base.apartField;
    out_.chunks = base.chunks;
    copied_.assign(out_.chunks.size(), nullptr);
}

bool StateMerge::locate(uint64_t id, size_t& ci, size_t& ri) {
    ci = hint_;
    const bool found = locateRow(out_.chunks, id, ci, ri, true);
    hint_ = ci;
    return found;
}

// A chunk whose rows are deleted or added: no filter verdict of it holds any more.
// With forDelete, the copy keeps what the data file stores of the chunk and the filter verdicts,
// which the delete renumbers.
Chunk& StateMerge::writable(size_t ci, bool forDelete) {
    if (!copied_[ci]) {
        auto copy = std::make_shared<Chunk>(*out_.chunks[ci]);
        copied_[ci] = copy.get();
        out_.chunks[ci] = std::move(copy);
    }
    Chunk& c = *copied_[ci];
    if (!forDelete) {
        c.filterHits.clear();
        c.forgetStored();
    }
    return c;
}

// Rows of another chunk than the one gathered for: that one is rebuilt first.
void StateMerge::gatherFor(size_t ci) {
    if (ci == pendingChunk_) return;
    storeReplacements();
    pendingChunk_ = ci;
}

void StateMerge::gather(size_t ri, RowPtr row, const FieldSet& changed) {
    if (pending_.empty()) {
        keptHits_.assign(out_.chunks[pendingChunk_]->filterHits.size(), 1);
        onlyApartChanged_ = out_.apartField >= 0;
    }
    if (onlyApartChanged_ && !changed.onlyOf(out_.apartField)) onlyApartChanged_ = false;
    const auto& hits = out_.chunks[pendingChunk_]->filterHits;
    for (size_t h = 0; h < hits.size(); ++h)
        if (keptHits_[h])
            for (int f : hits[h].readFields)
                if (changed.has(f)) keptHits_[h] = 0;
    pending_.emplace_back(ri, std::move(row));
}

void StateMerge::storeReplacements() {
    if (pending_.empty()) return;
    if (Chunk* c = copied_[pendingChunk_]) {
        for (auto& [ri, row] : pending_) c->rows[ri] = std::move(row);
        c->filterHits.clear();
        if (!onlyApartChanged_) c->forgetStored();
        c->apartKey = 0;
    } else {
        auto byPosition = [](const auto& a, const auto& b) { return a.first < b.first; };
        if (!std::is_sorted(pending_.begin(), pending_.end(), byPosition))
            std::sort(pending_.begin(), pending_.end(), byPosition);
        const std::vector<RowPtr>& rows = out_.chunks[pendingChunk_]->rows;
        auto copy = std::make_shared<Chunk>();
        // The stored rows still hold when only the field kept apart changed.
        if (onlyApartChanged_) copy->keepStoredRowsOf(*out_.chunks[pendingChunk_]);
        copy->rows.reserve(rows.size());
        auto next = pending_.begin();
        for (size_t ri = 0; ri < rows.size(); ++ri) {
            if (next != pending_.end() && next->first == ri)
                copy->rows.push_back(std::move((next++)->second));
            else
                copy->rows.push_back(rows[ri]);
        }
        const auto& hits = out_.chunks[pendingChunk_]->filterHits;
        for (size_t h = 0; h < hits.size(); ++h)
            if (keptHits_[h]) copy->filterHits.push_back(hits[h]);
        copied_[pendingChunk_] = copy.get();
        out_.chunks[pendingChunk_] = std::move(copy);
    }
    pending_.clear();
}

void StateMerge::replaceModified(const std::vector<ModifiedRow>& modified) {
    for (const ModifiedRow& m : modified) {
        size_t ci, ri;
        if (!locate(m.row->rowId(), ci, ri)) continue;
        gatherFor(ci);
        const Row* storedRow = out_.chunks[ci]->rows[ri].get();
        // Untouched by others since the dataset loaded it, the row is stored as the dataset has
        // it (and differs from the stored one, since its fields do).
        if (storedRow == m.loaded || storedRow->sameCells(*m.loaded)) {
            gather(ri, RowPtr(m.row), m.fields);
            continue;
        }
        const RowPtr stored = out_.chunks[ci]->rows[ri];
        RowPtr merged = overlaidRow(m, stored, *out_.schema, outcome_);
        // The merged row differs from the stored one in the dataset's fields only.
        if (merged != stored) gather(ri, std::move(merged), m.fields);
    }
}

void StateMerge::renewChangedInPlace(const std::vector<uint64_t>& ids, int field) {
    if (ids.empty()) return;
    FieldSet changed;
    changed.add(field);
    for (uint64_t id : ids) {
        size_t ci, ri;
        if (!locate(id, ci, ri)) continue;
        gatherFor(ci);
        gather(ri, out_.chunks[ci]->rows[ri], changed);
    }
}

void StateMerge::deleteRows(const std::vector<uint64_t>& ids) {
    // The deleted rows are found first and each chunk closes up behind them once.
    std::vector<std::pair<size_t, size_t>> gone;  // chunk, row
    gone.reserve(ids.size());
    for (uint64_t id : ids) {
        size_t ci, ri;
        if (locate(id, ci, ri)) gone.emplace_back(ci, ri);
    }
    std::sort(gone.begin(), gone.end());
    gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
    for (size_t k = 0; k < gone.size();) k = closeUp(gone, k);
    dropEmptyChunks();
}

// Removes from the chunk of gone[k] its rows listed from k on; the index after them. A chunk whose
// rows the data file stores keeps them there and lists the positions of the rows taken, unless
// that would leave too few (kGoneRewrite): then its rows are stored anew. The verdicts of filters
// on the rows left still hold, at their new positions.
size_t StateMerge::closeUp(const std::vector<std::pair<size_t, size_t>>& gone, size_t k) {
    const size_t ci = gone[k].first;
    Chunk& c = writable(ci, true);
    const size_t first = k;
    // The chunk's rows and the rows already gone, merged in stored order: p is a row's position
    // in the stored segment.
    std::vector<uint32_t> nowGone;
    const bool listGone = c.storedKey != 0;
    if (listGone) nowGone.reserve(c.gone.size() + c.rows.size() / 2);
    auto wasGone = c.gone.begin();
    uint32_t p = 0;
    size_t kept = 0;
    for (size_t ri = 0; ri < c.rows.size(); ++ri, ++p) {
        for (; wasGone != c.gone.end() && *wasGone == p; ++wasGone, ++p) nowGone.push_back(p);
        if (k < gone.size() && gone[k].first == ci && gone[k].second == ri) {
            ++k;
            if (listGone) nowGone.push_back(p);
            continue;
        }
        if (kept != ri) c.rows[kept] = std::move(c.rows[ri]);
        ++kept;
    }
    for (; wasGone != c.gone.end(); ++wasGone) nowGone.push_back(*wasGone);
    c.rows.resize(kept);
    for (FilterHits& hits : c.filterHits) {
        // Each hit moves up by the rows taken before it; a hit taken goes.
        size_t taken = first, out = 0;
        for (uint32_t pos : hits.rows) {
            while (taken < k && gone[taken].second < pos) ++taken;
            if (taken < k && gone[taken].second == pos) continue;
            hits.rows[out++] = uint32_t(pos - (taken - first));
        }
        hits.rows.resize(out);
    }
    if (!listGone) return k;
    if (kept * kGoneRewrite < kept + nowGone.size()) {
        c.forgetStored();
    } else {
        c.gone = std::move(nowGone);
        c.goneKey = 0;
    }
    return k;
}

// Every chunk keeps a first id to search by.
void StateMerge::dropEmptyChunks() {
    out_.chunks.erase(std::remove_if(out_.chunks.begin(), out_.chunks.end(),
                                     [](const auto& c) { return c->rows.empty(); }),
                      out_.chunks.end());
    copied_.assign(out_.chunks.size(), nullptr);
}

void StateMerge::appendInserted(const std::vector<RowPtr>& rows) {
    AscendingIds ascending(outcome_);
    if (!out_.chunks.empty()) ascending.startAfter(out_.chunks.back()->rows.back()->rowId());
    for (const RowPtr& given : rows) {
        RowPtr row = ascending(given);
        if (out_.chunks.empty() || out_.chunks.back()->rows.size() >= kChunkRows) {
            out_.chunks.push_back(std::make_shared<Chunk>());
            copied_.push_back(out_.chunks.back().get());
        }
        writable(out_.chunks.size() - 1).rows.push_back(row);
    }
}

}  // namespace

TableState mergeChanges(const TableState& base, const ChangeSet& changes, MergeOutcome& outcome) {
    if (changes.replace) return replacedState(base, changes, outcome);
    StateMerge merge(base, changes.autoIncCounter, outcome);
    merge.replaceModified(changes.modified);
    merge.renewChangedInPlace(changes.changedInPlace, changes.inPlaceField);
    merge.storeReplacements();
    merge.deleteRows(changes.deleted);
    merge.appendInserted(changes.inserted);
    return merge.take();
}

}  // namespace pelmora::engine
