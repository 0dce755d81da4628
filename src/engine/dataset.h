#pragma once
// The client dataset: one table held in memory, with a cursor, an edit buffer, a filtered and
// ordered view, calculated and lookup fields, and a log of the changes since it was loaded.
//
// Rows are shared, immutable Row objects (row.h); posting an edit replaces the row object. Only a
// save of one float field recomputed over many rows changes the rows it stores where they lie
// (setFloatsInPlace, engine/in_place.h), and never a row a dataset keeps as it loaded it. A
// dataset loaded from a data file is bound to that file's stored table (table_state.h): its
// auto-increment values come from the table, and saving merges only its own inserts, changes
// and deletes. A dataset created from its definitions, or read from a stream, replaces the
// table when it is saved.
//
// Every dataset belongs to the one user-interface thread.

#include <QDate>
#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/status.h"
#include "engine/filter.h"
#include "engine/id_set.h"
#include "engine/in_place.h"
#include "engine/row.h"
#include "engine/schema.h"
#include "engine/table_state.h"
#include "engine/value.h"

namespace pelmora::engine {

class Dataset;

// The change log of a dataset, kept by a unit of work to undo a save that was rolled back.
struct ChangeLogSnapshot {
    bool replace = true;
    IdSet inserted;
    IdMap<RowPtr> modified;  // id → the row as loaded
    std::vector<uint64_t> deleted;
};

// A field of a dataset by position: data fields first, in stored order, then calculated and
// lookup fields in the order they were added. A cheap handle; valid while the dataset's
// definitions do not change.
class Field {
public:
    Field(Dataset* ds, int index) : ds_(ds), index_(index) {}

    int index() const { return index_; }
    const std::string& name() const;
    FieldType type() const;
    int size() const;
    bool isCalculated() const;  // calculated or lookup

    bool isNull() const;
    Value value() const;
    // Text: GBK strings decoded; integers in decimal; currency and float as the shortest text of
    // at most 15 significant digits; dates "yyyy-MM-dd" (with " HH:mm:ss" when there is a time
    // of day); times "HH:mm:ss"; Booleans "True"/"False"; null "".
    QString asString() const;
    // The stored bytes of a string, memo or blob field; other types: the GBK of asString().
    std::string asBytes() const;
    // Numbers read from any numeric field; from a text field the text is parsed (EngineError
    // when it is not a number). Null reads 0.
    int asInteger() const;
    int64_t asInt64() const;
    double asFloat() const;
    double asCurrency() const { return asFloat(); }
    double asDateTime() const;  // day number
    QDate asDate() const;       // invalid when null
    QDateTime asQDateTime() const;
    bool asBoolean() const;
    Value oldValue() const;  // the value before the current edit; null while inserting

    // Writers need the dataset in edit or insert state (or a calculation event for calculated
    // fields). Strings longer than the field's size are cut at a GBK character boundary; an
    // empty text stores null. Texts for numeric and date fields are parsed; a bad text throws
    // EngineError and leaves the field unchanged.
    void setAsString(const QString& text);
    void setAsBytes(std::string bytes);
    void setAsInteger(int64_t v);
    void setAsFloat(double v);
    void setAsCurrency(double v) { setAsFloat(v); }
    void setAsDateTime(double dayNumber);
    void setAsDate(const QDate& date);
    void setAsQDateTime(const QDateTime& dt);
    void setAsBoolean(bool v);
    void setValue(const Value& v);
    void clear() { setValue(Value()); }

    // Blob contents from and to files and streams (read to the end / written whole); IoError
    // when the file or stream cannot be read or written.
    Status loadFromFile(const QString& path);
    Status saveToFile(const QString& path) const;
    Status loadFromStream(QIODevice& in);
    Status saveToStream(QIODevice& out) const;

private:
    Dataset* ds_;
    int index_;
};

struct DatasetEvent {
    enum class Kind {
        Reset,           // the view changed as a whole (open, close, filter, order, load)
        RowChanged,      // the row at viewPos changed in place
        RowInserted,     // a row appeared at viewPos
        RowRemoved,      // the row at viewPos left the view
        CurrentChanged,  // the cursor moved
        StateChanged,    // browse/edit/insert/inactive
        FieldChanged,    // a field of the edit buffer was written
        Destroyed,
    };
    Kind kind;
    int viewPos = -1;
    int field = -1;
};

class DatasetObserver {
public:
    virtual ~DatasetObserver() = default;
    virtual void datasetEvent(Dataset& ds, const DatasetEvent& e) = 0;
};

class Dataset {
public:
    enum class State { Inactive, Browse, Edit, Insert };

