#pragma once
// The saved state of one table inside an open data file's store, and the merge of a dataset's
// changes into it.
//
// A table's rows are kept in chunks of at most kChunkRows rows, in stored order, with strictly
// ascending row ids (decoding hands out ascending ids and inserts get fresh, larger ones), so a
// row is found by binary search. A chunk remembers where the data file stores exactly its rows:
// a save writes only the chunks that the merge touched.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/row.h"
#include "engine/schema.h"

namespace pelmora::engine {

class Dataset;

// Rows per chunk, and so per stored segment: a one-row save recompresses this many rows, and the
// segment map grows with the number of chunks (docs/data-file.md, "The stored table").
constexpr size_t kChunkRows = 512;

// The rows of a chunk that one filter text lets through (their positions in the chunk), and the
// fields the filter reads: a chunk whose rows changed in other fields only keeps the verdicts.
struct FilterHits {
    SchemaPtr schema;
    std::string filterText;
    std::vector<uint32_t> rows;
    std::vector<int> readFields;
};

struct Chunk {
    std::vector<RowPtr> rows;
    // The key under which the data file stores exactly these rows; 0 when they are not stored.
    // In a table that stores a field apart (TableState::apartField), the segment under this key
    // holds the rows without that field's cells, which may have changed since.
    int64_t storedKey = 0;
    // What the last few filter texts made of these rows, so that loading the table again with
    // one of them tests only the rows of chunks changed since: the rows never change, so the
    // verdicts hold as long as the chunk, and a merge hands them on to the chunk that replaces
    // it when its rows changed only in fields the filter does not read. Only the user-interface
    // thread reads or fills them.
    mutable std::vector<FilterHits> filterHits;
    // In a table that stores a field apart: the key under which the data file stores exactly
    // these rows' cells of it (with a null cell for each row in `gone`); 0 when they are not
    // stored.
    int64_t apartKey = 0;
    // With storedKey: the positions, ascending, of the stored segment's rows that have been
    // deleted since; the segment holds rows.size() + gone.size() rows. A delete keeps a chunk's
    // stored rows and lists the rows it took, until too few are left (kGoneRewrite).
    std::vector<uint32_t> gone;
    // The key under which the data file stores exactly `gone`; 0 when it is not stored (and
    // when gone is empty).
    int64_t goneKey = 0;
    // Where the data file stores `from`'s rows (not their cells kept apart) holds for this chunk's
    // rows too: they differ from them only in the field kept apart.
    void keepStoredRowsOf(const Chunk& from) {
        storedKey = from.storedKey;
        gone = from.gone;
        goneKey = from.goneKey;
    }
    // The chunk's rows are to be stored anew: nothing stored holds for them.
    void forgetStored() {
        storedKey = 0;
        apartKey = 0;
        gone.clear();
        goneKey = 0;
    }
};

// A delete that would leave a chunk holding fewer than one row in this many of its stored
// segment's rows has the chunk's rows stored anew instead of listing the rows gone.
constexpr size_t kGoneRewrite = 4;

// How many filter texts a chunk remembers.
constexpr size_t kFilterHitsKept = 4;

class Filter;
// The positions of the chunk's rows that `filter`, compiled from filterText against schema, lets
// through; remembered on the chunk, so asking again with the same text tests no row.
const std::vector<uint32_t>& MatchingRows(const Chunk& chunk, const SchemaPtr& schema,
                                          const std::string& filterText, const Filter& filter);

struct TableState {
    SchemaPtr schema;
    std::vector<IndexDef> indexes;
    // The highest auto-increment value ever handed out in this table.
    int64_t autoIncCounter = 0;
    // The field whose cells the data file stores apart from the rows, -1 for none: a chunk whose
    // rows changed in that field only keeps its stored rows and needs only those cells written.
    int apartField = -1;
    // Chunks are shared between states; a chunk is never changed once a state holding it has
    // been published (a merge copies the chunks it changes).
    std::vector<std::shared_ptr<Chunk>> chunks;

