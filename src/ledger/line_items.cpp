/*
 * Builds the per-entry item rules and a flat list of every item of a user's entries for export.
 * BuildAllLineItems first recreates the list through CreateLineItemList, then reads the matching
 * ledger rows and the whole item table. It groups item rows by BalanceID in a hash map and walks
 * the entries in date order, appending one row per item with the entry's remark, date and signed
 * money. The move style lives in a user setting that the read and write functions turn to and from
 * "1" or "2".
 */
#include "ledger/line_items.h"

#include <cmath>
#include <unordered_map>

#include "ledger/account_balance.h"
#include "ledger/ledger_book.h"
#include "platform/format.h"
#include "storage/settings.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::ledger {

using engine::Dataset;
using engine::FieldType;

namespace {
const QString kMoveStyleKey = QStringLiteral("BalanceDetailMoveStyle");
const QString kItemNumberFormat = QStringLiteral("###0.00;-###0.00");
}  // namespace

QString EntryAmountText(double amount) {
    return QStringLiteral("收支金额为:") + FormatFloat(QStringLiteral("0.00"), amount);
}

// For example, a sum of 99.996 against 100 differs by 0.004 and adds up, while 99.99 differs by
// 0.01 and does not.
bool ItemsAddUp(double itemsSum, double entryAmount) { return std::fabs(itemsSum - entryAmount) < 0.005; }

std::optional<double> ItemMoneyOf(double quantity, double price) {
    // For example, quantity 3 and price 2.5 give 7.5; quantity 3 and price 0 give nullopt, so a
    // typed amount is not overwritten by 0.
    if (quantity == 0 || price == 0) return std::nullopt;
    return quantity * price;
}

DetailMoveStyle ReadDetailMoveStyle() {
    // The value is trimmed first, so " 2 " also selects EntriesWithItems.
    return storage::ReadUserSetting(kMoveStyleKey).trimmed() == QStringLiteral("2") ? DetailMoveStyle::EntriesWithItems
                                                                                      : DetailMoveStyle::EveryEntry;
}

void WriteDetailMoveStyle(DetailMoveStyle style) {
    storage::WriteUserSetting(kMoveStyleKey, style == DetailMoveStyle::EntriesWithItems ? QStringLiteral("2")
                                                                                        : QStringLiteral("1"));
}

std::optional<int> DetailMoveTarget(const std::vector<bool>& hasItems, int current, int step, DetailMoveStyle style) {
    const int rows = int(hasItems.size());
    // The scan starts one step away from current, never at it. For example, with hasItems {true,
    // false, false, true}, current 0, step +1 and EntriesWithItems, rows 1 and 2 are skipped and 3
    // is returned; from current 3 forward, row 4 is out of range and nullopt results.
    for (int row = current + step; row >= 0 && row < rows; row += step)
        if (style == DetailMoveStyle::EveryEntry || hasItems[size_t(row)]) return row;
    return std::nullopt;
}

void CreateLineItemList(Dataset& list) {
    // An open list is closed first so that its field definitions can be replaced; any rows it held
    // are not kept.
    if (list.active()) list.close();
    list.setFieldDefs({{"RowNo", FieldType::Integer, 0},
                       {"BalanceTitle", FieldType::String, 200},
                       {"BalanceDate", FieldType::Date, 0},
                       {"ItemName", FieldType::String, 50},
                       {"Amount", FieldType::Float, 0},
                       {"Price", FieldType::Currency, 0},
                       {"Money", FieldType::Currency, 0},
                       {"Remark", FieldType::String, 200}});
    list.setIndexDefs({});
    list.createDataSet();
}

