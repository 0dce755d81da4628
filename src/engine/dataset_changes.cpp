/*
 * Keeps a Dataset tied to a bound table, logs its unsaved changes, and runs the editing operations
 * that feed that log. attach loads the table's rows, or only those matching a filter, into rows_.
 * When it loads every row it notes in rowsChunks_ which chunk each run of rows came from, so a
 * later reattach can reuse those rows. Each edit puts a new row pointer into rows_ and records the
 * change through logChange in inserted_, modifiedFrom_, deleted_ and postedAt_, while placeRow
 * keeps view_, the filtered and ordered positions into rows_, in step. changeSet turns the log
 * into what the store saves, changesSaved takes the stored rows and hands the log back as a
 * snapshot, and restoreChangeLog reapplies that snapshot when a save is undone. While replace_ is
 * set no log is kept and every live row is saved as the whole table.
 */
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "base/gbk.h"
#include "engine/dataset.h"
#include "engine/dataset_text.h"

namespace pelmora::engine {

// ---------------------------------------------------------------- binding and change log

Status Dataset::attach(std::shared_ptr<BoundTable> table, std::string filter, bool matchingOnly) {
    const TableState& st = table->state();
    std::unique_ptr<Filter> only;
    // A matching-only attach falls back to loading every row when the filter is blank, the table
    // has no schema or the filter does not compile; only is left empty in each of these cases.
    if (matchingOnly && !(!trimBlanks(filter).empty() && st.schema && Filter::compile(filter, *st.schema, only)))
        only.reset();
    std::vector<RowPtr> rows;
    if (only) {
        for (const auto& chunk : st.chunks)
            for (uint32_t i : MatchingRows(*chunk, st.schema, filter, *only)) rows.push_back(chunk->rows[i]);
    } else {
        // Reattaching to the table already bound lets rowsOfChunks move rows the dataset still
        // holds instead of taking them from the chunks again; this reads rows_ and rowsChunks_, so
        // it runs before close() below.
        rows = table == binding_ ? rowsOfChunks(st) : st.allRows();
    }
    bindTo(std::move(table));
    if (state_ != State::Inactive) close();
    filterText_ = std::move(filter);
    filtered_ = !trimBlanks(filterText_).empty();
    // These two only tell setRows where its rows came from and are cleared as soon as it returns.
    attachingChunks_ = only ? nullptr : &st.chunks;
    attachingMatches_ = bool(only);
    Status s = setRows(st.schema, st.indexes, std::move(rows));
    attachingChunks_ = nullptr;
    attachingMatches_ = false;
    // rows_ then lines up chunk by chunk with the table, which rowsOfChunks relies on later; a
    // filtered load records no chunks.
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
        // A chunk that no longer exists is left out, but its row count still moves the offset so
        // later chunks keep their true start.
        if (const auto chunk = held.chunk.lock()) heldAt.emplace(chunk.get(), offset);
        offset += held.rows;
    }
    // Held rows are reused only while browsing with no unsaved changes and when the held chunks
    // cover rows_ exactly; e.g. chunks of 3 and 2 rows start at 0 and 3, and rows_ must have 5
    // rows.
    if (state_ != State::Browse || hasChanges() || offset != rows_.size()) heldAt.clear();
    std::vector<RowPtr> rows;
    rows.reserve(st.rowCount());
    for (const auto& chunk : st.chunks) {
        const auto it = heldAt.find(chunk.get());
        if (it == heldAt.end()) {
            rows.insert(rows.end(), chunk->rows.begin(), chunk->rows.end());
            continue;
        }
        // The rows are moved out, leaving these rows_ entries empty; the caller replaces rows_
        // with the result.
        for (size_t i = 0; i < chunk->rows.size(); ++i) rows.push_back(std::move(rows_[it->second + i]));
    }
    return rows;
}

