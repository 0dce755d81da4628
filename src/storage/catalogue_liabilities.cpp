// Table definitions of loans, credits and debts, insurance and budgets.
//
// Field names are the stored names, misspellings included ("AcountName", "AcountID",
// "BankAcountID", "FmailyMemberName", "CDBanlance"): existing data files hold them as written.
// Mandatory inputs are checked by the editors before they post, not by the field definitions.

#include "storage/catalogue.h"
#include "storage/catalogue_fields.h"

namespace pelmora::storage {

namespace {

using namespace fielddefs;
using engine::FieldDef;
using engine::FieldType;


TableDef budget() {
    return {"Budget",
            "预算信息",
            "CDS_Budget",
            {
                Auto("RecordID"),
                I("UserNum"),
                I("Year"),
                SI("Month"),
                S("Type", 20),
                I("HappenTypeNum"),
                S("HappenTypeName", 100),
                C("BudgetValue"),
                C("RealValue"),  // filled on screen by the execution view, never saved
                C("Balance"),    // likewise
                S("Remark", 200),
                I("OrderNum"),
            },
            {}};
}

TableDef onLoanAccount() {
    return {"OnLoanAccount",
            "个人贷款帐户",
            "CDS_OnLoanAccount",
            {
                Auto("RecordID"),
                S("AcountName", 50),
                S("BankName", 50),
                S("Debtor", 20),
                S("Cautioner", 20),
                I("AssetType"),  // GoodType row of the financed asset
                S("AssetName", 20),
                C("AssetMaybeValue"),  // total value of the asset
                I("BankAcountID"),
                S("OnLoanType", 50),
                S("BargainNo", 20),  // contract number
                C("OnLoanMoney"),
                D("ExtendDate"),
                I("Months"),  // term code of the Months table, not a number of months
                DT("StartDate"),
                I("Distance"),
                D("AtTermDate"),  // maturity date
                I("CurrencyType"),
                F("Rate"),  // annual percent
                C("PerMoney"),
                I("AlreadyCompletes"),
                C("AlreadyCompleteMoney"),
                I("ReturnOnLoanMode"),  // 1 equal instalments, 2 equal principal
                I("UserNum"),
                I("FamilyMemberNum"),
                S("Remark", 200),
            },
            {}};
}

TableDef onLoanDetail() {
    return {"OnLoanDetail",
            "个人贷款明细",
            "CDS_OnLoanDetail",
            {
                Auto("RecordID"),
                I("UserNum"),
                I("OnLoanAccount"),
                D("PayDate"),
                C("PayMoney"),
                C("Corpus"),        // principal part
                C("Accrual"),       // interest part
                C("RemainCorpus"),  // principal owed after this instalment
                F("Rate"),          // monthly fraction
                I("BGiveBack"),     // 1 repaid
                S("Remark", 100),
            },
            {}};
}

TableDef months() {
    return {"Months",
            "期限字典表",
            "CDS_Months",
            {
                Auto("RecordID"),
                I("MonthsType"),
                S("MonthsName", 20),
                I("Months"),
                I("IsSys"),
                I("UserNum"),
            },
            {}};
}

// The fields a credit and a debt share, in their stored order.
std::vector<FieldDef> creditDebtFields() {
    return {
        Auto("RecordID"),
        SI("CDType"),
        SI("UserNum"),
        D("CDDate"),
        I("CustomID"),
        S("CustomName", 20),  // the other party
        I("FamilyMemberID"),
        S("FmailyMemberName", 20),
        S("Description", 100),
        C("CDMoney"),     // opening amount
        C("CDBanlance"),  // current balance
    };
}

TableDef creditInfo() {
    TableDef t{"CreditInfo", "债权信息表", "CDS_Credit", creditDebtFields(), {}};
    t.fields.push_back(I("AcountID"));
    t.fields.push_back(S("Remark", 200));
    return t;
}

// A debt stores its account as "AccountID", after Remark.
TableDef debtInfo() {
    TableDef t{"DebtInfo", "债务信息表", "CDS_Debt", creditDebtFields(), {}};
    t.fields.push_back(S("Remark", 200));
    t.fields.push_back(I("AccountID"));
    return t;
}

// Movements of a credit or a debt; both sides store the same layout.
TableDef creditDebtDetail(const char* fileType, const char* title, const char* dataset) {
    return {fileType,
            title,
            dataset,
            {
                Auto("RecordID"),
                I("CDID"),
                C("Money"),
                D("DependDate"),
                S("Action", 20),
                I("AcountID"),
                S("Remark", 100),
            },
            {}};
}

// Repayment plan of a credit or a debt; both sides store the same layout.
TableDef creditDebtPlan(const char* fileType, const char* title, const char* dataset) {
    return {fileType,
            title,
            dataset,
            {
                Auto("RecordID"),
                I("CDID"),  // the credit or debt
                D("ReturnDate"),
                C("ReturnMoney"),  // planned amount
                SI("Flag"),        // never written
                S("Remark", 200),
                F("ReturnRate"),  // percent of the opening amount
            },
            {}};
}

TableDef adjustRate() {
    return {"AdjustRate",
            "调整利率信息表",
            "CDS_AdjustRate",
            {
                Auto("RecordID"),
                I("OnloanID"),
                D("AdjustDate"),
                F("Rate"),  // annual percent
                S("Remark", 100),
            },
            {}};
}

TableDef insurance() {
    return {"Insurance",
            "商业保险表",
            "CDS_Insurance",
            {
                Auto("RecordID"),
                S("InsuranceName", 80),
                I("AccountID"),
                S("InsuranceCompany", 100),
                S("PolicyNumber", 50),
                S("PolicyHolder", 30),
                F("PreCharge"),      // premium per period
                I("WaysOfPayment"),  // 10 monthly, 20 quarterly, 30 half-yearly, 40 yearly
                DT("StartDate"),
                I("Years"),
                I("EndDate"),  // day number, not a date field
                I("HappenType"),
                I("UserNum"),
                S("Remark", 200),
            },
            {}};
}

TableDef insuranceDetail() {
    return {"InsuranceDetail",
            "商业保险缴费明细表",
            "CDS_InsuranceDetail",
            {
                Auto("RecordID"),
                I("InsuranceID"),
                I("ChargeType"),  // 1 premium paid, 2 refund
                F("ChargeMoney"),
                D("ChargeDate"),
                I("AccountID"),
                I("HappenTypeID"),
                S("Remark", 200),
            },
            {}};
}

TableDef budgetManage() {
    return {"BudgetManage",
            "预算管理",
            "CDS_BudgetManage",
            {
                Auto("BudgetID"),
                S("Title", 200),
                I("BudgetType"),
                I("BudgetYear"),
                I("BudgetMonth"),
                DT("CreateDate"),
                I("UserNum"),
                I("SortNum"),
                I("Flag"),
                S("Remark", 500),
            },
            {}};
}

TableDef budgetDetail() {
    return {
        "BudgetDetail",
        "预算明细",
        "CDS_BudgetDetail",
        {
            Auto("DetailID"),
            I("BudgetID"),
            I("HappenTypeNum"),  // -1 income total, -2 expense total, 0 difference, else category
            // A category's name whole, as HappenType.TypeName holds it; older files stored 20
            // bytes (widened by the table check).
            S("HappenTypeName", 100),
            I("ParentHappenTypeNum"),
            C("BudgetValue"),
            C("BudgetValue1"),
            C("BudgetValue2"),
            C("BudgetValue3"),
            C("BudgetValue4"),
            C("BudgetValue5"),
            C("BudgetValue6"),
            C("BudgetValue7"),
            C("BudgetValue8"),
            C("BudgetValue9"),
            C("BudgetValue10"),
            C("BudgetValue11"),
            C("BudgetValue12"),
            I("Level"),
            I("Type"),  // 0 income/expense total, -1 difference, 1 income, 2 expense
            C("RealValue"),
            I("OrderNum"),
            S("Remark", 200),
        },
        {}};
}

// The legacy borrow/lend register, created by its own window rather than by the table check.
TableDef onloan() {
    return {"Onloan",
            "个人借贷管理",
            "CDS_Onloan",
            {
                Auto("RecordID"),
                DT("HappenDate"),
                S("Type", 10),  // "借入" or "借出"
                C("Money"),
                S("Actor", 20),  // the other person
                S("Source", 100),
                S("Remark", 500),
                F("Rate"),
                S("Term", 20),
                I("UserNum"),
                S("BackField1", 20),
                S("BackField2", 50),
            },
            {}};
}

}  // namespace

std::vector<TableDef> liabilityTables() {
    return {
        budget(),
        onLoanAccount(),
        onLoanDetail(),
        months(),
        creditInfo(),
        creditDebtDetail("CreditDetail", "债权详细表", "CDS_CreditDetail"),
        creditDebtPlan("CreditPlan", "债权还款计划表", "CDS_CreditPlan"),
        debtInfo(),
        creditDebtDetail("DebtDetail", "债务详细表", "CDS_DebtDetail"),
        creditDebtPlan("DebtPlan", "债务还款计划表", "CDS_DebtPlan"),
        adjustRate(),
        budgetManage(),
        budgetDetail(),
        insurance(),
        insuranceDetail(),
        onloan(),
    };
}

}  // namespace pelmora::storage
