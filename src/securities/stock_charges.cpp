#include "securities/stock_charges.h"

#include "storage/app_state.h"
#include "storage/default_stock_charges.h"
#include "storage/sys_param.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::securities {

namespace {
const QString kTaxDanXiang = QStringLiteral("TaxDanXiang");
}

bool LoadUserStockCharges(engine::Dataset& ds) {
    const int user = appState().CurrentUserNum;
    if (!ui::LoadTable(ds, kStockChargeTable, storage::UserFilter(user)) ||
        !ds.active())
        return false;
    ds.setIndexFieldNames("RecordID");
    if (ds.isEmpty()) {
        storage::AppendDefaultStockCharges(ds, user);
        // Rows that could not be stored (reported) are not shown as the user's: the next load
        // builds them again.
        if (!ui::SaveTable(ds, kStockChargeTable))
            storage::DiscardUnsaved(ds, kStockChargeTable);
    }
    ds.first();
    return true;
}

StockChargeRates RatesOfCurrentRow(engine::Dataset& ds) {
    StockChargeRates r;
    if (ds.isEmpty()) return r;
    r.StampTaxRate = ds.field("StampTaxRate").asFloat();
    r.CommisionRate = ds.field("CommisionRate").asFloat();
    r.LowCommision = ds.field("LowCommision").asFloat();
    r.TransferRate = ds.field("TransferRate").asFloat();
    r.LowTransfer = ds.field("LowTransfer").asFloat();
    r.BalanceRate = ds.field("BalanceRate").asFloat();
    r.HighBalance = ds.field("HighBalance").asFloat();
    r.TakeUpCommision = ds.field("TakeUpCommision").asFloat();
    r.AtoneforCommision = ds.field("AtoneforCommision").asFloat();
    return r;
}

std::vector<StockChargeRates> UserStockCharges() {
    std::vector<StockChargeRates> rows;
    engine::Dataset ds;
    if (!LoadUserStockCharges(ds)) return rows;
    // Default rows that could not be stored charge all the same; this dataset is never saved.
    if (ds.isEmpty()) storage::AppendDefaultStockCharges(ds, appState().CurrentUserNum);
    for (ds.first(); !ds.eof(); ds.next()) rows.push_back(RatesOfCurrentRow(ds));
    return rows;
}

StockChargeRates RatesOfRow(const std::vector<StockChargeRates>& rows, int row) {
    if (row < 1 || row > int(rows.size())) return {};
    return rows[size_t(row - 1)];
}

TradeFees UserFeeRules::tradeFees(const QString& code, int64_t count, double price,
                                  TradeSide side) const {
    const int row = FeeRowOfCode(code);
    if (row == kNoFeeRow) return ComputeTradeFees(row, {}, count, price, side, true);
    return ComputeTradeFees(row, RatesOfRow(rows, row), count, price, side, stampOnSalesOnly);
}

UserFeeRules LoadUserFeeRules() {
    UserFeeRules rules;
    rules.rows = UserStockCharges();
    rules.stampOnSalesOnly = StampOnSalesOnly();
    return rules;
}

bool StampOnSalesOnly() {
    const storage::SysParamValue param = storage::GetSysParam(kTaxDanXiang, QStringLiteral("1"));
    // The default serves whether or not the switch could be read or stored; a failure is told.
    (void)ui::LoadedAndSaved(param.status);
    return param.value == u"1";
}

bool SetStampOnSalesOnly(bool on) {
    (void)StampOnSalesOnly();  // makes sure the row exists
    return ui::LoadedAndSaved(storage::SetSysParam(kTaxDanXiang, on ? QStringLiteral("1") : QStringLiteral("0")));
}

}  // namespace pelmora::securities
