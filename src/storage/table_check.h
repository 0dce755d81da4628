#pragma once
// The steps of the table check (TDM_Main::CheckAllTables) and the helpers they share. Internal
// to the storage library.
//
// Every step builds its result in memory and saves it only when it is complete; a step that
// changes several tables saves them in one unit of work, so a failure leaves every one of them
// as it was stored. A step that cannot go on throws EngineError with a text for the user; the
// check then notes it for the user and goes on with the next table. The failures of the check's
// reads and writes are noted for the user as they happen (tell), and the check hands them over.

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dataset.h"
#include "storage/catalogue.h"
#include "storage/data_file.h"
#include "storage/data_module.h"
#include "storage/table_access.h"

namespace pelmora::storage::tablecheck {

using engine::Dataset;
using engine::Value;

// ---- shared helpers (conversions_common.cpp)

// The open data file; EngineError when there is none.
DataFile& file();
// CurrentUserNum of the start-up login.
int currentUser();
// True when the dataset's stored layout has the field.
bool hasField(const Dataset& ds, std::string_view name);
// The value of a field of the current row; null when the layout has no such field.
Value valueOf(Dataset& ds, std::string_view name);
// Null, or a text of blanks only.
bool isEmpty(const Value& v);
// A record number held as a number or as decimal text (account numbers are stored as text in
// the ledger); none for null or any other text.
std::optional<int64_t> idOf(const Value& v);
// Notes the notice (when there is one) for the user; takeNotices hands over, in order, what was
// noted since it was last called.
void tell(std::optional<Notice> notice);
[[nodiscard]] std::vector<Notice> takeNotices();
// Reads the table into ds (ReadTable), noting a failure for the user; false after a failure.
[[nodiscard]] bool load(Dataset& ds, const std::string& fileType, const QString& filter);
// Creates the table from ds's definitions when the data file lacks it (CreateMissingTable),
// noting a failure for the user.
void createTable(Dataset& ds, const std::string& fileType, const QString& title);
// Loads every row of a stored table into ds, in stored order. False when the data file lacks
// the table or it could not be read (which was noted for the user).
[[nodiscard]] bool loadAll(Dataset& ds, const std::string& fileType);
// Orders the view by the fields ("RecordDate;RecordID"); EngineError when the layout lacks one.
void orderBy(Dataset& ds, const std::string& fields);
// Loads the rows of one user into ds (filter "UserNum=" + user). False as loadAll.
[[nodiscard]] bool loadForUser(Dataset& ds, const std::string& fileType, int user);
// Writes the table (WriteTable), noting a failure for the user; EngineError when the table was
// not written.
void save(Dataset& ds, const std::string& fileType);
// Runs body inside a unit of work and commits it. When body throws or a save inside failed,
// every save of body is rolled back and EngineError (or body's exception) propagates.
void inUnit(const std::function<void()>& body);
// Creates the table from its catalogue entry when the data file lacks it. True when it was
// created now. Inside a unit the creation joins the unit.
bool ensureTable(TDM_Main& dm, const TableDef& def);
// The table's FileVersion in the container; empty when the table is missing.
QString fileVersionOf(const std::string& fileType);
// Sets the table's FileVersion; EngineError when it cannot be written.
void setFileVersion(const std::string& fileType, const QString& version);

// ---- rebuilding a table in the current layout

// Appends a row to target; a table with an auto-increment field gets `next` in it, and next
// moves on.
void appendNumbered(Dataset& target, int& next);
// Copies every data field of source's current row into target's field of the same name, the
// source's first field only when includeFirst. EngineError naming a field that target lacks.
void copyRow(Dataset& source, Dataset& target, bool includeFirst);

struct RebuildRules {
    bool includeFirst = false;
    // Runs once on the empty table before the stored rows; rows it appends with
    // appendNumbered(rebuilt, next) come first.
    std::function<void(Dataset& rebuilt, int& next)> leading;
    // Runs on each new row before it is posted; position counts the rows from 1.
    std::function<void(Dataset& stored, Dataset& rebuilt, int position)> beforePost;
    std::function<void(Dataset& stored, Dataset& rebuilt, int position)> afterPost;
};
// Re-creates the table's data-module dataset empty from its catalogue entry and appends one row
// per row of `stored` in its view order, numbered 1, 2, 3 ... Nothing is saved.
Dataset& rebuild(TDM_Main& dm, const std::string& fileType, Dataset& stored,
                 const RebuildRules& rules = {});
// A table that lacks `marker`: rebuilt (rows in `order` when given) and saved compressed.
void rebuildWhenLacking(TDM_Main& dm, const std::string& fileType, std::string_view marker,
                        bool includeFirst, const std::string& order = {});

// ---- conversions of stored tables (conversions_*.cpp), each run when the table is stored

void convertAccountManage(TDM_Main& dm);  // new layout, every account reference mapped
void convertHappenType(TDM_Main& dm);     // new layout of the categories
void convertQuorvex(TDM_Main& dm);        // the ledger's five conversions, in order
void convertCustomerInfo(TDM_Main& dm);   // pinyin initials of the contacts
void renewOldMonths(TDM_Main& dm);        // the loan terms of version 1.21 dropped
// A fund list that keeps its codes as numbers: rebuilt with the codes as text. Fund codes are
// six digits, so a whole number of up to six digits gets its leading zeros back (1 gives
// "000001"); any other number keeps its plain decimal text.
void convertFundCodes(TDM_Main& dm);
// A yearly budget table whose category names are narrower than the categories' own: rebuilt in
// the current layout, every row and its DetailID kept.
void widenBudgetDetail(TDM_Main& dm);

// ---- creation of a table together with its first rows

void createLedger(TDM_Main& dm, const TableDef& def);  // with its opening row
// CreditInfo and DebtInfo, filled from the legacy register's rows of `legacyType`.
void createFromLegacyLoans(TDM_Main& dm, const TableDef& def, const QString& legacyType);
void createAdjustRate(TDM_Main& dm, const TableDef& def);
void createStockTransfer(TDM_Main& dm, const TableDef& def);
void createNoteMainNew(TDM_Main& dm, const TableDef& def);
void createStockHoldDetail(TDM_Main& dm, const TableDef& def);
void createCustomerFieldName(TDM_Main& dm, const TableDef& def);
// StockCode and FundCode from the built-in packets, when the data file has none.
void installCodeList(TDM_Main& dm, const TableDef& def);

// ---- default rows (default_rows.cpp)

void insertDefaultCategories(TDM_Main& dm);  // with the ParentNodeID and OrderNum repair
void insertDefaultBanks(TDM_Main& dm);
void insertDefaultGoodTypes(TDM_Main& dm);
void insertDefaultStockCharges(TDM_Main& dm);
void insertDefaultMonths(TDM_Main& dm);
void insertDefaultContactGroup(TDM_Main& dm);
void insertSexDic(TDM_Main& dm);
void insertReturnModes(TDM_Main& dm);

}  // namespace pelmora::storage::tablecheck
