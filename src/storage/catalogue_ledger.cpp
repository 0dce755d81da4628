// Tables of accounts and the ledger: accounts, categories, family members and banks, the
// ledger itself with its line items and custom-field settings, transfers, and plans.

#include "storage/catalogue.h"
#include "storage/catalogue_fields.h"

namespace pelmora::storage {

namespace {

using namespace fielddefs;
using engine::FieldDef;
using engine::FieldType;
using engine::IndexDef;


}  // namespace

std::vector<TableDef> ledgerTables() {
    std::vector<TableDef> tables;

    tables.push_back({"AccountManage", "帐户管理", "CDS_AccountManage",
                      {
                          Auto("RecordID"),
                          S("BankName", 100),
                          S("PersonName", 20),  // account holder
                          S("Account", 50),     // account number
                          S("CardID", 50),
                          S("MoneyType", 50),  // currency
                          D("OpenAccountDate"),
                          S("DepositType", 20),
                          C("Money"),  // opening amount
                          S("PassWord", 20),
                          S("StandbyField1", 50),
                          S("StandbyField2", 50),
                          S("StandbyField3", 50),
                          I("UserNum"),
                          S("AccountAlias", 20),
                          C("Balance"),  // cached; valid while IsReCalcBalance is not 1
                          I("OrderNum"),
                          I("OldAccountID"),
                          C("OverDraftLimit"),
                          I("OverDraftIsAlert"),
                          C("OverDraftAlertPos"),
                          I("ThisMonthUseTimes"),
                          I("IsLogout"),  // empty = open, 1 = closed
                          I("ThisYearTimes"),
                          C("TransferIncome"),
                          C("TransferPayout"),
                          I("ThisYear"),  // year of the last recomputation
                          I("TransferThisYearTimes"),
                          I("IsReCalcBalance"),
                          S("AccountType", 50),  // 活期, 现金, 定期, 信用卡 or empty
                          I("RepaymentTerm"),
                          F("CreditRate"),
                          I("CheckOutDay"),  // statement day of the month
                          I("PayDay"),       // payment day of the month
                          I("PreDays"),      // days of advance reminder
                          I("ThisMonthTimes"),
                          S("Remark", 500),
                          I("ThisMonth"),  // month of the last recomputation
                      },
                      {IndexDef{"AccountManageIndex1", "RecordID", ""}}});

    tables.push_back({"HappenType", "收支分类字典表", "CDS_HappenType",
                      {
                          Auto("RecordID"),
                          S("TypeName", 100),
                          S("Type", 10),  // 收入 or 支出: the root
                          S("Remark", 200),
                          I("UserNum"),
                          I("ParentNodeID"),   // 0 directly below a root
                          S("BackField1", 20),  // category code
                          S("BackField2", 50),
                          I("OrderNum"),
                      },
                      {}});

    tables.push_back({"FamilyMember", "家庭成员信息", "CDS_FamilyMember",
                      {
                          Auto("RecordID"),
                          S("NikeName", 20),  // form of address (称谓)
                          S("MemberName", 20),
                          S("Remark", 100),
                          I("UserNum"),
                      },
                      {}});

    tables.push_back({"Quorvex", "个人收支管理", "CDS_Quorvex",
                      {
                          Auto("RecordID"),
                          DT("RecordDate"),
                          S("Type", 10),  // 收入; any other text is a payout
                          C("Money"),
                          S("Source", 100),  // category name
                          S("Remark", 500),
                          C("RealBalance"),  // running balance after this row
                          S("Account", 40),  // account id as decimal text
                          I("RecordType"),   // empty/1 ordinary, 2 opening, 3 adjustment
                          I("UserNum"),
                          S("Memo", 500),
                          I("FamilyMemberNum"),
                          I("HappenTypeNum"),
                          I("OrderNum"),
                          SI("Flag"),  // 1 = marked
                          SI("IsDelete"),
                          S("AccountName", 50),
                          S("FamilyMemberName", 50),
                          S("RecordColor", 20),
                          S("CustomField1", 500),
                          S("CustomField2", 500),
                          S("CustomField3", 500),
                          S("CustomField4", 500),
                          S("CustomField5", 500),
                          I("OldRecordID"),
                          C("Income"),
                          C("banlance"),  // signed amount: +Money for 收入, -Money otherwise
                          C("PayOut"),
                          I("HasDetail"),
                          I("ProjectID"),
                          S("ProjectName", 80),
                      },
                      {IndexDef{"QuorvexIndex1", "RecordDate", ""}}});
    // A back-dated entry changes the running balance of every later row, and nothing else of them.
    tables.back().keptApart = "RealBalance";

    tables.push_back({"BankInfo", "银行信息", "CDS_BankInfo",
                      {
                          Auto("RecordID"),
                          S("BankName", 100),
                          S("Remark", 100),
                          I("UserNum"),
                      },
                      {}});

    tables.push_back({"TransferInfo", "转帐信息", "CDS_Transfer",
                      {
                          Auto("RecordID"),
                          I("SourceAccount"),
                          I("DestAccount"),
                          D("TransferDate"),
                          I("UserNum"),
                          C("Money"),
                          S("Remark", 200),
                          I("BackField1"),
                          S("BackField2", 100),
                      },
                      {}});

    tables.push_back({"TransferDetail", "转帐明细", "CDS_TransferDetail",
                      {
                          Auto("RecordID"),
                          I("TransferID"),  // 0 for the bank side of stock-account transfers
                          I("UserNum"),
                          DT("RecordDate"),
                          S("Type", 10),  // 支出 on the source, 收入 on the target
                          C("Money"),
                          S("Source", 100),
                          S("Remark", 500),
                          C("RealBalance"),
                          S("Account", 40),  // account id as decimal text
                          I("RecordType"),   // 4
                          S("Memo", 500),
                      },
                      {IndexDef{"TransferDetailIndex1", "RecordDate", ""}}});

    tables.push_back({"BalanceDetail", "收支详细", "CDS_BalanceDetail",
                      {
                          Auto("RecordID"),
                          I("BalanceID"),  // RecordID of the ledger entry
                          S("ItemName", 50),
                          F("Amount"),  // quantity
                          C("Price"),
                          C("Money"),
                          I("Flag"),
                          I("OrderNum"),
                          S("Title", 50),
                          S("Unit", 20),
                          S("Remark", 200),
                      },
                      {}});

    {
        // The reminder layout, then what makes a reminder a plan.
        TableDef plan{"AccountPlan", "理财计划", "CDS_AccountPlan", alertFields(), {}};
        plan.fields.push_back(I("PlanType"));    // 1 income/expense, 2 transfer, 3 reminder
        plan.fields.push_back(I("IsAutoExec"));  // 1 = run without asking
        tables.push_back(std::move(plan));
    }

    tables.push_back({"FinancePlan", "收支计划", "CDS_FinancePlan",
                      {
                          Auto("RecordID"),
                          DT("RecordDate"),
                          S("Type", 10),
                          C("Money"),
                          S("Source", 100),
                          S("Remark", 500),
                          C("RealBalance"),
                          S("Account", 40),
                          I("RecordType"),
                          I("UserNum"),
                          S("Memo", 500),
                          I("FamilyMemberNum"),
                          I("HappenTypeNum"),
                          I("OrderNum"),
                          SI("Flag"),
                          I("AlertID"),  // RecordID of the AccountPlan row
                      },
                      {IndexDef{"FinancePlanIndex1", "RecordDate", ""}}});

    tables.push_back({"TransferPlan", "转帐计划", "CDS_TransferPlan",
                      {
                          Auto("RecordID"),
                          I("SourceAccount"),
                          I("DestAccount"),
                          D("TransferDate"),
                          I("UserNum"),
                          C("Money"),
                          S("Remark", 200),
                          I("BackField1"),
                          S("BackField2", 100),
                          I("AlertID"),  // RecordID of the AccountPlan row
                      },
                      {}});

    tables.push_back({"CustomSet", "自定义字段设置表", "CDS_CustomSet",
                      {
                          I("Visible1"),
                          I("Visible2"),
                          I("Visible3"),
                          I("Visible4"),
                          I("Visible5"),
                          S("FieldName1", 50),
                          S("FieldName2", 50),
                          S("FieldName3", 50),
                          S("FieldName4", 50),
                          S("FieldName5", 50),
                          I("UserNum"),
                          I("Type1"),  // 1 text, 2 number; empty counts as text
                          I("Type2"),
                          I("Type3"),
                          I("Type4"),
                          I("Type5"),
                      },
                      {}});

    return tables;
}

}  // namespace pelmora::storage
