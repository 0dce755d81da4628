/*
 * Binds each table that checkedTables() yields to one of the module's dataset members and runs the
 * start-up table check over them. The constructor finds each table's member by dataset name
 * through a pointer-to-member table. It gives the member the catalogue's field and index
 * definitions and records the pair in entries_, in catalogue order. The first module alive
 * registers itself in a function-local pointer that DM_Main() returns. CheckAllTables walks
 * entries_ and dispatches each table through visits() to its conversions, creation and default
 * rows, turning exceptions into notices. The Clear operations rebuild datasets empty and write
 * them back.
 */
#include "storage/data_module.h"

#include <functional>
#include <map>

#include "platform/seams.h"
#include "storage/table_access.h"
#include "storage/table_check.h"

namespace pelmora::storage {

namespace {

// One pointer shared by the constructor, the destructor and DM_Main(); it starts null and is set
// only by the first module constructed while it is null.
TDM_Main*& instance() {
    static TDM_Main* dm = nullptr;
    return dm;
}

using tablecheck::ensureTable;
using Visit = std::function<void(TDM_Main&, const TableDef&)>;

// Creation alone.
void ensureOnly(TDM_Main& dm, const TableDef& def) { ensureTable(dm, def); }

// A stored table lacking `marker` is rebuilt in the current layout; a missing one is created.
Visit rebuiltWithout(const char* marker, bool includeFirst) {
    // marker and includeFirst are captured by value because the returned function is stored in the
    // static map long after this call returns. The rebuild runs first, so ensureTable then sees
    // either the rebuilt table or no table and creates it.
    return [=](TDM_Main& dm, const TableDef& def) {
        tablecheck::rebuildWhenLacking(dm, def.fileType, marker, includeFirst);
        ensureTable(dm, def);
    };
}

// What a visit does besides creating a missing table, by table. Conversions of a stored table
// come first, then the creation (with the rows that go in together with it), then the default
// rows of the user.
const std::map<std::string, Visit, std::less<>>& visits() {
    using namespace tablecheck;
    // Built once, on the first call. The transparent std::less<> comparator lets find() take the
    // table's fileType without building a key of the map's own type. A table absent from this map
    // is only created, through ensureOnly.
    static const std::map<std::string, Visit, std::less<>> m = {
        {"AccountManage",
         [](TDM_Main& dm, const TableDef& def) {
             convertAccountManage(dm);
             ensureTable(dm, def);
         }},
        {"HappenType",
         [](TDM_Main& dm, const TableDef& def) {
             convertHappenType(dm);
             ensureTable(dm, def);
             // Default rows go in only after ensureTable, so the table they are written to exists
             // even on a fresh file.
             insertDefaultCategories(dm);
         }},
        {"Quorvex",
         [](TDM_Main& dm, const TableDef& def) {
             convertQuorvex(dm);
             // The ledger's creation is createLedger rather than ensureTable, and it runs after
             // the stored table has been converted.
             createLedger(dm, def);
         }},
        {"BankInfo",
         [](TDM_Main& dm, const TableDef& def) {
             ensureTable(dm, def);
             insertDefaultBanks(dm);
         }},
        {"GoodType",
         [](TDM_Main& dm, const TableDef& def) {
             ensureTable(dm, def);
             insertDefaultGoodTypes(dm);
         }},
        {"CustomerInfo",
         [](TDM_Main& dm, const TableDef& def) {
             convertCustomerInfo(dm);
             ensureTable(dm, def);
         }},
        {"SexDic",
         [](TDM_Main& dm, const TableDef& def) {
             ensureTable(dm, def);
             insertSexDic(dm);
         }},
        {"StockCharge",
         [](TDM_Main& dm, const TableDef& def) {
             ensureTable(dm, def);
             insertDefaultStockCharges(dm);
         }},
        {"StockCode", &installCodeList},
        {"Months",
         [](TDM_Main& dm, const TableDef& def) {
             renewOldMonths(dm);
             ensureTable(dm, def);
             insertDefaultMonths(dm);
         }},
        {"ReturnMode",
         [](TDM_Main& dm, const TableDef& def) {
             ensureTable(dm, def);
             insertReturnModes(dm);
         }},
        {"CreditInfo",
         [](TDM_Main& dm, const TableDef& def) {
             // CreditInfo and DebtInfo are built from the same legacy loan rows; only this text,
             // "lent" here and "borrowed" for DebtInfo, chooses which loans each one takes.
             createFromLegacyLoans(dm, def, QStringLiteral("借出"));
         }},
        {"DebtInfo",
         [](TDM_Main& dm, const TableDef& def) {
             createFromLegacyLoans(dm, def, QStringLiteral("借入"));
         }},
        {"AdjustRate", &createAdjustRate},
        {"PassManage", rebuiltWithout("Email", false)},
        {"BalanceDetail", rebuiltWithout("Title", false)},
        {"CustomerGroup",
         [](TDM_Main& dm, const TableDef& def) {
             ensureTable(dm, def);
             insertDefaultContactGroup(dm);
         }},
        {"StockTransfer", &createStockTransfer},
        {"Diary", rebuiltWithout("RecordID", true)},
        {"CustomSet", rebuiltWithout("Type1", true)},
        {"NoteMainNew", &createNoteMainNew},
        {"FundCode",
         [](TDM_Main& dm, const TableDef& def) {
             convertFundCodes(dm);
             installCodeList(dm, def);
         }},
        {"BudgetDetail",
         [](TDM_Main& dm, const TableDef& def) {
             widenBudgetDetail(dm);
             ensureTable(dm, def);
         }},
        {"CustomerFieldName", &createCustomerFieldName},
        {"StockHoldDetail", &createStockHoldDetail},
    };
    return m;
}

}  // namespace

TDM_Main::TDM_Main() {
    // Static, so the name-to-member table is built once for all modules; each pointer-to-member is
    // applied to `this` below.
    static const std::pair<const char*, engine::Dataset TDM_Main::*> kMembers[] = {
        {"CDS_AccountManage", &TDM_Main::CDS_AccountManage},
        {"CDS_HappenType", &TDM_Main::CDS_HappenType},
        {"CDS_FamilyMember", &TDM_Main::CDS_FamilyMember},
        {"CDS_Quorvex", &TDM_Main::CDS_Quorvex},
        {"CDS_BankInfo", &TDM_Main::CDS_BankInfo},
        {"CDS_GoodType", &TDM_Main::CDS_GoodType},
        {"CDS_CustomerInfo", &TDM_Main::CDS_CustomerInfo},
        {"CDS_SexDic", &TDM_Main::CDS_SexDic},
        {"CDS_Transfer", &TDM_Main::CDS_Transfer},
        {"CDS_TransferDetail", &TDM_Main::CDS_TransferDetail},
        {"CDS_StockCharge", &TDM_Main::CDS_StockCharge},
        {"CDS_Accessories", &TDM_Main::CDS_Accessories},
        {"CDS_CertManage", &TDM_Main::CDS_CertManage},
        {"CDS_Budget", &TDM_Main::CDS_Budget},
        {"CDS_Alert", &TDM_Main::CDS_Alert},
        {"CDS_StockAccount", &TDM_Main::CDS_StockAccount},
        {"CDS_StockCode", &TDM_Main::CDS_StockCode},
        {"CDS_CustomStock", &TDM_Main::CDS_CustomStock},
        {"CDS_StockPrice", &TDM_Main::CDS_StockPrice},
        {"CDS_StockHoldInfo", &TDM_Main::CDS_StockHoldInfo},
        {"CDS_StockHistory", &TDM_Main::CDS_StockHistory},
        {"CDS_OnLoanAccount", &TDM_Main::CDS_OnLoanAccount},
        {"CDS_OnLoanDetail", &TDM_Main::CDS_OnLoanDetail},
        {"CDS_Months", &TDM_Main::CDS_Months},
        {"CDS_ReturnMode", &TDM_Main::CDS_ReturnMode},
        {"CDS_Credit", &TDM_Main::CDS_Credit},
        {"CDS_CreditDetail", &TDM_Main::CDS_CreditDetail},
        {"CDS_CreditPlan", &TDM_Main::CDS_CreditPlan},
        {"CDS_Debt", &TDM_Main::CDS_Debt},
        {"CDS_DebtDetail", &TDM_Main::CDS_DebtDetail},
        {"CDS_DebtPlan", &TDM_Main::CDS_DebtPlan},
        {"CDS_AdjustRate", &TDM_Main::CDS_AdjustRate},
        {"CDS_NoteType", &TDM_Main::CDS_NoteType},
        {"CDS_NoteMain", &TDM_Main::CDS_NoteMain},
        {"CDS_PassGroup", &TDM_Main::CDS_PassGroup},
        {"CDS_PassManage", &TDM_Main::CDS_PassManage},
        {"CDS_BalanceDetail", &TDM_Main::CDS_BalanceDetail},
        {"CDS_CustomerGroup", &TDM_Main::CDS_CustomerGroup},
        {"CDS_BudgetManage", &TDM_Main::CDS_BudgetManage},
        {"CDS_BudgetDetail", &TDM_Main::CDS_BudgetDetail},
        {"CDS_AccountPlan", &TDM_Main::CDS_AccountPlan},
        {"CDS_FinancePlan", &TDM_Main::CDS_FinancePlan},
        {"CDS_TransferPlan", &TDM_Main::CDS_TransferPlan},
        {"CDS_StockTransfer", &TDM_Main::CDS_StockTransfer},
        {"CDS_Diary", &TDM_Main::CDS_Diary},
        {"CDS_NoteTypeAccessPass", &TDM_Main::CDS_NoteTypeAccessPass},
        {"CDS_CustomSet", &TDM_Main::CDS_CustomSet},
        {"CDS_FinanceCustom", &TDM_Main::CDS_FinanceCustom},
        {"CDS_NoteMainNew", &TDM_Main::CDS_NoteMainNew},
        {"CDS_FundCode", &TDM_Main::CDS_FundCode},
        {"CDS_FundHoldInfo", &TDM_Main::CDS_FundHoldInfo},
        {"CDS_CustomFund", &TDM_Main::CDS_CustomFund},
        {"CDS_CustomerFieldName", &TDM_Main::CDS_CustomerFieldName},
        {"CDS_SysParam", &TDM_Main::CDS_SysParam},
        {"CDS_StockHoldDetail", &TDM_Main::CDS_StockHoldDetail},
        {"CDS_LoginLog", &TDM_Main::CDS_LoginLog},
        {"CDS_Insurance", &TDM_Main::CDS_Insurance},
        {"CDS_InsuranceDetail", &TDM_Main::CDS_InsuranceDetail},
    };
    for (const TableDef& def : checkedTables()) {
        engine::Dataset* ds = nullptr;
        // Every pair is compared for each definition, and the loop does not stop at a match, so
        // with equal names the last pair would win.
        for (const auto& [name, member] : kMembers)
            if (def.datasetName == name) ds = &(this->*member);
        // Throwing here ends construction before the module registers itself, so DM_Main() never
        // points at a half-built module.
        if (!ds) throw EngineError("the data module has no dataset " + def.datasetName);
        ds->setFieldDefs(def.fields);
        ds->setIndexDefs(def.indexes);
        entries_.push_back({&def, ds});
    }
    // A second module built while the first lives leaves the registration alone and stays
    // reachable only through its own reference.
    if (!instance()) instance() = this;
}

TDM_Main::~TDM_Main() {
    // Only the registered module clears the pointer. After it goes, DM_Main() is null even if
    // another module is still alive.
    if (instance() == this) instance() = nullptr;
}

// A linear search over entries_, by FileType ("Quorvex"), not by dataset name.
const TDM_Main::Entry& TDM_Main::entryOf(std::string_view fileType) const {
    for (const Entry& e : entries_)
        if (e.def->fileType == fileType) return e;
    throw EngineError("the data module has no table " + std::string(fileType));
}

engine::Dataset& TDM_Main::datasetOf(std::string_view fileType) { return *entryOf(fileType).ds; }

engine::Dataset& TDM_Main::datasetNamed(std::string_view datasetName) {
    for (const Entry& e : entries_)
        if (e.def->datasetName == datasetName) return *e.ds;
    throw EngineError("the data module has no dataset " + std::string(datasetName));
}

engine::Dataset& TDM_Main::recreateEmpty(std::string_view fileType) {
    const Entry& e = entryOf(fileType);
    engine::Dataset& ds = *e.ds;
    // The dataset is closed before its filter, order and definitions change. createDataSet then
    // opens it empty in the catalogue layout, dropping any layout loaded from a stored table.
    ds.close();
    ds.setFilter(std::string());
    ds.setFiltered(false);
    ds.setIndexFieldNames({});
    ds.setFieldDefs(e.def->fields);
    ds.setIndexDefs(e.def->indexes);
    ds.createDataSet();
    return ds;
}

std::vector<Notice> TDM_Main::CheckAllTables() {
    (void)tablecheck::takeNotices();  // what an earlier check left behind was handed over then
    // Without an open data file no table is visited and nothing is reported.
    if (!containerDataSet()) return {};
    for (const Entry& e : entries_) {
        // The catch is per table: a failing visit closes only that table's dataset and the loop
        // goes on with the next entry.
        try {
            visitTable(*e.def);
        } catch (const std::exception& ex) {
            // What was stored before the failing step stays; the half-done work is dropped.
            e.ds->close();
            tablecheck::tell(Notice{
                platform::MessageKind::Error,
                QStringLiteral("检查数据表“%1”(%2)时出错，未完成的修改没有保存：\n%3")
                    .arg(QString::fromStdString(e.def->title),
                         QString::fromStdString(e.def->fileType), QString::fromUtf8(ex.what()))});
        }
    }
    // Returns in order everything told during the visits, including the errors queued by the catch
    // above.
    return tablecheck::takeNotices();
}

void TDM_Main::visitTable(const TableDef& def) {
    const auto& m = visits();
    const auto it = m.find(def.fileType);
    // Tables with no special visit only get created if missing.
    if (it == m.end())
        ensureOnly(*this, def);
    else
        it->second(*this, def);
}

// The dataset is rebuilt empty and then written, so every user's ledger rows are gone together.
Status TDM_Main::ClearQuorvexTable() { return WriteTable(recreateEmpty("Quorvex"), "Quorvex"); }

Status TDM_Main::ClearTransferTables() {
    // Transfers and their booking rows are emptied together or not at all.
    return WriteInOneUnit([this] {
        // The second write runs only if the first succeeded. The status returned by the lambda is
        // what WriteInOneUnit receives for the unit as a whole.
        Status s = WriteTable(recreateEmpty("TransferInfo"), "TransferInfo");
        if (s) s = WriteTable(recreateEmpty("TransferDetail"), "TransferDetail");
        return s;
    });
}

// Null before the first module is constructed and after the registered one is destroyed.
TDM_Main* DM_Main() { return instance(); }

}  // namespace pelmora::storage
