/*
 * Reads and writes the stock tables through engine::Dataset: the shared stock list, each user's
 * watch list and each user's manual prices. Most lookups load their table into a local dataset on
 * every call and walk it once from first() to eof() to build a hash or a list. LoadStockList is
 * different: it leaves the caller's dataset open with a filter callback, ready for a grid. The
 * watch-list add runs AddCustomStock, then AddToWatchList, then AddToWatchListOf, which loads the
 * current user's rows, skips a code already held, then appends, posts and saves.
 */
#include "securities/stock_lists.h"

#include <optional>

#include "platform/text.h"
#include "storage/app_state.h"
#include "storage/key_lookup.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::securities {

// The list is built once, on the first call, and the returned reference stays valid for the rest
// of the run.
const QStringList& StockCategories() {
    static const QStringList kNames = {QStringLiteral("沪市股票"), QStringLiteral("沪市B股"),
                                       QStringLiteral("深市股票"), QStringLiteral("深市B股"),
                                       QStringLiteral("深市基金")};
    return kNames;
}

QString StockTypeOf(const QString& code) {
    // Only the first character is looked at once the length passes: "600000" gives 沪市股票 through
    // '6', while "123" gives empty text although it starts with '1'.
    if (code.size() <= 3) return {};
    switch (code[0].unicode()) {
        case u'0':
            return QStringLiteral("深市股票");
        case u'1':
        case u'5':
            return QStringLiteral("深市基金");
        case u'2':
            return QStringLiteral("深市B股");
        case u'3':
            return QStringLiteral("创业板");
        case u'6':
            return QStringLiteral("沪市股票");
        case u'9':
            return QStringLiteral("沪市B股");
        default:
            return {};
    }
}

QHash<QString, QString> NamesByCode(const std::string& table, const char* codeField,
                                    const char* nameField) {
    QHash<QString, QString> names;
    engine::Dataset ds;
    // An empty filter reads every row; a failed read returns the empty hash.
    if (!ui::LoadScratch(ds, table, QString())) return names;
    const engine::Field code = ds.field(codeField);
    const engine::Field name = ds.field(nameField);
    for (ds.first(); !ds.eof(); ds.next()) {
        const QString key = code.isNull() ? QString() : code.asString();
        // The first row of a code wins: a later row with the same code leaves the earlier name in
        // place, and rows whose code is null or empty are skipped.
        if (!key.isEmpty() && !names.contains(key)) names.insert(key, name.asString());
    }
    return names;
}

QHash<QString, QString> StockNames() {
    return NamesByCode(kStockCodeTable, "StockCode", "StockName");
}

bool StockRowMatches(const QString& code, const QString& name, const QString& py,
                     const QString& text) {
    // QString::contains is case-sensitive by default, so the match is exact substring search; for
    // example " 60 " trims to "60" and matches code "600000".
    const QString t = text.trimmed();
    return t.isEmpty() || code.contains(t) || name.contains(t) || py.contains(t);
}

bool LoadStockList(engine::Dataset& ds, const QString& searchText) {
    if (!ui::LoadTable(ds, kStockCodeTable, QString())) return false;
    // A table that did not become active has nothing to filter and still counts as loaded.
    if (!ds.active()) return true;
    const QString text = searchText.trimmed();
    ds.setOnFilterRecord([text](engine::Dataset& row) {
        return StockRowMatches(row.field("StockCode").asString(), row.field("StockName").asString(),
                               row.field("StockPY").asString(), text);
    });
    // Switching filtering off first means the setFiltered(true) that follows is always a change of
    // state, even when the previous search was filtering too; an empty text leaves filtering off,
    // so every row shows.
    ds.setFiltered(false);
    ds.setFiltered(!text.isEmpty());
    // Moves the cursor to the first row that passes the filter.
    ds.first();
    return true;
}

QString CurrentUserFilter() { return storage::UserFilter(appState().CurrentUserNum); }

QString StockRowRefusal(const QString& code, const QString& name, const std::string& table,
                        const QString& filter, const QString& ownCode) {
    const QString c = code.trimmed();
    // The checks run in this order and return the first refusal, so an empty code is reported even
    // when the name is also empty.
    if (c.isEmpty()) return kCodeEmpty;
    if (name.trimmed().isEmpty()) return kNameEmpty;
    if (!IsDigits(c)) return kCodeNotDigits;
    // Keeping the row's own earlier code is no duplicate: editing "600000" and leaving it as
    // "600000" passes without the table being read.
    if (table.empty() || c == ownCode.trimmed()) return {};
    engine::Dataset ds;
    // An unreadable or inactive table gives no refusal, so the row may be posted.
    if (!ui::LoadTable(ds, table, filter) || !ds.active()) return {};
    for (ds.first(); !ds.eof(); ds.next())
        if (ds.field("StockCode").asString().trimmed() == c) return kCodeTaken;
    return {};
}