ChangeSet Dataset::changeSet(bool forceReplace) const {
    ChangeSet cs;
    cs.replace = replace_ || forceReplace;
    cs.schema = schema_ ? schema_ : std::make_shared<const Schema>(fieldDefs_);
    cs.indexes = indexDefs_;
    // The saved counter takes the higher of the local one and the table's, so a save never sets
    // auto-increment numbers back.
    cs.autoIncCounter = binding_ ? std::max(localCounter_, binding_->handedOut()) : localCounter_;
    if (cs.replace) {
        cs.rows.reserve(liveRows_);
        // Deleted rows stay in rows_ as empty pointers and are skipped; liveRows_ counts the rest.
        for (const RowPtr& r : rows_)
            if (r) cs.rows.push_back(r);
        return cs;
    }
    // With only deletions logged, no row needs visiting.
    if (inserted_.empty() && modifiedFrom_.empty()) {
        cs.deleted = deleted_;
        return cs;
    }
    cs.inserted.reserve(inserted_.size());
    cs.modified.reserve(modifiedFrom_.size());
    size_t insertedSeen = 0, modifiedSeen = 0;
    // Sorts a visited row: logged inserts go out whole, a logged change is compared with the row
    // as loaded, and rows not in the log are ignored.
    auto take = [&](const RowPtr& r) {
        const uint64_t id = r->rowId();
        if (inserted_.count(id)) {
            cs.inserted.push_back(r);
            ++insertedSeen;
            return;
        }
        const RowPtr* loaded = modifiedFrom_.get(id);
        if (!loaded) return;
        ++modifiedSeen;
        FieldSet fields;
        // A value of 0 or more means every logged change touched that one field, so a single cell
        // is compared instead of the whole row.
        if (onlyFieldChanged_ >= 0) {
            if (!r->sameCellAt(**loaded, onlyFieldChanged_))
                fields.add(onlyFieldChanged_);
        } else {
            fields = Row::changedFields(**loaded, *r);
        }
        // A row edited back to its loaded values yields no fields and is not saved.
        if (!fields.empty()) cs.modified.push_back({r.get(), loaded->get(), std::move(fields)});
    };
    // The posted positions, in stored order, find every changed row unless the log was restored
    // from elsewhere; then (the counts tell) all rows are visited. When many rows were posted,
    // one walk over all rows costs less than sorting their positions.
    const bool few = postedAt_.size() * 8 < rows_.size();
    // E.g. 10 posted positions over 100 rows: 80 < 100, so only those positions are visited.
    if (few) {
        std::vector<size_t> at = postedAt_;
        if (!std::is_sorted(at.begin(), at.end())) std::sort(at.begin(), at.end());
        // A row posted more than once has its position logged more than once; duplicates would
        // make take add it twice.
        at.erase(std::unique(at.begin(), at.end()), at.end());
        for (size_t pos : at)
            if (pos < rows_.size() && rows_[pos]) take(rows_[pos]);
    }
    // The walk over all rows starts from empty lists, since take would otherwise add the rows
    // already found a second time.
    if (!few || insertedSeen != inserted_.size() || modifiedSeen != modifiedFrom_.size()) {
        cs.inserted.clear();
        cs.modified.clear();
        for (const RowPtr& r : rows_)
            if (r) take(r);
    }
    cs.deleted = deleted_;
    return cs;
}

namespace {
// Each row whose id is a key of byOld is replaced by the mapped row; empty entries and unknown ids
// stay as they are.
void renameRows(std::vector<RowPtr>& rows, const std::unordered_map<uint64_t, RowPtr>& byOld) {
    for (RowPtr& r : rows)
        if (r) {
            auto it = byOld.find(r->rowId());
            if (it != byOld.end()) r = it->second;
        }
}
}  // namespace

ChangeLogSnapshot Dataset::changesSaved(std::shared_ptr<BoundTable> table,
                                        const MergeOutcome& outcome) {
    // Rows the store gave new ids get the renamed rows; rows_ then no longer matches the chunks,
    // and the calculated-field cache may point at an old row.
    if (!outcome.renamed.empty()) {
        std::unordered_map<uint64_t, RowPtr> byOld;
        for (const auto& [id, row] : outcome.renamed) byOld.emplace(id, row);
        renameRows(rows_, byOld);
        rowsChunks_.clear();
        calcCacheRow_ = nullptr;
    }
    // postedAt_ is still intact here and serves as the hint for where the stored rows lie.
    takeStoredRows(outcome.learned, postedAt_);
    // The log is moved into the snapshot, and the clears below leave the moved-from members empty
    // for the next round of changes.
    ChangeLogSnapshot log{replace_, std::move(inserted_), std::move(modifiedFrom_),
                          std::move(deleted_)};
    bindTo(std::move(table));
    replace_ = false;
    inserted_.clear();
    modifiedFrom_.clear();
    onlyFieldChanged_ = kNoChangeLogged;
    deleted_.clear();
    postedAt_.clear();
    return log;
}