    Dataset();
    ~Dataset();
    Dataset(const Dataset&) = delete;
    Dataset& operator=(const Dataset&) = delete;

    // ---- definitions
    // Field definitions used by createDataSet(); loading a table replaces them.
    void setFieldDefs(std::vector<FieldDef> defs) { fieldDefs_ = std::move(defs); }
    const std::vector<FieldDef>& fieldDefs() const { return fieldDefs_; }
    void setIndexDefs(std::vector<IndexDef> defs) { indexDefs_ = std::move(defs); }
    const std::vector<IndexDef>& indexDefs() const { return indexDefs_; }
    // Calculated and lookup fields live beside the data fields and are never stored. Add them
    // before opening. A lookup field shows resultField of the row of `source` whose keyField
    // equals this row's keyField; `source` must outlive this dataset's use of it.
    void addCalculatedField(const std::string& name, FieldType type, int size = 0);
    void addLookupField(const std::string& name, FieldType type, int size, const std::string& keyField,
                        Dataset* source, const std::string& sourceKeyField,
                        const std::string& resultField);
    // Called to fill calculated fields of a row; it may read the row's fields and recNo().
    void setOnCalcFields(std::function<void(Dataset&)> handler);
    // Called by append() and insert() to fill in a new row's starting values. Values written
    // there do not make the row modified(), so a new row the user leaves untouched is dropped
    // when the dataset moves on, as any unmodified insert is.
    void setOnNewRecord(std::function<void(Dataset&)> handler) {
        onNewRecord_ = std::move(handler);
    }
    // A record filter in code, applied with the filter text while filtered() is on.
    void setOnFilterRecord(std::function<bool(Dataset&)> handler);

    // ---- life cycle
    // Creates an empty table from fieldDefs() and indexDefs() and opens it. A later save
    // replaces the stored table. Keeps the dataset's binding to a stored table, if any, so
    // auto-increment values continue from the stored counter.
    void createDataSet();
    // Opens the dataset; with a file name set, reads the packet file first.
    Status open();
    // Drops the rows, the edit and the change log (with a file name set and unsaved changes,
    // writes the file first). Definitions and binding stay.
    void close();
    bool active() const { return state_ != State::Inactive; }
    State state() const { return state_; }
    void setFileName(const QString& path) { fileName_ = path; }
    const QString& fileName() const { return fileName_; }

    // ---- packets (the whole table: definitions, stored indexes, counter, every row)
    Status loadFromPacket(std::string_view packet);
    std::string saveToPacket();  // posts or drops a pending edit first
    Status loadFromFile(const QString& path);
    Status saveToFile(const QString& path);

    // ---- binding to a stored table (used by the storage layer)
    // Fills the dataset with the stored table's rows and binds it to the table. The filter text
    // (GBK) replaces the current one and filtering is on when it is not blank; when it does not
    // compile, the rows are loaded unfiltered and the error is returned. With matchingOnly, a
    // valid, non-blank filter leaves the other rows out altogether (a later filter change never
    // shows them); saving merges the dataset's changes as always.
    Status attach(std::shared_ptr<BoundTable> table, std::string filter = {}, bool matchingOnly = false);
    const std::shared_ptr<BoundTable>& binding() const { return binding_; }
    // The changes to save. Call after postOrDrop(). With forceReplace, every row (as when the
    // dataset is saved into a table it was not loaded from). A changed row carries the fields
    // that differ from the row as loaded; one edited back to what it was is no change.
    ChangeSet changeSet(bool forceReplace = false) const;
    // After a successful save into `table`: the change log is merged, the dataset is bound to
    // the table, follows the stored rows that were renamed and takes the stored rows it learned
    // (fields of other datasets beside its own), which show at once. Returns the log as it was
    // before (moved out, not copied: a save of many rows keeps it for a rollback at no extra
    // cost).
    ChangeLogSnapshot changesSaved(std::shared_ptr<BoundTable> table, const MergeOutcome& outcome);
    // Undoes changesSaved() after the save was rolled back: the changes that save stored are
    // unsaved again, together with every change made since, and the rows take back the ids
    // they had before it (a pending edit included). The changed rows count as changed against
    // the binding's rows as they now stand, so that a later save writes this dataset's own
    // fields only.
    void restoreChangeLog(const ChangeLogSnapshot& log, std::shared_ptr<BoundTable> binding,
                          const std::vector<std::pair<uint64_t, RowPtr>>& renamed);
    // Expires when the dataset is destroyed.
    std::weak_ptr<void> lifeToken() const { return alive_; }
    bool hasChanges() const;
    // Forgets the change log without saving (the rows stay as they are).
    void mergeChangeLog();
    // Posts a pending edit that has changes, cancels one that has none.
    void postOrDrop();

