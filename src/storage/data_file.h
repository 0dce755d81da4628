#pragma once
// The data file: an SQLite database holding the container table CDS_PDAData, one row per
// logical table, and the table CDS_Segment with the tables' rows in segments of a few hundred
// rows each (docs/data-file.md). A save writes only the segments whose rows changed.
//
// A DataFile is the in-process store of one open data file: it keeps the decoded state of every
// table that was loaded, hands out auto-increment values, and merges each dataset's changes
// into the stored table when the dataset is saved. Every save is one SQLite transaction (or
// part of an open UnitOfWork), so a crash leaves the file at its last committed state.

#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/status.h"
#include "engine/dataset.h"
#include "engine/table_state.h"
#include "storage/table_layout.h"

struct sqlite3;

namespace pelmora::storage {

using engine::Dataset;

// One row of the container table, without its content.
struct ContainerRow {
    int64_t recordId = 0;
    std::string fileType;
    QString fileVersion;
    QString remark;
    QString fileTitle;
};

class UnitOfWork;

// The largest data file the program is made for: every table is held in memory while it is used,
// and many decades of a household's entries take a small part of it. Restores refuse an archive
// whose data file would be larger than twice this.
inline constexpr uint64_t kLargestDataFile = uint64_t(1) << 30;

class DataFile {
public:
    // Creates an empty data file at `path` when no file of that name exists; an existing file
    // is left untouched. IoError when the file cannot be created.
    static Status create(const QString& path);
    // Opens an existing data file. IoError when it is missing or cannot be opened,
    // InvalidArgument when it is not a data file of this program (a folder, an empty file, a
    // file of another kind, one of a newer layout), Corrupt when it is one but damaged; the
    // message says why in words for the user. A file of an older layout is converted first, in
    // one transaction, after it passed the full check (verify); one that cannot be converted is
    // Corrupt and left as it was.
    static Status open(const QString& path, std::unique_ptr<DataFile>& out);
    // Whether the file at `path` is a data file of this program whose catalogue names at least one
    // table. Read only: nothing is converted or written. False for anything else (missing, not a
    // data file, unreadable).
    static bool holdsTables(const QString& path);
    // open() followed by the full check (verify), as every opening of a file the program is to
    // use makes them: Ok only for a sound file, which is then `out`. A conversion at the opening
    // that already checked the whole file is not followed by a second check.
    static Status openChecked(const QString& path, std::unique_ptr<DataFile>& out);
    // The full check of the file as committed: SQLite's integrity check (its pages, b-trees and
    // indexes against their tables), then every table as a load would read it, without making
    // any row: its name (one of the catalogue's, on one row only), its segment map (with the
    // texts of its row), its header part, and every segment present, named by one map only and
    // matching its checksum (a segment of a map without checksums: inflating to its recorded
    // length and holding exactly its rows). The segments are read on all cores, each a range of
    // keys through a connection of its own.
    // Corrupt, naming the first damaged table and why in words for the user, when anything
    // fails: such a file must not be written to, copied over the start-up copy or archived.
    Status verify() const;
    ~DataFile();
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;

    const QString& path() const { return path_; }

    // ---- container rows
    bool hasTable(const std::string& fileType) const;
    std::vector<ContainerRow> containerRows() const;
    // The table's Chinese title; empty when there is no such table.
    QString titleOf(const std::string& fileType) const;
    // Appends a container row with an empty table image of `ds`'s definitions (the dataset is
    // created empty first). Nothing happens when the row exists.
    Status createTable(Dataset& ds, const std::string& fileType, const QString& title,
                       const QString& version);
    Status setFileVersion(const std::string& fileType, const QString& version);
    // Removes a table's container row; datasets bound to it then save nowhere.
    Status deleteTable(const std::string& fileType);