void Dataset::takeStoredRows(const std::vector<RowPtr>& stored, const std::vector<size_t>& hint) {
    if (stored.empty()) return;
    std::unordered_map<uint64_t, const RowPtr*> byId;
    // Each stored entry is set to null once taken, so a second row with the same id takes nothing.
    for (const RowPtr& r : stored) byId.emplace(r->rowId(), &r);
    size_t taken = 0;
    auto take = [&](size_t pos) {
        RowPtr& row = rows_[pos];
        if (!row) return;
        const auto it = byId.find(row->rowId());
        if (it == byId.end() || !it->second) return;
        row = *it->second;
        it->second = nullptr;
        ++taken;
    };
    for (size_t pos : hint)
        if (pos < rows_.size()) take(pos);
    // The hint positions can miss rows, so a full walk finds the rest.
    if (taken < stored.size())
        for (size_t pos = 0; pos < rows_.size(); ++pos) take(pos);
    if (taken == 0) return;
    rowsChunks_.clear();
    // The stored rows may sort or filter otherwise than the dataset's.
    rebuildViewAtCurrentRow();
}

void Dataset::restoreChangeLog(const ChangeLogSnapshot& log, std::shared_ptr<BoundTable> binding,
                               const std::vector<std::pair<uint64_t, RowPtr>>& renamed) {
    // Rows and changes made since the save follow the rows back to their ids before it.
    std::unordered_map<uint64_t, uint64_t> oldIdOf;
    if (!renamed.empty()) {
        // Maps each new id to a copy of the row under its id from before the save, so renameRows
        // turns rows back.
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
    bindTo(std::move(binding));
    // A replace save, undone or pending, means nothing can be logged row by row, so the log is
    // dropped.
    if (replace_ || log.replace) {
        // The rows will replace the table as a whole: every row is saved again.
        replace_ = true;
        inserted_.clear();
        modifiedFrom_.clear();
        onlyFieldChanged_ = kNoChangeLogged;
        deleted_.clear();
        postedAt_.clear();
        return;
    }
    // The undone save's changes are unsaved again, together with the changes made since: a row
    // inserted by the undone save stays an insert (and, deleted since, is forgotten), a row
    // changed by it stays changed unless deleted since.
    IdSet inserted = log.inserted;
    IdMap<RowPtr> modified = log.modified;
    std::vector<uint64_t> deleted = log.deleted;
    for (uint64_t id : inserted_) inserted.insert(before(id));
    modifiedFrom_.forEach([&](uint64_t id, const RowPtr& loaded) {
        if (!inserted.count(before(id))) modified.insert(before(id), loaded);
    });
    for (uint64_t id : deleted_) {
        const uint64_t old = before(id);
        // A row inserted and then deleted was never in the store, so it leaves no trace.
        if (inserted.erase(old)) continue;
        // A loaded row deleted since drops its change and is logged as deleted under its id before
        // the save.
        modified.erase(old);
        deleted.push_back(old);
    }
    // The dataset's rows hold what that save merged them with: they are changed against the rows
    // the store holds again, not against older ones.
    if (binding_)
        modified.forEach([&](uint64_t id, RowPtr& loaded) {
            // A row the store no longer holds keeps the loaded row it had in the log.
            if (RowPtr stored = binding_->state().rowById(id)) loaded = std::move(stored);
        });
    inserted_ = std::move(inserted);
    modifiedFrom_ = std::move(modified);
    // The rows count as changed against other rows now: any of their fields may differ.
    onlyFieldChanged_ = -1;
    deleted_ = std::move(deleted);
}

bool Dataset::hasChanges() const {
    // In replace mode every active dataset counts as changed, since the whole table is saved.
    return replace_ ? active()
                    : (!inserted_.empty() || !modifiedFrom_.empty() || !deleted_.empty());
}

// Forgets the log without a snapshot; the rows themselves stay as edited.
void Dataset::mergeChangeLog() {
    inserted_.clear();
    modifiedFrom_.clear();
    onlyFieldChanged_ = kNoChangeLogged;
    deleted_.clear();
    postedAt_.clear();
}

void Dataset::postOrDrop() {
    if (state_ == State::Edit || state_ == State::Insert) {
        // An untouched buffer is dropped rather than posted, so nothing is logged for it.
        if (modified_) post();
        else cancel();
    }
}

// ---------------------------------------------------------------- editing

void Dataset::newRecord() {
    // Without a handler the new row starts with every field null.
    if (!onNewRecord_) return;
    onNewRecord_(*this);
    // What the handler filled in is the new row's starting point, not a change of the user's.
    modified_ = false;
}

void Dataset::append() {
    requireActive();
    checkBrowseMode();
    buf_.assign(size_t(dataFieldCount()), Value());
    editOld_ = RowPtr();
    // A hint of -1 makes an unordered view place the new row last.
    insertHint_ = -1;
    modified_ = false;
    state_ = State::Insert;
    newRecord();
    notify(DatasetEvent::Kind::StateChanged);
}

void Dataset::insert() {
    requireActive();
    checkBrowseMode();
    buf_.assign(size_t(dataFieldCount()), Value());
    editOld_ = RowPtr();
    // An unordered view puts the new row at the cursor; an empty view has no cursor row to take
    // its place.
    insertHint_ = view_.empty() ? -1 : cur_;
    modified_ = false;
    state_ = State::Insert;
    newRecord();
    notify(DatasetEvent::Kind::StateChanged);
}

void Dataset::edit() {
    requireActive();
    if (state_ == State::Edit || state_ == State::Insert) return;
    const Row* r = currentRow();
    // With no current row, editing starts an insert instead.
    if (!r) {
        insert();
        return;
    }
    // The row as it was is kept, for its id and so bound datasets can tell this row is being
    // edited.
    editOld_ = RowPtr(r);
    buf_.resize(size_t(dataFieldCount()));
    for (int f = 0; f < dataFieldCount(); ++f) buf_[size_t(f)] = r->valueAt(f, schema_->at(f).type);
    modified_ = false;
    state_ = State::Edit;
    notify(DatasetEvent::Kind::StateChanged);
}

int64_t Dataset::nextAutoInc() {
    if (binding_) return binding_->reserveAutoInc();
    // Pre-increment: a counter of 0 hands out 1 first.
    return ++localCounter_;
}

void Dataset::post() {
    if (state_ != State::Edit && state_ != State::Insert) return;
    const int ai = schema_->autoIncField();
    if (ai >= 0) {
        Value& v = buf_[size_t(ai)];
        // An explicit value is passed on so numbers handed out later go past it.
        if (v.isNull()) v = Value(nextAutoInc());
        else if (binding_) binding_->noteAutoInc(v.intValue());
        else localCounter_ = std::max(localCounter_, v.intValue());
    }
    // The check throws before anything changes, so the dataset stays in Edit or Insert with its
    // buffer.
    for (int f = 0; f < dataFieldCount(); ++f)
        if (schema_->at(f).required && buf_[size_t(f)].isNull())
            throw EngineError("字段" + schema_->at(f).name + "必须有值。");
    rowsChunks_.clear();
    if (state_ == State::Edit) {
        const uint64_t id = editOld_->rowId();
        // The new row keeps the edited row's id, so the store sees a change rather than an insert.
        RowPtr row = Row::make(*schema_, buf_, id);
        size_t pos = view_[size_t(cur_)];
        // Field -1 marks a change that may touch any field.
        logChange(rows_[pos], pos, -1);
        rows_[pos] = row;
        state_ = State::Browse;
        editOld_ = RowPtr();
        buf_.clear();
        modified_ = false;
        placeRow(pos, cur_, -1);
    } else {
        RowPtr row = Row::make(*schema_, buf_, newRowId());
        rows_.push_back(row);
        ++liveRows_;
        // In replace mode the insert is not logged; the row is saved with all rows.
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

void Dataset::bindTo(std::shared_ptr<BoundTable> table) {
    // Binding the same table again is a no-op, so the table's list never holds this dataset twice.
    if (table == binding_) return;
    if (binding_) {
        auto& list = binding_->datasets_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    binding_ = std::move(table);
    if (binding_) binding_->datasets_.push_back(this);
}

void Dataset::requireFloatField(int field) const {
    if (field < 0 || field >= dataFieldCount() || !isFloatType(schema_->at(field).type))
        throw EngineError("not a float field");
}

void Dataset::setFloatAt(int viewPos, int field, double value) {
    requireActive();
    checkBrowseMode();
    if (viewPos < 0 || viewPos >= int(view_.size())) throw EngineError("row position out of range");
    requireFloatField(field);
    // The new row is built from the one at this view position and logged against field.
    replaceRowAt(viewPos, Row::withFloatAt(*rows_[view_[size_t(viewPos)]], field, value), field);
}

void Dataset::setFloatsAt(int field, const std::vector<std::pair<int, double>>& values) {
    requireActive();
    checkBrowseMode();
    requireFloatField(field);
    std::vector<size_t> at;
    at.reserve(values.size());
    // Every position is checked before any row changes, so a bad one leaves all rows as they were.
    for (const auto& [viewPos, value] : values) {
        if (viewPos < 0 || viewPos >= int(view_.size()))
            throw EngineError("row position out of range");
        // Positions are resolved against the view before any change, since the view moves only
        // after the loop.
        at.push_back(view_[size_t(viewPos)]);
    }
    if (!replace_) {
        modifiedFrom_.reserve(modifiedFrom_.size() + values.size());
        postedAt_.reserve(postedAt_.size() + values.size());
    }
    for (size_t i = 0; i < at.size(); ++i) {
        RowPtr row = Row::withFloatAt(*rows_[at[i]], field, values[i].second);
        logChange(rows_[at[i]], at[i], field);
        rows_[at[i]] = std::move(row);
    }
    rowsChunks_.clear();
    calcCacheRow_ = nullptr;
    // Only a filter or order that reads the field can move rows, so otherwise a reset notification
    // redraws them in place.
    if (viewReads(field)) {
        rebuildViewAtCurrentRow();
    } else {
        notify(DatasetEvent::Kind::Reset);
    }
    notify(DatasetEvent::Kind::StateChanged);
}

InPlaceCells Dataset::setFloatsInPlace(int field, const std::vector<std::pair<int, double>>& values) {
    requireActive();
    checkBrowseMode();
    requireFloatField(field);
    for (const auto& value : values)
        if (value.first < 0 || value.first >= int(view_.size())) throw EngineError("row position out of range");
    InPlaceCells done;
    // done records the table, field and dataset, and alive_ tells it whether the dataset still
    // exists.
    done.table_ = binding_;
    done.field_ = field;
    done.dataset_ = this;
    done.datasetAlive_ = alive_;
    // Without a binding, or in replace mode, the values are copied the usual way and done carries
    // no cells.
    if (!binding_ || replace_) {
        setFloatsAt(field, values);
        return done;
    }
    // Rows that a bound dataset keeps as they were: the rows its changes count from and the row
    // it is editing.
    std::unordered_set<const Row*> kept;
    for (const Dataset* d : binding_->datasets()) {
        d->modifiedFrom_.forEach([&kept](uint64_t, const RowPtr& r) { kept.insert(r.get()); });
        if (d->editOld_) kept.insert(d->editOld_.get());
    }
    // Whether the table stores each row as it lies, asked in ascending ids: the values come in
    // the ledger's order, and the store's search then finds each id next to the last one.
    const TableState& stored = binding_->state();
    std::vector<std::pair<uint64_t, uint32_t>> byId;
    byId.reserve(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        byId.emplace_back(rows_[view_[size_t(values[i].first)]]->rowId(), uint32_t(i));
    std::sort(byId.begin(), byId.end());
    std::vector<bool> inStore(values.size());
    size_t chunkHint = 0, rowHint = 0;
    for (const auto& [id, i] : byId)
        inStore[i] = stored.holds(*rows_[view_[size_t(values[i].first)]], chunkHint, rowHint);
    byId = {};
    std::vector<std::pair<int, double>> copied;
    done.cells_.reserve(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        const auto& [viewPos, value] = values[i];
        const RowPtr& row = rows_[view_[size_t(viewPos)]];
        const uint64_t id = row->rowId();
        // Rows this or another bound dataset logs, keeps or edits, and rows the store does not
        // hold as they lie, are changed by copy and logged; the rest go to done as cells to change
        // in the stored row itself.
        if (inserted_.count(id) || modifiedFrom_.count(id) || kept.count(row.get()) || !inStore[i])
            copied.emplace_back(viewPos, value);
        else
            done.change(row, value);
    }
    // The positions are those of the view before any change: the view is only rebuilt below.
    if (!copied.empty()) setFloatsAt(field, copied);
    return done;
}

void Dataset::rowsChangedInPlace(int field) {
    // No log entry is made: the rows themselves changed, so only the cache and the view are
    // refreshed.
    if (!active()) return;
    calcCacheRow_ = nullptr;
    if (viewReads(field)) rebuildViewAtCurrentRow();
    else notify(DatasetEvent::Kind::Reset);
}

void Dataset::setFloatsOfRows(int field, const std::vector<std::pair<uint64_t, double>>& values) {
    if (!active() || values.empty()) return;
    IdMap<double> wanted;
    wanted.reserve(values.size());
    for (const auto& [id, value] : values) wanted.insert(id, value);
    std::vector<std::pair<int, double>> at;
    // Ids not in the view are skipped; view positions are gathered in view order for setFloatsAt.
    for (size_t pos = 0; pos < view_.size(); ++pos)
        if (const double* value = wanted.get(rows_[view_[pos]]->rowId())) at.emplace_back(int(pos), *value);
    if (!at.empty()) setFloatsAt(field, at);
}

void Dataset::setBytesAt(int viewPos, int field, std::string_view bytes) {
    requireActive();
    checkBrowseMode();
    if (viewPos < 0 || viewPos >= int(view_.size())) throw EngineError("row position out of range");
    if (field < 0 || field >= dataFieldCount() || !isBytesType(schema_->at(field).type))
        throw EngineError("not a string, memo or blob field");
    const FieldDef& def = schema_->at(field);
    // Only string fields with a positive size are cut, by gbk::cutBytes, to at most def.size
    // bytes; memo and blob values keep every byte.
    if (def.type == FieldType::String && def.size > 0 && bytes.size() > size_t(def.size))
        bytes = gbk::cutBytes(bytes, size_t(def.size));
    replaceRowAt(viewPos, Row::withBytesAt(*rows_[view_[size_t(viewPos)]], *schema_, field, bytes),
                 field);
}

void Dataset::logChange(const RowPtr& before, size_t rowPos, int field) {
    if (replace_) return;
    // E.g. field 3 changed twice keeps 3; a later change of field 5 turns it to -1, which sticks
    // until the log is cleared.
    if (onlyFieldChanged_ != field)
        onlyFieldChanged_ = onlyFieldChanged_ == kNoChangeLogged ? field : -1;
    const uint64_t id = before->rowId();
    // The first change of a loaded row keeps the row as loaded; later ones change nothing here.
    if (!inserted_.count(id)) modifiedFrom_.insert(id, before);
    postedAt_.push_back(rowPos);
}

bool Dataset::viewReads(int field) const {
    // A filter handler may read any field, so its presence alone means the view could change.
    if (filtered_ && (onFilterRecord_ || (filterExpr_ && filterExpr_->reads(field)))) return true;
    return std::any_of(order_.begin(), order_.end(),
                       [field](const SortKey& k) { return k.field == field; });
}

void Dataset::replaceRowAt(int viewPos, RowPtr row, int field) {
    const size_t pos = view_[size_t(viewPos)];
    logChange(rows_[pos], pos, field);
    rows_[pos] = std::move(row);
    rowsChunks_.clear();
    if (viewReads(field)) {
        placeRow(pos, viewPos, -1);
    } else {
        // Neither the filter nor the order reads the field: the row stays where it is.
        calcCacheRow_ = nullptr;
        notify(DatasetEvent::Kind::RowChanged, viewPos);
        setCursor(viewPos);
    }
    notify(DatasetEvent::Kind::StateChanged);
}

// Puts a posted row where the view's filter and order want it and moves the cursor to it.
void Dataset::placeRow(size_t rowPos, int oldViewPos, int insertHint) {
    calcCacheRow_ = nullptr;
    const bool visible = passesFilter(rowPos);
    if (oldViewPos >= 0) {
        bool inPlace = visible;
        // The row stays put if it still sorts after its left neighbour and before its right one.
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
        // The row is taken out and, if still visible, placed again below by its new key.
        view_.erase(view_.begin() + oldViewPos);
        notify(DatasetEvent::Kind::RowRemoved, oldViewPos);
        if (!visible) {
            // A row the filter now hides leaves the cursor at its old position, which the next row
            // now holds.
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
        // upper_bound places the row after any rows with an equal key.
        auto it = std::upper_bound(view_.begin(), view_.end(), uint32_t(rowPos),
                                   [this](uint32_t a, uint32_t b) { return lessInView(a, b); });
        at = int(it - view_.begin());
    } else {
        // A hint beyond the view's end, or -1, places the row last.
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
    // Redraws the cursor row, which shows its stored values again.
    notify(DatasetEvent::Kind::RowChanged, cur_);
}

int Dataset::deleteRows(std::vector<int> viewPositions) {
    requireActive();
    if (state_ == State::Edit || state_ == State::Insert) cancel();
    // Sorting and removing duplicates lets one walk match positions in order.
    std::sort(viewPositions.begin(), viewPositions.end());
    viewPositions.erase(std::unique(viewPositions.begin(), viewPositions.end()), viewPositions.end());
    if (viewPositions.empty()) return 0;
    if (viewPositions.front() < 0 || viewPositions.back() >= int(view_.size()))
        throw EngineError("row position out of range");
    if (!replace_) deleted_.reserve(deleted_.size() + viewPositions.size());
    // The view closes up behind the deleted rows as the walk goes.
    size_t kept = 0, next = 0;
    int cursor = cur_;
    for (size_t i = 0; i < view_.size(); ++i) {
        // The cursor follows the kept rows; e.g. five rows, cursor 3, deleting 1 and 3 puts the
        // cursor at 2, on the row that was at 4.
        if (int(i) == cur_) cursor = int(kept);
        if (next < viewPositions.size() && viewPositions[next] == int(i)) {
            ++next;
            RowPtr& row = rows_[view_[i]];
            const uint64_t id = row->rowId();
            // A deleted insert is just forgotten; a loaded row drops any change and is logged as
            // deleted.
            if (!replace_ && inserted_.erase(id) == 0) {
                modifiedFrom_.erase(id);
                deleted_.push_back(id);
            }
            // The slot is emptied, not erased, so the rows_ positions that the view and postedAt_
            // hold stay valid.
            row = RowPtr();
            --liveRows_;
            continue;
        }
        view_[kept++] = view_[i];
    }
    view_.resize(kept);
    rowsChunks_.clear();
    calcCacheRow_ = nullptr;
    notify(DatasetEvent::Kind::Reset);
    setCursor(cursor);
    return int(viewPositions.size());
}

int Dataset::deleteRowsWhere(const std::function<bool(Dataset&)>& doomed) {
    requireActive();
    if (state_ == State::Edit || state_ == State::Insert) cancel();
    std::vector<int> positions;
    {
        // Each row in turn is shown to the predicate as the current one; with no predicate every
        // row is deleted.
        const PeekScope peek(*this);
        for (size_t i = 0; i < view_.size(); ++i) {
            peekRow_ = rows_[view_[i]].get();
            peekPos_ = int(i);
            if (!doomed || doomed(*this)) positions.push_back(int(i));
        }
    }
    return deleteRows(std::move(positions));
}

void Dataset::del() {
    requireActive();
    // Deleting during insert only drops the unposted row.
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
            modifiedFrom_.erase(id);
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

}  // namespace pelmora::engine