    // ---- filter and order
    // Filter texts are GBK bytes; the QString form converts. An invalid text returns an error
    // and leaves the previous filter in force.
    Status setFilter(std::string gbkText);
    Status setFilter(const QString& text);
    const std::string& filter() const { return filterText_; }
    Status setFiltered(bool on);
    bool filtered() const { return filtered_; }
    // "RecordDate;RecordID": ascending order over the fields. Empty: stored order.
    Status setIndexFieldNames(const std::string& names);
    const std::string& indexFieldNames() const { return indexFieldNames_; }
    // Selects a stored or added index by name; empty: stored order.
    Status setIndexName(const std::string& name);
    // The index selected by name; empty when the order comes from indexFieldNames() or none.
    const std::string& indexName() const { return indexName_; }
    // Adds an index at run time (not stored with the table); descFields name the fields of
    // `fields` that sort descending, caseInsFields the text fields whose ASCII letters compare
    // without letter case (GBK characters compare by their bytes either way).
    Status addIndex(const std::string& name, const std::string& fields,
                    const std::string& descFields = {}, const std::string& caseInsFields = {});
    // Removes an added index; an absent name is ignored.
    void deleteIndex(const std::string& name);

    // ---- navigation (positions are in the filtered, ordered view)
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    int recNo() const;  // 1-based position of the current row; 0 when none
    void setRecNo(int n);

    // ---- editing
    void append();
    void insert();
    void edit();
    void post();
    void cancel();
    void del();
    // Deletes the rows at these view positions (of the view before any of them goes; order and
    // repeats do not matter) as del() of each would, in one pass over the view. A pending edit
    // is cancelled first (a pending insert dropped, and then the positions are those of the view
    // without it). The cursor stays on its row, or, when that row was deleted, goes to the row
    // that took its place; observers are told by one Reset. Returns the number of rows deleted.
    int deleteRows(std::vector<int> viewPositions);
    // deleteRows() of the rows of the view for which `doomed` holds: it reads the fields of each
    // row in turn as the filter event does, the cursor staying where it is (all rows when null).
    int deleteRowsWhere(const std::function<bool(Dataset&)>& doomed);
    bool modified() const { return modified_; }
    // Sets a float, currency or date-time field of the row at a view position as edit(), a write
    // and post() would (the cursor goes to the row), without the edit buffer: for changing one
    // field of many rows. A pending edit is posted or dropped first.
    void setFloatAt(int viewPos, int field, double value);
    // Sets a float, currency or date-time field of the rows at these view positions (positions of
    // the view before the first of them changes) as setFloatAt does for each; the cursor stays
    // on its row. For changing one field of very many rows.
    void setFloatsAt(int field, const std::vector<std::pair<int, double>>& values);
    // For the storage layer's save of a recomputed field (engine/in_place.h): sets the field of
    // the rows at these view positions as setFloatsAt does, except that each row the dataset
    // holds exactly as its bound table stores it (not changed by the dataset) and that no bound
    // dataset keeps as the row it loaded or is editing is changed where it lies, for the table and
    // every dataset holding it at once. Those cells are returned, to be stored with the dataset's
    // other changes (ChangeSet::changedInPlace) or undone; they are not in the change log. No
    // dataset is told of them here: InPlaceCells::announce or undo tells every bound dataset,
    // this one too.
    InPlaceCells setFloatsInPlace(int field, const std::vector<std::pair<int, double>>& values);
    // The same for a string, memo or blob field and its stored bytes: cut to a string field's
    // size at a GBK character boundary, empty bytes storing null, as Field::setAsBytes does.
    void setBytesAt(int viewPos, int field, std::string_view bytes);