    size_t rowCount() const;
    std::vector<RowPtr> allRows() const;
    // The stored row of that id; null when the table has none.
    RowPtr rowById(uint64_t id) const;
    // Whether the table stores exactly this row object. Asked for rows in ascending id order,
    // pass the same hints each time: the search then starts at the row after the last answer.
    bool holds(const Row& row, size_t& chunkHint, size_t& rowHint) const;
    // Builds chunks from rows in stored order (rows must have ascending ids).
    static std::vector<std::shared_ptr<Chunk>> chunksOf(const std::vector<RowPtr>& rows);
};

// A loaded row that a dataset changed: its new contents and the fields that differ from the row
// as the dataset loaded it (or last learned it from the store). The rows belong to the dataset
// and stay valid until it changes again.
struct ModifiedRow {
    const Row* row;
    // The row the change started from: when the store still holds this very row, nobody else
    // changed it meanwhile.
    const Row* loaded;
    FieldSet fields;  // never empty
};

// What a dataset hands to the store when it is saved.
struct ChangeSet {
    // True when the dataset was created from its definitions or read from a stream: its rows
    // replace the table (definitions, indexes and rows); the counter only ever grows.
    bool replace = false;
    SchemaPtr schema;
    std::vector<IndexDef> indexes;
    std::vector<RowPtr> rows;      // replace: every row, in stored order
    std::vector<RowPtr> inserted;  // merge: new rows, in insertion order (ascending ids)
    std::vector<ModifiedRow> modified;  // merge: changed loaded rows (same row ids)
    std::vector<uint64_t> deleted; // merge: ids of loaded rows deleted
    int64_t autoIncCounter = 0;    // highest value the dataset itself assigned or saw
    // merge: stored rows whose field `inPlaceField` was changed where they lie (engine/in_place.h),
    // ascending ids: the rows stay, their chunks are stored anew.
    std::vector<uint64_t> changedInPlace;
    int inPlaceField = -1;
};

// What a merge tells the dataset whose changes it stored.
struct MergeOutcome {
    // (id the dataset gave, stored row) for each new row stored under a fresh id.
    std::vector<std::pair<uint64_t, RowPtr>> renamed;
    // The stored rows of changed rows that hold more than the dataset's own row: fields that
    // another dataset saved meanwhile.
    std::vector<RowPtr> learned;
};

// Applies a change set to a saved state. A changed row writes only its changed fields onto the
// stored row, so fields that another dataset saved since this one loaded the row keep their
// values (when both changed a field, this later save wins). A result whose cells equal the
// stored row's is left out, so its chunk stays as stored. A change to a row that is gone is
// dropped (deleted wins), a delete of a row that is gone is ignored. The base is not changed.
// Stored rows keep ascending ids: a new row whose id is not above the table's last id is stored
// under a fresh id.
TableState mergeChanges(const TableState& base, const ChangeSet& changes, MergeOutcome& outcome);

// The live handle of one stored table, shared by the store and every dataset bound to it.
class BoundTable {
public:
    BoundTable(std::string name, TableState state)
        : name_(std::move(name)), state_(std::move(state)) {
        handedOut_ = state_.autoIncCounter;
    }
    const std::string& name() const { return name_; }
    const TableState& state() const { return state_; }
    void setState(TableState s) {
        if (s.autoIncCounter > handedOut_) handedOut_ = s.autoIncCounter;
        state_ = std::move(s);
    }
    // The next auto-increment value: never given before by any dataset of this table.
    int64_t reserveAutoInc() { return ++handedOut_; }
    // Notes a value given elsewhere (an explicit value posted by a dataset).
    void noteAutoInc(int64_t v) {
        if (v > handedOut_) handedOut_ = v;
    }
    int64_t handedOut() const { return handedOut_; }
    // Set when the store no longer holds this table (its data file was closed or the table
    // deleted): bound datasets then save nowhere.
    bool detached = false;
    // The datasets bound to this table, which may hold its rows (kept by Dataset).
    const std::vector<Dataset*>& datasets() const { return datasets_; }

private:
    friend class Dataset;
    std::vector<Dataset*> datasets_;
    std::string name_;
    TableState state_;
    int64_t handedOut_ = 0;
};

}  // namespace pelmora::engine
