/*
 * Search, loading and watch-list helpers for the fund code list, built on the shared stock list
 * helpers, plus the checks a new fund code row must pass before it is added.
 */
#include "securities/fund_lists.h"

#include "platform/text.h"
#include "securities/stock_lists.h"
#include "ui/table_reports.h"

namespace pelmora::securities {

bool FundRowMatches(const QString& code, const QString& name, const QString& text) {
    const QString t = text.trimmed();
    // A blank text matches every row. Otherwise it matches a substring of the code, of the name,
    // or of the name's pinyin initials.
    return t.isEmpty() || code.contains(t) || name.contains(t) || PinyinInitials(name).contains(t);
}

bool LoadFundList(engine::Dataset& ds, const QString& searchText) {
    if (!ui::LoadTable(ds, kFundCodeTable, QString())) return false;
    // A load that succeeds but leaves the dataset inactive still counts as success, with nothing
    // to filter.
    if (!ds.active()) return true;
    const QString text = searchText.trimmed();
    ds.setOnFilterRecord([text](engine::Dataset& row) {
        return FundRowMatches(row.field("FundCode").asString(), row.field("FundName").asString(),
                              text);
    });
    ds.setFiltered(false);
    ds.setFiltered(!text.isEmpty());
    // The cursor moves to the first row the filter lets through.
    ds.first();
    return true;
}

QStringList FundWatchListItems() {
    return WatchListItemsOf(kCustomFundTable, "FundCode", "FundName");
}

QHash<QString, QString> FundNames() { return NamesByCode(kFundCodeTable, "FundCode", "FundName"); }

void AddCustomFund(const QString& code, const QString& name) {
    AddToWatchListOf(kCustomFundTable, "FundCode", code,
                     {{"FundName", name}, {"FundPY", PinyinInitials(name)}});
}

// Checks run in order: an empty code, an empty name, a code that is not all digits, then a code
// already in the list. Example: " 001 " is compared as "001" against each trimmed code.
QString FundRowRefusal(const QString& code, const QString& name) {
    const QString c = code.trimmed();
    if (c.isEmpty()) return kFundCodeEmpty;
    if (name.trimmed().isEmpty()) return kFundNameEmpty;
    if (!IsDigits(c)) return kFundCodeNotDigits;
    engine::Dataset ds;
    // If the list can't be loaded, no refusal is returned.
    if (!ui::LoadTable(ds, kFundCodeTable, QString()) || !ds.active()) return {};
    for (ds.first(); !ds.eof(); ds.next())
        if (ds.field("FundCode").asString().trimmed() == c) return kFundCodeTaken;
    return {};
}

}  // namespace pelmora::securities
