#pragma once
// The data module: one dataset per table of the catalogue, holding that table's current field
// definitions, and the table check that start-up runs once after its login (missing tables
// created, tables of older layouts upgraded, the default rows of the logged-in user inserted).
//
// Everything here works on the program's open data file (containerDataSet()); without one the
// operations do nothing. Nothing here tells the user anything: the check hands over what he is to
// be told, and the other operations return their failure.

#include <memory>
#include <string_view>
#include <vector>

#include "engine/dataset.h"
#include "storage/catalogue.h"
#include "storage/table_access.h"

namespace pelmora::storage {

class TDM_Main {
public:
    // Creates every dataset, closed, with the definitions of its catalogue entry. The first
    // data module alive becomes the program's DM_Main() until it is destroyed.
    TDM_Main();
    ~TDM_Main();
    TDM_Main(const TDM_Main&) = delete;
    TDM_Main& operator=(const TDM_Main&) = delete;

    // Visits the tables of the catalogue in their order: converts a stored table of an older
    // layout, creates a missing one, then inserts the default rows of CurrentUserNum. A failure
    // outside the steps that catch their own failures (a stored field that the current layout
    // lacks, a write failure) is an error naming the table; the failing step saves nothing, and
    // the check goes on with the next table. Returns what the user is to be told, in order: the
    // failed reads, writes and creations of tables (ReadFailureNotice, WriteFailureNotice,
    // CreateFailureNotice) and those errors.
    [[nodiscard]] std::vector<Notice> CheckAllTables();

    // Empty the ledger (respectively the transfers and their booking rows, together) of every
    // user: the tables keep their container rows, and their auto-increment values go on after
    // the highest value ever given. A failure (no such table, a write failure) empties nothing.
    [[nodiscard]] Status ClearQuorvexTable();
    [[nodiscard]] Status ClearTransferTables();

    // The dataset of a table by its FileType ("Quorvex"), or by its dataset name
    // ("CDS_Quorvex"). Throws EngineError for a name the catalogue's checked tables lack.
    engine::Dataset& datasetOf(std::string_view fileType);
    engine::Dataset& datasetNamed(std::string_view datasetName);
    // Closes the dataset, clears its filter and order, gives it back the definitions of its
    // catalogue entry and creates it empty.
    engine::Dataset& recreateEmpty(std::string_view fileType);

    // One dataset per checked table, named as the catalogue names it. Each holds its table's
    // current definitions until something loads a stored table into it.
    engine::Dataset CDS_AccountManage, CDS_HappenType, CDS_FamilyMember, CDS_Quorvex, CDS_BankInfo,
        CDS_GoodType, CDS_CustomerInfo, CDS_SexDic, CDS_Transfer, CDS_TransferDetail,
        CDS_StockCharge, CDS_Accessories, CDS_CertManage, CDS_Budget, CDS_Alert, CDS_StockAccount,
        CDS_StockCode, CDS_CustomStock, CDS_StockPrice, CDS_StockHoldInfo, CDS_StockHistory,
        CDS_OnLoanAccount, CDS_OnLoanDetail, CDS_Months, CDS_ReturnMode, CDS_Credit,
        CDS_CreditDetail, CDS_CreditPlan, CDS_Debt, CDS_DebtDetail, CDS_DebtPlan, CDS_AdjustRate,
        CDS_NoteType, CDS_NoteMain, CDS_PassGroup, CDS_PassManage, CDS_BalanceDetail,
        CDS_CustomerGroup, CDS_BudgetManage, CDS_BudgetDetail, CDS_AccountPlan, CDS_FinancePlan,
        CDS_TransferPlan, CDS_StockTransfer, CDS_Diary, CDS_NoteTypeAccessPass, CDS_CustomSet,
        CDS_FinanceCustom, CDS_NoteMainNew, CDS_FundCode, CDS_FundHoldInfo, CDS_CustomFund,
        CDS_CustomerFieldName, CDS_SysParam, CDS_StockHoldDetail, CDS_LoginLog, CDS_Insurance,
        CDS_InsuranceDetail;

private:
    struct Entry {
        const TableDef* def;
        engine::Dataset* ds;
    };
    const Entry& entryOf(std::string_view fileType) const;
    void visitTable(const TableDef& def);

    std::vector<Entry> entries_;  // catalogue order
};

// The program's data module; null before start-up created it and after it was destroyed.
TDM_Main* DM_Main();

}  // namespace pelmora::storage