    // ---- table access
    // Fills the dataset with the table (definitions, indexes, all rows) and binds it to the
    // stored table. NotFound (dataset untouched) when the data file has no such table;
    // Corrupt when the image cannot be read with the given flag (dataset then closed). The
    // filter text (GBK) replaces the dataset's filter and is on when not blank; an invalid one
    // fails the load (InvalidArgument, dataset closed). With matchingOnly the dataset holds only
    // the rows the filter lets through (Dataset::attach).
    Status load(Dataset& ds, const std::string& fileType, bool inflate, std::string filter = {},
                bool matchingOnly = false);
    // Saves the dataset into the table: a dataset bound to this table merges its changes, any
    // other replaces the table. Posts (or drops) a pending edit first. NotFound when the data
    // file has no such table (nothing changes); IoError, with the reason in words for the user,
    // when the file cannot be written (the dataset keeps its unsaved changes, the file its last
    // committed state). Only segments whose rows changed are written; a save that changes
    // nothing writes nothing.
    Status save(Dataset& ds, const std::string& fileType, bool deflate);
    // save() with the float field `field` of the rows at these view positions set as
    // Dataset::setFloatsAt sets it, in the same save: rows that the dataset holds as the table
    // stores them change where they lie instead of being copied (engine/in_place.h). When the save
    // fails, or its unit of work rolls back, they go back, and the dataset holds the new values as
    // changes not saved.
    Status saveWithFloats(Dataset& ds, const std::string& fileType, bool deflate, int field,
                          std::vector<std::pair<int, double>> values);

    // A table's parts as stored: header part, segment map and segment contents in map order
    // (for tests and tools). Corrupt when the map is damaged or a segment missing.
    Status readStored(const std::string& fileType, StoredTable& out) const;

    // Copies the data file to another path in a consistent state (no save may be running). The
    // copy is built beside the target (target + ".part") and renamed over it when complete, so an
    // existing target is replaced only by a whole copy.
    Status copyTo(const QString& target) const;
    // Writes the data file as last committed into a new database file at `target`, through
    // SQLite's online backup from this connection (never by copying bytes that a write may be
    // changing). The copy is built beside the target and renamed over it when complete, so an
    // existing target is replaced only by a whole copy. Busy while a unit of work is open
    // (its saves are not committed yet); IoError, with the reason in words, when the copy
    // cannot be written.
    Status snapshotTo(const QString& target) const;
    // Whether the data file at `path` holds exactly the tables of this one as committed: the
    // same container rows, names, versions, titles, header parts and segment maps (which name
    // every segment with its checksum). False also when `path` cannot be read as a data file.
    bool sameTablesAs(const QString& path) const;
    // Removes the rollback journal that a transaction killed before its journal was synced
    // leaves beside the file: SQLite never made it hot and ignores it, but keeps it until the
    // next write. A hot journal is played back first, as every opening does. Nothing happens
    // inside a transaction or when the file cannot be locked.
    void discardIdleJournal();

    // ---- free pages (docs/data-file.md, "Free pages")
    // The file's size in pages and how many of them are free.
    struct SpaceUse {
        int64_t pages = 0;
        int64_t freePages = 0;
        int64_t pageSize = 0;
    };
    SpaceUse spaceUse() const;
    // Gives every free page back to the file system. A file that cannot do so page by page yet
    // (one made before files kept their free pages apart) is rebuilt once, with VACUUM, into
    // one that can. Busy inside a unit of work; on any failure the file stays as it was, with
    // all its data.
    Status compact();

    // Runs SQL on the database: for tests (simulating a full disk) and maintenance tools.
    Status execSql(const std::string& sql);