    // ---- fields
    int fieldCount() const { return int(extras_.size()) + (schema_ ? schema_->count() : 0); }
    int dataFieldCount() const { return schema_ ? schema_->count() : 0; }
    const SchemaPtr& schema() const { return schema_; }
    Field fieldAt(int i);
    // Throws EngineError naming the field when there is none.
    Field field(std::string_view name);
    int fieldIndex(std::string_view name) const;  // -1 when absent
    std::optional<Field> findField(std::string_view name);
    // Exact, case-sensitive search of the view; moves the cursor there when found.
    bool locate(std::string_view fieldName, const Value& v);
    bool locate(std::string_view fieldName, const QString& text);
    // The resultField of the first row in the view whose keyField equals v; null when none.
    Value lookup(std::string_view keyField, const Value& v, std::string_view resultField);

    // ---- attached controls
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return disableCount_ > 0; }
    void addObserver(DatasetObserver* o);
    void removeObserver(DatasetObserver* o);

    // ---- reading rows without moving the cursor (for item models)
    // The value of a field at a view position; calculated fields are computed.
    Value valueAt(int viewPos, int field);
    const Row* rowAt(int viewPos) const;

    // Converts a value to the cell kind of a field type (texts parsed; EngineError if not).
    static Value coerce(const Value& v, FieldType t, int size);

private:
    friend class Field;
    friend class InPlaceCells;
    struct Extra {
        FieldDef def;
        bool lookup = false;
        std::string keyField, sourceKeyField, resultField;
        Dataset* source = nullptr;
    };
    struct SortKey {
        int field;
        bool desc;
        bool caseIns = false;
    };

    void requireActive() const;
    void requireSchema();
    const FieldDef& defOf(int f) const;
    Value readCell(int f);
    void writeCell(int f, const Value& v);
    Value computeExtra(int f);
    void runCalc();
    void notify(DatasetEvent::Kind k, int pos = -1, int field = -1);
    Status setRows(SchemaPtr schema, std::vector<IndexDef> indexes, std::vector<RowPtr> rows);
    void rebuildView();
    // rebuildView(), the cursor staying on its row (or its place when the row left the view),
    // and a Reset.
    void rebuildViewAtCurrentRow();
    // rebuildView() of rows freshly taken from these chunks, in order, with the verdicts the
    // chunks remember for the filter text.
    void rebuildViewFromChunks(const std::vector<std::shared_ptr<Chunk>>& chunks);
    // The rows of a state of the bound table, taking those of chunks that rows_ holds unchanged
    // out of rows_.
    std::vector<RowPtr> rowsOfChunks(const TableState& st);
    // Replaces the data row at a view position by `row` (same id, changed in `field` only) as
    // post() would.
    void replaceRowAt(int viewPos, RowPtr row, int field);
    // Whether a change of the field can move a row in the view or take it out.
    bool viewReads(int field) const;
    // Binds the dataset to the table (or to none), listed with the table's datasets.
    void bindTo(std::shared_ptr<BoundTable> table);
    // Rows it may hold changed in place in the field: calculated fields and the view follow.
    void rowsChangedInPlace(int field);
    // setFloatsAt for the rows of these ids (those it holds), by id.
    void setFloatsOfRows(int field, const std::vector<std::pair<uint64_t, double>>& values);
    // Checks the field for the writers of float cells.
    void requireFloatField(int field) const;
    // Notes in the change log that the row at rowPos, which held `before`, was replaced by a row
    // that differs from it in `field` only, or in any field when field is -1.
    void logChange(const RowPtr& before, size_t rowPos, int field);
    // Puts stored rows in place of the dataset's rows of the same ids (positions in rows_ are
    // looked up among `hint` first) and shows them.
    void takeStoredRows(const std::vector<RowPtr>& stored, const std::vector<size_t>& hint);
    bool passesFilter(size_t rowPos);
    bool lessInView(uint32_t a, uint32_t b) const;
    // Orders view_, which lists rows in their order in rows_, as lessInView does.
    void sortView();
    int compareRows(const Row& a, const Row& b) const;
    void placeRow(size_t rowPos, int oldViewPos, int insertHint);
    Status applyOrder(std::vector<SortKey> keys, std::string indexFieldNames, std::string indexName);
    Status resolveOrder(const std::string& fields, const std::string& descFields,
                        const std::string& caseInsFields,
                        std::vector<SortKey>& out) const;
    void checkBrowseMode();
    void newRecord();
    int64_t nextAutoInc();
    void setCursor(int pos);
    const Row* currentRow() const;

