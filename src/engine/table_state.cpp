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

bool TableState::holds(const Row& row, size_t& chunkHint) const {
    size_t ri;
    if (!locateRow(chunks, row.rowId(), chunkHint, ri, true)) return false;
    return chunks[chunkHint]->rows[ri].get() == &row;
}

TableState mergeChanges(const TableState& base, const ChangeSet& changes, MergeOutcome& outcome) {
    auto& renamed = outcome.renamed;
    TableState out;
    out.autoIncCounter = std::max(base.autoIncCounter, changes.autoIncCounter);
    uint64_t lastId = 0;
    auto ascending = [&](const RowPtr& row) {
        if (row->rowId() > lastId) {
            lastId = row->rowId();
            return row;
        }
        RowPtr fresh = Row::withId(*row, newRowId());
        renamed.emplace_back(row->rowId(), fresh);
        lastId = fresh->rowId();
        return fresh;
    };
    if (changes.replace) {
        out.schema = changes.schema;
        out.indexes = changes.indexes;
        std::vector<RowPtr> rows;
        rows.reserve(changes.rows.size());
        for (const RowPtr& r : changes.rows) rows.push_back(ascending(r));
        out.chunks = TableState::chunksOf(rows);
        return out;
    }
    out.schema = base.schema;
    out.indexes = base.indexes;
    out.chunks = base.chunks;

    // Every touched chunk is copied once; copied[ci] is the copy of chunk ci, if made.
    std::vector<Chunk*> copied(out.chunks.size(), nullptr);
    // A chunk whose rows are deleted or added: no filter verdict of it holds any more.
    auto writable = [&](size_t ci) -> Chunk& {
        if (copied[ci]) {
            copied[ci]->filterHits.clear();
            return *copied[ci];
        }
        auto copy = std::make_shared<Chunk>();
        copy->rows = out.chunks[ci]->rows;
        copied[ci] = copy.get();
        out.chunks[ci] = std::move(copy);
        return *copied[ci];
    };
    size_t hint = 0;
    auto locate = [&](uint64_t id, size_t& ci, size_t& ri) {
        ci = hint;
        const bool found = locateRow(out.chunks, id, ci, ri, true);
        hint = ci;
        return found;
    };

    // The rows that replace stored ones are gathered chunk by chunk and each chunk is rebuilt
    // once, so that the rows they replace are not touched (a back-dated entry replaces every row
    // after it). `pending` holds (position, row) for chunk `pendingChunk`; keptHits[h] says
    // whether its filter verdict h still holds: no replacing row changed a field it reads.
    std::vector<std::pair<size_t, RowPtr>> pending;
    std::vector<char> keptHits;
    size_t pendingChunk = 0;
    auto note = [&](size_t ri, RowPtr row, const FieldSet& changed) {
        if (pending.empty()) keptHits.assign(out.chunks[pendingChunk]->filterHits.size(), 1);
        const auto& hits = out.chunks[pendingChunk]->filterHits;
        for (size_t h = 0; h < hits.size(); ++h)
            if (keptHits[h])
                for (int f : hits[h].readFields)
                    if (changed.has(f)) keptHits[h] = 0;
        pending.emplace_back(ri, std::move(row));
    };
    auto flush = [&] {
        if (pending.empty()) return;
        if (Chunk* c = copied[pendingChunk]) {
            for (auto& [ri, row] : pending) c->rows[ri] = std::move(row);
            c->filterHits.clear();
        } else {
            auto byPosition = [](const auto& a, const auto& b) { return a.first < b.first; };
            if (!std::is_sorted(pending.begin(), pending.end(), byPosition))
                std::sort(pending.begin(), pending.end(), byPosition);
            const std::vector<RowPtr>& rows = out.chunks[pendingChunk]->rows;
            auto copy = std::make_shared<Chunk>();
            copy->rows.reserve(rows.size());
            auto next = pending.begin();
            for (size_t ri = 0; ri < rows.size(); ++ri) {
                if (next != pending.end() && next->first == ri)
                    copy->rows.push_back(std::move((next++)->second));
                else
                    copy->rows.push_back(rows[ri]);
            }
            const auto& hits = out.chunks[pendingChunk]->filterHits;
            for (size_t h = 0; h < hits.size(); ++h)
                if (keptHits[h]) copy->filterHits.push_back(hits[h]);
            copied[pendingChunk] = copy.get();
            out.chunks[pendingChunk] = std::move(copy);
        }
        pending.clear();
    };
    for (const ModifiedRow& m : changes.modified) {
        size_t ci, ri;
        if (!locate(m.row->rowId(), ci, ri)) continue;
        if (ci != pendingChunk) {
            flush();
            pendingChunk = ci;
        }
        const Row* storedRow = out.chunks[ci]->rows[ri].get();
        // Untouched by others since the dataset loaded it, the row is stored as the dataset has
        // it (and differs from the stored one, since its fields do).
        if (storedRow == m.loaded || storedRow->sameCells(*m.loaded)) {
            note(ri, RowPtr(m.row), m.fields);
            continue;
        }
        const RowPtr stored = out.chunks[ci]->rows[ri];
        RowPtr merged = Row::overlay(*stored, *m.row, m.fields, *out.schema);
        if (merged->sameCells(*m.row))
            merged = RowPtr(m.row);
        else if (merged->sameCells(*stored))
            merged = stored;
        if (merged.get() != m.row) outcome.learned.push_back(merged);
        // The merged row differs from the stored one in the dataset's fields only.
        if (merged != stored) note(ri, std::move(merged), m.fields);
    }
    // Rows changed in place are their own replacements: their chunks are copied, so that they are
    // stored anew, keeping the verdicts of filters that do not read the field.
    if (!changes.changedInPlace.empty()) {
        FieldSet changed;
        changed.add(changes.inPlaceField);
        for (uint64_t id : changes.changedInPlace) {
            size_t ci, ri;
            if (!locate(id, ci, ri)) continue;
            if (ci != pendingChunk) {
                flush();
                pendingChunk = ci;
            }
            note(ri, out.chunks[ci]->rows[ri], changed);
        }
    }
    flush();
    // The deleted rows are found first and each chunk closes up behind them once.
    std::vector<std::pair<size_t, size_t>> gone;  // chunk, row
    gone.reserve(changes.deleted.size());
    for (uint64_t id : changes.deleted) {
        size_t ci, ri;
        if (locate(id, ci, ri)) gone.emplace_back(ci, ri);
    }
    std::sort(gone.begin(), gone.end());
    gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
    for (size_t k = 0; k < gone.size();) {
        const size_t ci = gone[k].first;
        Chunk& c = writable(ci);
        size_t kept = 0;
        for (size_t ri = 0; ri < c.rows.size(); ++ri) {
            if (k < gone.size() && gone[k].first == ci && gone[k].second == ri) {
                ++k;
                continue;
            }
            if (kept != ri) c.rows[kept] = std::move(c.rows[ri]);
            ++kept;
        }
        c.rows.resize(kept);
    }
    // Drop chunks that became empty so that every chunk has a first id to search by.
    out.chunks.erase(std::remove_if(out.chunks.begin(), out.chunks.end(),
                                    [](const auto& c) { return c->rows.empty(); }),
                     out.chunks.end());
    copied.assign(out.chunks.size(), nullptr);
    if (!out.chunks.empty()) lastId = out.chunks.back()->rows.back()->rowId();
    for (const RowPtr& given : changes.inserted) {
        RowPtr row = ascending(given);
        if (out.chunks.empty() || out.chunks.back()->rows.size() >= kChunkRows) {
            out.chunks.push_back(std::make_shared<Chunk>());
            copied.push_back(out.chunks.back().get());
        }
        writable(out.chunks.size() - 1).rows.push_back(row);
    }
    return out;
}

}  // namespace pelmora::engine