    // Whether a unit of work is open (its transaction not yet committed or rolled back).
    bool unitOpen() const { return openUnit_ != nullptr; }
    // While a unit of work is open: whether the user has been shown that it failed. Once a write
    // in a unit fails, every later write in it fails with the same status; the first report is
    // the only one (WriteFailureNotice notes it here). False outside a unit.
    bool unitFailureShown() const { return openUnit_ && unitFailureShown_; }
    void noteUnitFailureShown() {
        if (openUnit_) unitFailureShown_ = true;
    }

private:
    friend class UnitOfWork;
    explicit DataFile(QString path, sqlite3* db);
    // open(); `checked` says whether the opening made the full check of the whole file.
    static Status openFile(const QString& path, std::unique_ptr<DataFile>& out, bool& checked);
    Status exec(const char* sql);
    Status begin();
    Status commit();
    void rollback();
    Status readTable(const std::string& fileType, bool inflate, engine::TableState& out) const;
    // The table's stored map; empty when it has none that can be read. `row`, when given, takes
    // the container row's texts read with it (nothing when there is no row that can be read).
    void storedMap(const std::string& fileType, SegmentMap& map,
                   std::optional<RowTexts>* row = nullptr) const;
    Status convertOldLayout();
    // After a commit: gives the free pages back when they have grown past a share of the file
    // (data_file_space.cpp). A failure leaves the committed data as it is.
    void reclaimFreePages();
    bool incrementalVacuum() const;
    // Whether a save that writes fresh segments in place of the stored segments `dropped`
    // deletes them first, so that the fresh ones reuse their pages: when written into the free
    // pages first, the pages the old ones free would have to be given back after the commit. The
    // fresh segments are those of the sizes given, `times` over (a save that encodes them in
    // batches knows its first batch).
    bool reuseFreedPages(const std::vector<int64_t>& freshSizes, double times,
                         const std::vector<int64_t>& dropped);
    // What the full check found of one table.
    struct CheckedTable;
    // verify(); with `tables`, also what it read of every table, with the checksums of its parts
    // as stored.
    Status checkFile(std::vector<CheckedTable>* tables) const;
    // Converts a file of container layout 2, 3 or 4 (maps without checksums, whose own checksum
    // covers only the map, or that cannot store a field apart) after the full check: every map is
    // written in the current version, storing no field apart; a table's first save stores its
    // field apart (storage/catalogue.h) and writes its segments anew.
    Status convertMaps();
    // Inside the open transaction that writes a map: a file of layout 5, whose maps are read as
    // they stand, is raised to the current layout, whose maps older programs cannot read.
    Status raiseLayoutForMaps();

    // Writes a table state inside the open transaction: its header part and map, and the chunks
    // the file does not hold yet (or only the cells of the field stored apart, where only those
    // changed), encoded on all cores a batch at a time, each batch stored before the next is
    // encoded (or only the lists of their rows gone, where rows were only deleted); those chunks get
    // their keys, and a chunk that another state shares is replaced in st by a copy first. st then
    // records the field stored apart. Throws EngineError for rows no reader would accept.
    Status writeTable(const std::string& fileType, engine::TableState& st, bool deflate);
    // One float field of rows set with a save (saveWithFloats).
    struct FloatCells {
        int field;
        std::vector<std::pair<int, double>> values;
    };
    Status saveChanges(Dataset& ds, const std::string& fileType, bool deflate, FloatCells* floats);
    void unitFailed(const Status& s);

    struct Cached {
        std::shared_ptr<engine::BoundTable> table;
        bool compressed = true;
    };
    // A save made inside an open unit of work, undone if the unit rolls back.
    struct Staged {
        std::string fileType;
        std::shared_ptr<engine::BoundTable> table;
        engine::TableState before;
        bool wasCached = false;
        bool wasCompressed = true;
        std::weak_ptr<void> datasetAlive;
        Dataset* dataset = nullptr;
        std::shared_ptr<engine::BoundTable> binding;
        engine::ChangeLogSnapshot log;
        std::vector<std::pair<uint64_t, engine::RowPtr>> renamed;
        engine::InPlaceCells inPlace;
    };
    void undoStaged();

    QString path_;
    sqlite3* db_ = nullptr;
    mutable std::map<std::string, Cached> cache_;
    UnitOfWork* openUnit_ = nullptr;
    std::vector<Staged> staged_;
    bool unitFailed_ = false;
    bool unitFailureShown_ = false;
    Status unitFailure_;
};

// Groups several saves into one transaction: all of them reach the file, or none does. After a
// rollback the store is as before the unit, and every dataset saved in it holds as unsaved both
// the changes its saves had stored and those made since, so it can simply be saved again. Once
// anything in the unit failed (its transaction could not begin, a save could not be written),
// later writes in it write nothing and return that failure. Units do not nest: an inner unit
// joins the outer one. Without commit(), the destructor rolls back.
class UnitOfWork {
public:
    explicit UnitOfWork(DataFile& file);
    ~UnitOfWork();
    UnitOfWork(const UnitOfWork&) = delete;
    UnitOfWork& operator=(const UnitOfWork&) = delete;
    // Commits; IoError (and everything rolled back) when a save inside failed or the commit did.
    Status commit();

private:
    DataFile* file_;
    bool outer_ = false;
    bool done_ = false;
};

}  // namespace pelmora::storage
