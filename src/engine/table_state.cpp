#include "engine/table_state.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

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
        FilterHits fresh{schema, filterText, {}};
        for (size_t i = 0; i < chunk.rows.size(); ++i)
            if (filter.matches(*chunk.rows[i])) fresh.rows.push_back(uint32_t(i));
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

}  // namespace

TableState mergeChanges(const TableState& base, const ChangeSet& changes,
                        std::vector<std::pair<uint64_t, RowPtr>>& renamed) {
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

    // Group the edits by chunk so every touched chunk is copied once.
    std::unordered_map<size_t, std::shared_ptr<Chunk>> copies;
    auto writable = [&](size_t ci) -> Chunk& {
        auto it = copies.find(ci);
        if (it != copies.end()) return *it->second;
        auto copy = std::make_shared<Chunk>();
        copy->rows = out.chunks[ci]->rows;
        out.chunks[ci] = copy;
        copies.emplace(ci, copy);
        return *copy;
    };
    auto locate = [&](uint64_t id, size_t& ci, size_t& ri) {
        if (out.chunks.empty()) return false;
        ci = chunkFor(out.chunks, id);
        const auto& rows = out.chunks[ci]->rows;
        auto it = std::lower_bound(rows.begin(), rows.end(), id,
                                   [](const RowPtr& r, uint64_t v) { return r->rowId() < v; });
        if (it == rows.end() || (*it)->rowId() != id) return false;
        ri = size_t(it - rows.begin());
        return true;
    };

    for (const RowPtr& row : changes.modified) {
        size_t ci, ri;
        if (!locate(row->rowId(), ci, ri)) continue;
        if (out.chunks[ci]->rows[ri]->sameCells(*row, *out.schema)) continue;
        writable(ci).rows[ri] = row;
    }
    for (uint64_t id : changes.deleted) {
        size_t ci, ri;
        if (locate(id, ci, ri)) {
            Chunk& c = writable(ci);
            c.rows.erase(c.rows.begin() + long(ri));
        }
    }
    // Drop chunks that became empty so that every chunk has a first id to search by.
    out.chunks.erase(std::remove_if(out.chunks.begin(), out.chunks.end(),
                                    [](const auto& c) { return c->rows.empty(); }),
                     out.chunks.end());
    copies.clear();
    if (!out.chunks.empty()) lastId = out.chunks.back()->rows.back()->rowId();
    for (const RowPtr& given : changes.inserted) {
        RowPtr row = ascending(given);
        if (out.chunks.empty() || out.chunks.back()->rows.size() >= kChunkRows) {
            out.chunks.push_back(std::make_shared<Chunk>());
            copies.emplace(out.chunks.size() - 1, out.chunks.back());
        }
        writable(out.chunks.size() - 1).rows.push_back(row);
    }
    return out;
}

}  // namespace pelmora::engine