    std::vector<FieldDef> fieldDefs_;
    std::vector<IndexDef> indexDefs_;
    std::vector<IndexDef> addedIndexes_;
    std::vector<Extra> extras_;
    std::function<void(Dataset&)> onCalc_;
    std::function<void(Dataset&)> onNewRecord_;
    std::function<bool(Dataset&)> onFilterRecord_;

    SchemaPtr schema_;
    State state_ = State::Inactive;
    QString fileName_;

    // Rows in stored order; deleted rows leave a null entry until the next compaction.
    std::vector<RowPtr> rows_;
    // While attach() fills rows_: the chunks they come from, or whether they are only those that
    // the filter lets through.
    const std::vector<std::shared_ptr<Chunk>>* attachingChunks_ = nullptr;
    bool attachingMatches_ = false;
    // The chunks rows_ holds, in order, as long as rows_ is exactly what attach() made of them:
    // attaching again to the same table then moves the rows of chunks that did not change
    // instead of copying every row. Empty once a row is posted or deleted.
    struct HeldChunk {
        std::weak_ptr<const Chunk> chunk;
        size_t rows = 0;
    };
    std::vector<HeldChunk> rowsChunks_;
    size_t liveRows_ = 0;
    // The view: positions in rows_, filtered and ordered.
    std::vector<uint32_t> view_;
    int cur_ = -1;
    bool eof_ = true, bof_ = true;

    std::string filterText_;
    std::unique_ptr<Filter> filterExpr_;
    bool filtered_ = false;
    std::string indexFieldNames_, indexName_;
    std::vector<SortKey> order_;

    // Edit buffer.
    std::vector<Value> buf_;
    RowPtr editOld_;
    int insertHint_ = -1;  // view position a new row is inserted before (unordered view)
    bool modified_ = false;

    // Calculation context: while running the calculation event or a record filter, reads come
    // from peekRow_ and writes of calculated fields go to calcBuf_.
    const Row* peekRow_ = nullptr;
    int peekPos_ = -1;
    // Keeps the calculation context as it was when made and puts it back when it goes, also
    // when an exception leaves: the reads in between may point at other rows.
    class PeekScope {
    public:
        explicit PeekScope(Dataset& ds) : ds_(ds), row_(ds.peekRow_), pos_(ds.peekPos_) {}
        ~PeekScope() {
            ds_.peekRow_ = row_;
            ds_.peekPos_ = pos_;
        }
        PeekScope(const PeekScope&) = delete;
        PeekScope& operator=(const PeekScope&) = delete;

    private:
        Dataset& ds_;
        const Row* row_;
        int pos_;
    };
    bool inCalc_ = false;
    std::vector<Value> calcBuf_;
    const Row* calcCacheRow_ = nullptr;

    // Change log. Rows changed since the last save map to the row as it was loaded (or last
    // saved): a save writes only the fields that differ from it.
    bool replace_ = true;
    IdSet inserted_;
    IdMap<RowPtr> modifiedFrom_;
    std::vector<uint64_t> deleted_;
    // Positions in rows_ of the rows posted since the log was last cleared (with repeats), so
    // that a save of a few changes need not visit every row.
    std::vector<size_t> postedAt_;
    // The one field that every change logged since the log was last cleared wrote
    // (kNoChangeLogged when none was logged, -1 when changes wrote other or whole rows): then a
    // changed row differs from the row it was loaded as in that field at most, and a save
    // compares that field only.
    static constexpr int kNoChangeLogged = -2;
    int onlyFieldChanged_ = kNoChangeLogged;
    std::shared_ptr<BoundTable> binding_;
    int64_t localCounter_ = 0;

    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    int disableCount_ = 0;
    bool pendingReset_ = false;
    std::vector<DatasetObserver*> observers_;
};

}  // namespace pelmora::engine
