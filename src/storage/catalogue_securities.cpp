// Tables of the securities windows: stock accounts and their journal, stock and fund holdings,
// cash transfers between bank and stock accounts, the code lists, watch lists, manual prices
// and the trading-fee rates.

#include "storage/catalogue.h"
#include "storage/catalogue_fields.h"

namespace pelmora::storage {

namespace {

using namespace fielddefs;
using engine::FieldDef;
using engine::FieldType;


// The fund list's texts are 255 wide characters; in GBK that is up to 510 bytes.
constexpr int kWide255 = 510;

// StockHold and FundHold share this layout; FundHold appends two fields.
std::vector<FieldDef> holdingFields() {
    return {
        Auto("RecordID"),
        I("UserNum"),
        D("StockDate"),
        S("StockCode", 8),
        S("StockName", 16),
        I("Count"),           // shares or units held
        C("StockHoldCost"),   // average cost per share, fees excluded
        C("NewPrice"),        // latest fetched or typed price
        C("StockValue"),
        C("ProfitAndLoss"),
        S("StockType", 20),   // market name
        C("KeepCostPrice"),
        I("StockUserNum"),
        I("StockAcountID"),   // StockAccount.RecordID
        S("StockPY", 8),
    };
}

}  // namespace

std::vector<TableDef> securityTables() {
    std::vector<TableDef> tables;

    // Seven rows per user; the user's k-th row in RecordID order holds the rates of market k.
    tables.push_back({"StockCharge", "股票费率信息", "CDS_StockCharge",
                      {
                          Auto("RecordID"),
                          F("StampTaxRate"),
                          F("CommisionRate"),
                          F("LowCommision"),
                          F("TransferRate"),       // transfer fee per share
                          F("LowTransfer"),
                          F("BalanceRate"),        // settlement fee rate
                          F("HighBalance"),        // settlement fee bound
                          F("TakeUpCommision"),    // fund subscription fee rate
                          F("AtoneforCommision"),  // fund redemption fee rate
                          I("ChargeType"),
                          S("Remark", 200),
                          I("UserNum"),
                      },
                      {}});

    tables.push_back({"StockAccount", "股票帐号信息", "CDS_StockAccount",
                      {
                          Auto("RecordID"),
                          I("UserNum"),
                          S("UserName", 20),  // account holder
                          S("AcountName", 40),
                          D("AcountDate"),
                          S("MoneyType", 20),
                          I("BankAcountID"),  // linked AccountManage.RecordID
                          S("StockOwnerCode1", 20),  // Shanghai shareholder code
                          S("StockOwnerCode2", 20),  // Shenzhen shareholder code
                          S("MoneyAcountCode", 20),  // broker's money account number
                          C("Money"),
                          S("StockType", 40),
                          S("OpenAccountDept", 40),  // broker
                          S("PassWord", 40),
                          S("CorpCode", 40),
                          S("Remark", 20),
                          C("Balance"),  // cached sum of the journal's Money
                          C("TotalMoney"),
                      },
                      {}});

    tables.push_back({"StockCode", "股票代码信息", "CDS_StockCode",
                      {
                          S("StockCode", 10),
                          S("StockName", 12),
                          S("StockPY", 6),
                          S("StockType", 16),  // market name
                      },
                      {}});

    tables.push_back({"CustomStock", "自选股信息", "CDS_CustomStock",
                      {
                          S("StockCode", 8),
                          S("StockName", 20),
                          S("StockPY", 8),
                          S("StockType", 20),
                          I("UserNum"),
                      },
                      {}});

    // Manual prices: a code's price is that of its row with the latest StockDate.
    tables.push_back({"StockPrice", "股价信息", "CDS_StockPrice",
                      {
                          S("StockCode", 8),
                          S("StockName", 20),
                          S("StockPY", 8),
                          S("StockType", 20),
                          D("StockDate"),
                          C("StockPrice"),
                          I("UserNum"),
                      },
                      {}});

    tables.push_back({"StockHold", "持股信息", "CDS_StockHoldInfo", holdingFields(), {}});

    tables.push_back({"StockHistory", "交易历史", "CDS_StockHistory",
                      {
                          Auto("RecordID"),
                          D("StockDate"),
                          S("StockType", 16),  // market name; a fund row's holding id as text
                          S("StockCode", 8),
                          S("StockName", 20),
                          S("StockDirect", 20),
                          C("StockPrice"),
                          I("StockCount"),
                          C("Commision"),
                          C("Charge"),  // all fees together
                          C("Money"),   // signed cash effect on the stock account
                          S("StockAcount", 20),
                          I("UserNum"),
                          S("HistoryType", 20),
                          I("StockAcountID"),
                          S("Remark", 100),
                      },
                      {}});

    tables.push_back({"StockTransfer", "证券转帐记录", "CDS_StockTransfer",
                      {
                          Auto("RecordID"),
                          D("TransferDate"),
                          S("TransferType", 20),  // "转入" or "转出"
                          I("Type"),              // 1 bank row, 2 ledger income, 3 both
                          C("Money"),
                          I("StockAccountID"),
                          I("TransferID"),  // TransferDetail.RecordID, 0 for none
                          I("StockHistoryID"),
                          I("FinanceID"),   // Quorvex.RecordID, 0 cancelled, -1 none offered
                          I("UserNum"),
                          S("Remark", 200),
                      },
                      {}});

    // Shared by all users; fund codes are six-character texts, as stock codes are.
    tables.push_back({"FundCode", "基金代码信息", "CDS_FundCode",
                      {
                          S("Description", kWide255),  // the fund's state
                          S("FundCode", 8),
                          S("FundName", kWide255),
                          F("FundCorpCode"),
                          S("FundCorpName", kWide255),
                          F("FundNetValue"),
                          F("OrganLowInvest"),
                          F("OrganLowAppend"),
                          F("PersonLowInvest"),
                          F("personLowAppend"),
                      },
                      {}});

    std::vector<FieldDef> fundHold = holdingFields();
    fundHold.push_back(SI("BuyType"));
    fundHold.push_back(C("NewlyPrice"));
    tables.push_back({"FundHold", "持基信息", "CDS_FundHoldInfo", std::move(fundHold), {}});

    tables.push_back({"CustomFund", "自定义基金", "CDS_CustomFund",
                      {
                          S("FundCode", 8),
                          S("FundName", 20),
                          S("FundPY", 8),
                          S("FuhndType", 20),
                          I("UserNum"),
                      },
                      {}});

    // Movements of stock holdings; scoped through StockAcountID, no UserNum.
    tables.push_back({"StockHoldDetail", "持股明细", "CDS_StockHoldDetail",
                      {
                          Auto("DetailID"),
                          I("HoldID"),  // the holding's RecordID on opening rows, else 0
                          D("StockDate"),
                          S("StockCode", 10),
                          S("StockName", 20),
                          I("OperTypeID"),  // 1 opening .. 6 rights shares
                          S("OperTypeName", 20),
                          I("Amount"),  // change of the share count
                          C("StockPrice"),
                          C("Money"),
                          C("Charge"),
                          I("AmountBalance"),
                          C("MoneyBalance"),
                          I("StockAcountID"),
                          I("HistoryID"),  // StockHistory.RecordID
                          I("Flag"),
                          S("Remark", 100),
                      },
                      {}});

    return tables;
}

}  // namespace pelmora::storage