void AddToWatchListOf(const std::string& table, const char* codeField, const QString& code,
                      std::initializer_list<std::pair<const char*, QString>> fields) {
    engine::Dataset ds;
    // Only the current user's rows are loaded, so the duplicate check below never sees another
    // user's copy of the code.
    if (!ui::LoadScratch(ds, table, CurrentUserFilter())) return;
    engine::Field fCode = ds.field(codeField);
    // The code is turned into the form the field stores before comparing, so the same code typed
    // in another form still counts as held.
    if (storage::ViewHolds(ds, fCode, storage::StoredForm(fCode, code))) return;
    ds.append();
    fCode.setAsString(code);
    for (const auto& [field, text] : fields) ds.field(field).setAsString(text);
    // The row is tagged with the current user so that the CurrentUserFilter reads later find it.
    ds.field("UserNum").setAsInteger(appState().CurrentUserNum);
    ds.post();
    (void)ui::SaveTable(ds, table);  // a failure was told
}

void AddToWatchList(const QString& code, const QString& name, const QString& py,
                    const QString& market) {
    AddToWatchListOf(kCustomStockTable, "StockCode", code,
                     {{"StockName", name}, {"StockPY", py}, {"StockType", market}});
}

void AddCustomStock(const QString& code, const QString& name) {
    // For example code "000001" gets market 深市股票, and the pinyin initials are derived from the
    // name.
    AddToWatchList(code, name, PinyinInitials(name), StockTypeOf(code));
}

std::optional<QHash<QString, double>> LatestStockPrices(int userNum) {
    QHash<QString, double> prices;
    engine::Dataset ds;
    // std::nullopt marks a failed read; a table that loads but is not active gives an empty hash
    // instead.
    if (!ui::LoadTable(ds, kStockPriceTable, storage::UserFilter(userNum))) return std::nullopt;
    if (!ds.active()) return prices;
    const engine::Field fCode = ds.field("StockCode");
    const engine::Field fDate = ds.field("StockDate");
    const engine::Field fPrice = ds.field("StockPrice");
    // The day of the price chosen so far for each code, none for an undated row: an undated row
    // counts as older than every dated one, and a later row of the same date wins.
    QHash<QString, std::optional<double>> chosenDay;
    for (ds.first(); !ds.eof(); ds.next()) {
        if (fCode.isNull()) continue;
        const QString code = fCode.asString();
        const std::optional<double> day =
            fDate.isNull() ? std::nullopt : std::optional<double>(fDate.asDateTime());
        const auto found = chosenDay.constFind(code);
        // A row is skipped only when the code already has a dated choice and this row is undated
        // or older. Trace for one code: dated 45000 at 10 is taken; an undated row at 11 is
        // skipped; dated 45001 at 12 replaces it; a second 45001 at 13 replaces that, because
        // equal is not older.
        if (found != chosenDay.cend() && *found && (!day || *day < **found)) continue;
        chosenDay.insert(code, day);
        prices.insert(code, fPrice.asFloat());
    }
    return prices;
}

QStringList WatchListItems() { return WatchListItemsOf(kCustomStockTable, "StockCode", "StockName"); }

QStringList WatchListItemsOf(const std::string& table, const char* codeField, const char* nameField) {
    QStringList items;
    engine::Dataset ds;
    // An unreadable or inactive table gives an empty list.
    if (!ui::LoadTable(ds, table, CurrentUserFilter()) || !ds.active()) return items;
    for (ds.first(); !ds.eof(); ds.next())
        items << ds.field(codeField).asString() + QLatin1Char(':') + ds.field(nameField).asString();
    return items;
}

std::pair<QString, QString> SplitWatchListItem(const QString& item) {
    const qsizetype colon = item.indexOf(QLatin1Char(':'));
    // Without a colon the whole item is the code.
    if (colon < 0) return {item, QString()};
    // Only the first colon splits, so "600000:A:B" gives code "600000" and name "A:B".
    return {item.left(colon), item.mid(colon + 1)};
}

}  // namespace pelmora::securities
