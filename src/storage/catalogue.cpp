/*
 * Builds, on first use, one catalogue of table definitions keyed by table name from five groups of
 * definitions, and a copy of them in the fixed order the table check visits them. The lookups
 * answer by name from that catalogue: the definition itself, a text field's size, whether a table
 * is known, stored compressed, or has a field kept apart.
 */
#include "storage/catalogue.h"

#include <map>

#include "base/status.h"

namespace pelmora::storage {

namespace {

// The order in which the table check visits the tables.
const char* const kCheckOrder[] = {
    "AccountManage", "HappenType",     "FamilyMember",   "Quorvex",           "BankInfo",
    "GoodType",      "CustomerInfo",   "SexDic",         "TransferInfo",      "TransferDetail",
    "StockCharge",   "Accessories",    "CertManage",     "Budget",            "AlertInfo",
    "StockAccount",  "StockCode",      "CustomStock",    "StockPrice",        "StockHold",
    "StockHistory",  "OnLoanAccount",  "OnLoanDetail",   "Months",            "ReturnMode",
    "CreditInfo",    "CreditDetail",   "CreditPlan",     "DebtInfo",          "DebtDetail",
    "DebtPlan",      "AdjustRate",     "NoteType",       "NoteMain",          "PassGroup",
    "PassManage",    "BalanceDetail",  "CustomerGroup",  "BudgetManage",      "BudgetDetail",
    "AccountPlan",   "FinancePlan",    "TransferPlan",   "StockTransfer",     "Diary",
    "NoteTypeAccessPass", "CustomSet", "FinanceCustom",  "NoteMainNew",       "FundCode",
    "FundHold",      "CustomFund",     "CustomerFieldName", "SysParam",       "StockHoldDetail",
    "LoginLog",      "Insurance",      "InsuranceDetail",
};

struct Catalogue {
    // std::less<> lets find() take a string_view without building a std::string.
    std::map<std::string, TableDef, std::less<>> byName;
    std::vector<TableDef> checked;

    Catalogue() {
        for (auto* group : {&shellTables, &ledgerTables, &liabilityTables, &securityTables, &toolTables})
            for (TableDef& def : (*group)()) {
                // The name is copied before def is moved into the map; a name met twice throws and
                // leaves the catalogue unbuilt.
                std::string name = def.fileType;
                if (!byName.emplace(name, std::move(def)).second)
                    throw EngineError("table defined twice: " + name);
            }
        // at() throws when a name in kCheckOrder has no definition, so every checked table must be
        // defined.
        for (const char* name : kCheckOrder) checked.push_back(byName.at(name));
    }
};

const Catalogue& catalogue() {
    // A static local is built once and thread-safely; if its constructor throws, the next call
    // tries again.
    static const Catalogue c;
    return c;
}

}  // namespace

const std::vector<TableDef>& checkedTables() { return catalogue().checked; }

const TableDef& tableDef(std::string_view fileType) {
    const auto& m = catalogue().byName;
    auto it = m.find(fileType);
    if (it == m.end()) throw EngineError("unknown table " + std::string(fileType));
    return it->second;
}

int textFieldSize(std::string_view fileType, std::string_view field) {
    for (const engine::FieldDef& f : tableDef(fileType).fields)
        if (engine::equalsIgnoreCase(f.name, field))
            return f.type == engine::FieldType::String ? f.size : 0;
    throw EngineError("unknown field " + std::string(field) + " of " + std::string(fileType));
}

bool isKnownTable(std::string_view fileType) {
    return catalogue().byName.find(fileType) != catalogue().byName.end();
}

bool isStoredCompressed(std::string_view fileType) {
    const auto& m = catalogue().byName;
    auto it = m.find(fileType);
    // A table that is not in the catalogue counts as stored compressed.
    return it == m.end() || it->second.compressed;
}

std::string_view fieldKeptApart(std::string_view fileType) {
    const auto& m = catalogue().byName;
    auto it = m.find(fileType);
    return it == m.end() ? std::string_view() : std::string_view(it->second.keptApart);
}

}  // namespace pelmora::storage
