#include "securities/stock_lists.h"

#include "platform/text.h"
#include "storage/app_state.h"
#include "storage/table_access.h"

namespace pelmora::securities {

const QStringList& StockCategories() {
    static const QStringList kNames = {QStringLiteral("沪市股票"), QStringLiteral("沪市B股"),
                                       QStringLiteral("深市股票"), QStringLiteral("深市B股"),
                                       QStringLiteral("深市基金")};
    return kNames;
}

bool StockRowMatches(const QString& code, const QString& name, const QString& py,
                     const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() || code.contains(t) || name.contains(t) || py.contains(t);
}

bool LoadStockList(engine::Dataset& ds, const QString& searchText) {
    if (!storage::LoadTable(ds, kStockCodeTable, QString())) return false;
    if (!ds.active()) return true;
    const QString text = searchText.trimmed();
    ds.setOnFilterRecord([text](engine::Dataset& row) {
        return StockRowMatches(row.field("StockCode").asString(), row.field("StockName").asString(),
                               row.field("StockPY").asString(), text);
    });
    ds.setFiltered(false);
    ds.setFiltered(!text.isEmpty());
    ds.first();
    return true;
}

QString CurrentUserFilter() { return storage::UserFilter(appState().CurrentUserNum); }

QString StockRowRefusal(const QString& code, const QString& name, const std::string& table,
                        const QString& filter, const QString& ownCode) {
    const QString c = code.trimmed();
    if (c.isEmpty()) return kCodeEmpty;
    if (name.trimmed().isEmpty()) return kNameEmpty;
    if (!IsDigits(c)) return kCodeNotDigits;
    if (table.empty() || c == ownCode.trimmed()) return {};
    engine::Dataset ds;
    if (!storage::LoadTable(ds, table, filter) || !ds.active()) return {};
    for (ds.first(); !ds.eof(); ds.next())
        if (ds.field("StockCode").asString().trimmed() == c) return kCodeTaken;
    return {};
}

bool AddToWatchList(const QString& code, const QString& name, const QString& py,
                    const QString& market) {
    engine::Dataset ds;
    if (!storage::LoadTable(ds, kCustomStockTable, CurrentUserFilter()) || !ds.active())
        return false;
    for (ds.first(); !ds.eof(); ds.next())
        if (ds.field("StockCode").asString() == code) return true;
    ds.append();
    ds.field("StockCode").setAsString(code);
    ds.field("StockName").setAsString(name);
    ds.field("StockPY").setAsString(py);
    ds.field("StockType").setAsString(market);
    ds.field("UserNum").setAsInteger(appState().CurrentUserNum);
    ds.post();
    return storage::SaveTable(ds, kCustomStockTable);
}

QStringList WatchListItems() { return WatchListItemsOf(kCustomStockTable, "StockCode", "StockName"); }

QStringList WatchListItemsOf(const std::string& table, const char* codeField, const char* nameField) {
    QStringList items;
    engine::Dataset ds;
    if (!storage::LoadTable(ds, table, CurrentUserFilter()) || !ds.active()) return items;
    for (ds.first(); !ds.eof(); ds.next())
        items << ds.field(codeField).asString() + QLatin1Char(':') + ds.field(nameField).asString();
    return items;
}

std::pair<QString, QString> SplitWatchListItem(const QString& item) {
    const qsizetype colon = item.indexOf(QLatin1Char(':'));
    if (colon < 0) return {item, QString()};
    return {item.left(colon), item.mid(colon + 1)};
}

}  // namespace pelmora::securities