bool BuildAllLineItems(Dataset& list, int userNum, const QDate& from, const QDate& to) {
    // Paired with enableControls below; no path returns early, so controls are always re-enabled.
    list.disableControls();
    CreateLineItemList(list);
    QString filter = QStringLiteral(" HasDetail=1 And ") + storage::UserFilter(userNum);
    // Dates go into the filter as yyyy-MM-dd text, and both bounds use >= and <=, so the end days
    // are included.
    if (from.isValid()) filter += QStringLiteral(" And RecordDate>='%1'").arg(from.toString(QStringLiteral("yyyy-MM-dd")));
    if (to.isValid()) filter += QStringLiteral(" And RecordDate<='%1'").arg(to.toString(QStringLiteral("yyyy-MM-dd")));
    Dataset entries, items;
    // Items are loaded without a filter because they carry no user number; only those whose
    // BalanceID matches a loaded entry are used. If the entries fail to load, the items are not
    // read at all.
    bool ok = ui::LoadTable(entries, kQuorvexTable, filter) && ui::LoadTable(items, kBalanceDetailTable, QString());
    if (ok && entries.active() && items.active()) {
        entries.setIndexFieldNames("RecordDate;RecordID");
        // Each entry's items in stored order.
        std::unordered_map<int, std::vector<int>> itemsOf;
        const int fBalance = items.fieldIndex("BalanceID");
        for (int r = 0; r < items.recordCount(); ++r) {
            const engine::Value v = items.valueAt(r, fBalance);
            // Items whose BalanceID is not an integer (for example null) belong to no entry and
            // are skipped.
            if (v.isInt()) itemsOf[int(v.intValue())].push_back(r);
        }
        const int fName = items.fieldIndex("ItemName"), fAmount = items.fieldIndex("Amount"),
                  fPrice = items.fieldIndex("Price"), fMoney = items.fieldIndex("Money"),
                  fRemark = items.fieldIndex("Remark");
        int rowNo = 0;
        for (entries.first(); !entries.eof(); entries.next()) {
            const auto found = itemsOf.find(entries.field("RecordID").asInteger());
            // An entry marked HasDetail=1 that has no item rows adds nothing to the list.
            if (found == itemsOf.end()) continue;
            // Any type other than kIncome counts as payout here, so its item money is negated.
            const bool income = entries.field("Type").asString() == kIncome;
            for (int r : found->second) {
                list.append();
                list.field("RowNo").setAsInteger(++rowNo);
                list.field("BalanceTitle").setAsString(entries.field("Remark").asString());
                if (!entries.field("RecordDate").isNull()) list.field("BalanceDate").setAsDate(entries.field("RecordDate").asDate());
                list.field("ItemName").setValue(items.valueAt(r, fName));
                list.field("Amount").setValue(items.valueAt(r, fAmount));
                list.field("Price").setValue(items.valueAt(r, fPrice));
                const engine::Value money = items.valueAt(r, fMoney);
                // A null or non-numeric Money leaves the field empty instead of writing 0. A
                // payout item of 12.5 is stored as -12.5.
                if (money.isFloat() || money.isInt()) {
                    const double m = money.isFloat() ? money.floatValue() : double(money.intValue());
                    list.field("Money").setAsCurrency(income ? m : -m);
                }
                list.field("Remark").setValue(items.valueAt(r, fRemark));
                list.post();
            }
        }
    }
    // This runs on failure too, leaving the list positioned on whatever rows were appended.
    list.first();
    list.enableControls();
    return ok;
}

spreadsheets::SheetLayout LineItemSheet() {
    using spreadsheets::CellType;
    spreadsheets::SheetLayout layout;
    layout.caption = layout.title = QStringLiteral("收支详细");
    layout.columns = {
        {QStringLiteral("序号"), 6, "RowNo", CellType::Auto},
        {QStringLiteral("收支说明"), 12.63, "BalanceTitle", CellType::Text},
        {QStringLiteral("收支日期"), 13, "BalanceDate", CellType::Auto},
        {QStringLiteral("标题"), 35, "ItemName", CellType::Text},
        {QStringLiteral("数量"), 12.63, "Amount", CellType::Number, kItemNumberFormat},
        {QStringLiteral("单价"), 12.63, "Price", CellType::Number, kItemNumberFormat},
        {QStringLiteral("金额"), 12.63, "Money", CellType::Number, kItemNumberFormat},
        {QStringLiteral("备注"), 12.63, "Remark", CellType::Text},
    };
    return layout;
}

}  // namespace pelmora::ledger
