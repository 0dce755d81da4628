#pragma once
// The definitions of every table of the data file, in one place: each window and the table
// check take their field and index definitions from here.

#include <string>
#include <string_view>
#include <vector>

#include "engine/schema.h"

namespace pelmora::storage {

struct TableDef {
    std::string fileType;     // the table's name in the data file ("Quorvex")
    std::string title;        // the Chinese title stored when the table is created
    std::string datasetName;  // the data-module dataset that defines it ("CDS_Quorvex")
    std::vector<engine::FieldDef> fields;
    std::vector<engine::IndexDef> indexes;
    // Whether the table's images are stored compressed: every table's are but the family
    // notes' (NoteMainNew). Its loads inflate and its saves deflate as this says.
    bool compressed = true;
    // A number field whose cells the data file stores apart from the rows, in parts of their own
    // (docs/data-file.md, "The segment map"), because saves change it in many rows at once while
    // the rest stays: the ledger's running balance. Empty for none.
    std::string keptApart{};
};

// The tables the table check visits, in the order it visits them.
const std::vector<TableDef>& checkedTables();
// Every table the program knows: the checked ones, then those that their own windows create
// (UserLogin, DataManage, GoodsManage, the legacy Onloan). Throws EngineError for an unknown
// name: asking for a table that does not exist is a programming error.
const TableDef& tableDef(std::string_view fileType);
bool isKnownTable(std::string_view fileType);
// The `compressed` of the table's entry; true for a table the catalogue does not know.
bool isStoredCompressed(std::string_view fileType);
// The `keptApart` of the table's entry; empty for a table the catalogue does not know.
std::string_view fieldKeptApart(std::string_view fileType);
// The size in GBK bytes of a string field of a known table (0 for a field of another type), for
// the edits whose text goes into it. Throws EngineError for an unknown field.
int textFieldSize(std::string_view fileType, std::string_view field);

// The definition lists by subsystem; catalogue.cpp puts them into the order of the check.
std::vector<TableDef> shellTables();
std::vector<TableDef> ledgerTables();
std::vector<TableDef> liabilityTables();
std::vector<TableDef> securityTables();
std::vector<TableDef> toolTables();

}  // namespace pelmora::storage
