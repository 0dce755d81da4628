/*
 * Computes the ledger statistics the stats windows show: month titles and filter texts, per-month
 * income and payout, per-category totals with custom-field sums and percentage shares, and a
 * per-category year table. Each computation loads matching ledger rows, finds its fields through
 * LedgerColumns, and adds money in MoneySum units, converting back only for output with
 * MoneyOfUnits. A ledger that is inactive or lacks a needed field leaves the result seeded or
 * empty rather than failing. Category names and types are compared as GBK bytes and decoded to
 * Unicode only when results are built.
 */
#include "stats/ledger_stats.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "base/gbk.h"
#include "ledger/custom_fields.h"
#include "platform/format.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::stats {

namespace {

// Ledger table name passed to every LoadMatchingRows call in this file.
constexpr char kQuorvex[] = "Quorvex";

// The fields a computation reads from the ledger's rows, by index.
struct LedgerColumns {
    explicit LedgerColumns(engine::Dataset& ds)
        : date(ds.fieldIndex("RecordDate")),
          type(ds.fieldIndex("Type")),
          money(ds.fieldIndex("Money")),
          source(ds.fieldIndex("Source")) {
        // Looks up CustomField1 to CustomField5; a missing one keeps a negative index, which
        // complete() does not check, and callers skip it.
        for (int i = 0; i < 5; ++i) custom[size_t(i)] = ds.fieldIndex("CustomField" + std::to_string(i + 1));
    }
    // Only the four core fields are required; without any one of them the caller adds nothing.
    bool complete() const { return date >= 0 && type >= 0 && money >= 0 && source >= 0; }
    int date, type, money, source;
    std::array<int, 5> custom{};
};

const std::string& incomeBytes() {
    // Encoded once, so each row's Type bytes are compared directly instead of being decoded.
    static const std::string bytes = gbk::fromUnicode(kIncomeType);
    return bytes;
}

bool isIncome(const engine::Row& row, int typeField) {
    // A null Type is not income, so callers count it as payout.
    return !row.isNull(typeField) && row.bytesAt(typeField) == incomeBytes();
}

double moneyOf(const engine::Row& row, int moneyField) {
    return row.isNull(moneyField) ? 0.0 : row.floatAt(moneyField);
}

bool yearMonthOf(const engine::Row& row, int dateField, int& year, int& month) {
    if (row.isNull(dateField)) return false;
    int day = 0;
    // Dates are stored as numbers and decoded here; a null or undecodable date makes callers skip
    // the row.
    return engine::decodeDate(row.floatAt(dateField), year, month, day);
}

}  // namespace

// ---------------------------------------------------------------- month texts

QDate MonthOfText(const QString& yearMonth) {
    // Only exactly six characters are accepted: "200801" gives 2008-01-01. A non-numeric part
    // gives an invalid date, and so does a month such as "13".
    if (yearMonth.size() != 6) return {};
    bool yearOk = false, monthOk = false;
    const int year = yearMonth.left(4).toInt(&yearOk);
    const int month = yearMonth.mid(4, 2).toInt(&monthOk);
    if (!yearOk || !monthOk) return {};
    return QDate(year, month, 1);
}

QString MonthTitle(int year, int month) {
    // The month is not zero-padded: (2008, 1) gives "2008年1月".
    return QStringLiteral("%1年%2月").arg(year).arg(month);
}

QString MonthRangeTitle(const QString& first, const QString& last) {
    // Digits are copied as written: "200801" and "200812" give "2008年01月至2008年12月收支分析图".
    return first.left(4) + QStringLiteral("年") + first.mid(4, 2) + QStringLiteral("月至") + last.left(4) +
           QStringLiteral("年") + last.mid(4, 2) + QStringLiteral("月收支分析图");
}

QString FilterDate(const QDate& day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }

// ---------------------------------------------------------------- monthly statistics

std::vector<MonthTotal> SeedMonths(const QDate& start, const QDate& end) {
    std::vector<MonthTotal> months;
    if (!start.isValid() || !end.isValid()) return months;
    // `end` is exclusive: start 2008-01-01 and end 2009-01-01 give last 2008-12-31, so twelve
    // months. An end on or before the start seeds nothing.
    const QDate last = end.addDays(-1);
    const int y1 = start.year(), m1 = start.month(), y2 = last.year(), m2 = last.month();
    for (int y = y1; y <= y2; ++y)
        for (int m = (y == y1 ? m1 : 1); m <= (y == y2 ? m2 : 12); ++m) months.push_back({y, m});
    return months;
}

QString MonthRangeFilter(const QDate& start, const QDate& end, int userNum) {
    // The upper bound is strict, matching the exclusive `end` of SeedMonths.
    return QStringLiteral("RecordDate >= '") + FilterDate(start) + QStringLiteral("' and RecordDate<'") +
           FilterDate(end) + QStringLiteral("' And UserNum=") + QString::number(userNum);
}

void AddToMonths(engine::Dataset& ledger, std::vector<MonthTotal>& months) {
    if (months.empty() || !ledger.active()) return;
    const LedgerColumns f(ledger);
    if (!f.complete()) return;
    // Months are seeded consecutively, so an offset from the first month is an index: first
    // 2008/11 gives 24106, and an entry in 2009/2 gives 24109, so index 3.
    const int firstIndex = months.front().year * 12 + months.front().month - 1;
    std::vector<MoneySum> income(months.size()), payout(months.size());
    std::vector<char> booked(months.size());
    const int rows = ledger.recordCount();
    for (int pos = 0; pos < rows; ++pos) {
        const engine::Row& row = *ledger.rowAt(pos);
        int year = 0, month = 0;
        if (!yearMonthOf(row, f.date, year, month)) continue;
        const int i = year * 12 + month - 1 - firstIndex;
        // Entries outside the seeded months are dropped.
        if (i < 0 || size_t(i) >= months.size()) continue;
        (isIncome(row, f.type) ? income : payout)[size_t(i)].addMoney(moneyOf(row, f.money));
        booked[size_t(i)] = 1;
    }
    // Added with +=, so a second call on the same months accumulates on top of the earlier totals.
    for (size_t i = 0; i < months.size(); ++i) {
        months[i].income += MoneyOfUnits(income[i].units());
        months[i].payout += MoneyOfUnits(payout[i].units());
        // A month is marked booked when it has any entry, even if its entries sum to zero.
        months[i].booked = months[i].booked || booked[i];
    }
}

bool ComputeMonthTotals(int userNum, const QDate& start, const QDate& end, std::vector<MonthTotal>& out) {
    out = SeedMonths(start, end);
    engine::Dataset ledger;
    if (!ui::LoadMatchingRows(ledger, kQuorvex, MonthRangeFilter(start, end, userNum))) {
        // On a failed load, out is cleared so that no seeded months are left behind.
        out.clear();
        return false;
    }
    AddToMonths(ledger, out);
    return true;
}

// ---------------------------------------------------------------- custom fields

int CustomColumns::shownCount() const {
    int n = 0;
    for (bool s : shown) n += s ? 1 : 0;
    return n;
}

CustomColumns DefaultCustomColumns() {
    CustomColumns c;
    const char* captions[] = {"自定义字段一", "自定义字段二", "自定义字段三", "自定义字段四", "自定义字段五"};
    for (int i = 0; i < 5; ++i) c.captions[size_t(i)] = QString::fromUtf8(captions[i]);
    return c;
}

CustomColumns ReadCustomColumns(int userNum) {
    CustomColumns c = DefaultCustomColumns();
    const ledger::CustomFieldSettings settings = ledger::LoadCustomFieldSettings(userNum);
    // Without stored settings, the default captions are kept and hasSettings stays false.
    if (!settings.exists) return c;
    c.hasSettings = true;
    for (size_t i = 0; i < settings.fields.size(); ++i) {
        const ledger::CustomFieldSetting& f = settings.fields[i];
        const bool number = f.type == ledger::kCustomFieldNumber;
        // Only numeric fields can be shown; footerSum follows the type even when the field is
        // hidden.
        c.shown[i] = f.visible && number;
        c.footerSum[i] = number;
        c.captions[i] = f.name;
    }
    return c;
}

double CustomFieldNumber(const QString& text) {
    const QString t = text.trimmed();
    // Blank, unparsable and infinite or NaN texts all count as 0.
    if (t.isEmpty()) return 0;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

// ---------------------------------------------------------------- category summaries

QString CategoryFilter(const QString& kept, int type) {
    // Both directions also exclude RecordType 2; the text is appended to `kept`, which must be a
    // complete condition.
    return kept + (type == 0 ? QStringLiteral(" And RecordType<>2 And Type='收入'")
                             : QStringLiteral(" And RecordType<>2 And Type='支出'"));
}

QString CategoryTitle(int type) {
    return type == 0 ? QStringLiteral("分类汇总情况(收入)") : QStringLiteral("分类汇总情况(支出)");
}

QString MonthCategoryFilter(int userNum, int year, int month, int memberId) {
    const QDate first(year, month, 1);
    QString filter = storage::UserFilter(userNum) + QStringLiteral(" And RecordDate >= '") +
                     FilterDate(first) + QStringLiteral("' And RecordDate <'") + FilterDate(first.addMonths(1)) +
                     QStringLiteral("'");
    // A memberId of 0 or less adds no member condition, so all members are counted.
    if (memberId > 0) filter += QStringLiteral(" And FamilyMemberNum = ") + QString::number(memberId) + QStringLiteral(" ");
    return filter;
}

QString PercentText(double money, double total) {
    // Width 10 pads the number: 25 of a total of 200 gives "     12.50%". The caller must give a
    // non-zero total.
    return FormatPrintf("%10.2f", money / total * 100) + QStringLiteral("%");
}

std::vector<CategoryTotal> TotalByCategory(engine::Dataset& ledger, const CustomColumns& columns) {
    std::vector<CategoryTotal> out;
    if (!ledger.active()) return out;
    const LedgerColumns f(ledger);
    if (!f.complete()) return out;
    struct Sums {
        std::string name;
        MoneySum money;
        std::array<double, 5> custom{};
    };
    std::vector<Sums> sums;
    std::unordered_map<std::string, size_t> byName;
    const int rows = ledger.recordCount();
    for (int pos = 0; pos < rows; ++pos) {
        const engine::Row& row = *ledger.rowAt(pos);
        // A null Source is grouped with an empty name; categories keep the order in which they
        // first appear.
        const std::string name = row.isNull(f.source) ? std::string() : std::string(row.bytesAt(f.source));
        auto [it, added] = byName.try_emplace(name, sums.size());
        if (added) sums.push_back(Sums{name, {}, {}});
        Sums& s = sums[it->second];
        s.money.addMoney(moneyOf(row, f.money));
        for (size_t i = 0; i < 5; ++i) {
            // Hidden custom fields, fields the ledger lacks and null values add nothing; the sums
            // are plain doubles, not MoneySum.
            if (!columns.shown[i] || f.custom[i] < 0 || row.isNull(f.custom[i])) continue;
            s.custom[i] += CustomFieldNumber(gbk::toUnicode(row.bytesAt(f.custom[i])));
        }
    }
    // Shares of a total past the range (or of sums that are) could not be true: none is shown.
    MoneySum total;
    bool exact = true;
    for (const Sums& s : sums) {
        total.add(s.money.units());
        exact = exact && !s.money.overflowed();
    }
    exact = exact && !total.overflowed();
    out.reserve(sums.size());
    for (const Sums& s : sums) {
        CategoryTotal c{gbk::toUnicode(s.name), MoneyOfUnits(s.money.units()), s.custom, {}};
        // A total of zero or less, for instance when negative entries cancel it, also leaves every
        // percentage empty. Sums of 30 and 70 give "     30.00%" and "     70.00%".
        if (exact && total.units() > 0)
            c.percent = PercentText(c.money, MoneyOfUnits(total.units()));
        out.push_back(std::move(c));
    }
    return out;
}

bool ComputeCategoryTotals(const QString& filter, const CustomColumns& columns, std::vector<CategoryTotal>& out) {
    out.clear();
    engine::Dataset ledger;
    // On failure, out stays empty.
    if (!ui::LoadMatchingRows(ledger, kQuorvex, filter)) return false;
    out = TotalByCategory(ledger, columns);
    return true;
}

// ---------------------------------------------------------------- year table

bool ComputeYearTable(int userNum, int year, YearType type, std::vector<YearRow>& out) {
    out.clear();
    const QString user = QString::number(userNum);
    std::vector<std::string> names;
    // Adds one name per HappenType row of that direction, in table order. An inactive table or a
    // missing TypeName adds nothing but is not an error; only a failed load is.
    auto seed = [&](const QString& direction) {
        engine::Dataset categories;
        const QString filter = QStringLiteral(" Type='") + direction + QStringLiteral("' And UserNum=") + user;
        if (!ui::LoadTable(categories, "HappenType", filter)) return false;
        if (!categories.active()) return true;
        const int nameField = categories.fieldIndex("TypeName");
        if (nameField < 0) return true;
        for (int pos = 0, n = categories.recordCount(); pos < n; ++pos) {
            const engine::Row& row = *categories.rowAt(pos);
            names.emplace_back(row.isNull(nameField) ? std::string() : std::string(row.bytesAt(nameField)));
        }
        return true;
    };
    // YearType::Both seeds the income names first, then the payout names.
    if (type != YearType::Payout && !seed(kIncomeType)) return false;
    if (type != YearType::Income && !seed(kPayoutType)) return false;

    // The first row of each name takes its entries.
    std::unordered_map<std::string, size_t> firstOf;
    // A name seeded twice keeps its first index; the later copy still becomes a row, with zero
    // sums and no booked month.
    for (size_t i = 0; i < names.size(); ++i) firstOf.try_emplace(names[i], i);
    std::vector<std::array<MoneySum, 12>> sums(names.size());
    std::vector<std::array<bool, 12>> booked(names.size());

    QString filter = QStringLiteral(" UserNum=") + user + QStringLiteral(" And RecordDate >= '") +
                     FilterDate(QDate(year, 1, 1)) + QStringLiteral("' And RecordDate <'") +
                     FilterDate(QDate(year + 1, 1, 1)) + QStringLiteral("'");
    if (type == YearType::Income) filter += QStringLiteral(" And Type = '收入'");
    if (type == YearType::Payout) filter += QStringLiteral(" And Type = '支出'");
    engine::Dataset ledger;
    if (!ui::LoadMatchingRows(ledger, kQuorvex, filter)) return false;
    if (ledger.active()) {
        const LedgerColumns f(ledger);
        if (f.complete()) {
            // Rows are added month by month, as each month's entries come in date order.
            std::vector<std::vector<int>> byMonth(12);
            for (int pos = 0, n = ledger.recordCount(); pos < n; ++pos) {
                int y = 0, m = 0;
                // The year is checked again on the decoded date, so an entry that decodes to
                // another year is not counted.
                if (yearMonthOf(*ledger.rowAt(pos), f.date, y, m) && y == year) byMonth[size_t(m - 1)].push_back(pos);
            }
            for (size_t m = 0; m < 12; ++m) {
                for (int pos : byMonth[m]) {
                    const engine::Row& row = *ledger.rowAt(pos);
                    const std::string name = row.isNull(f.source) ? std::string() : std::string(row.bytesAt(f.source));
                    // Names found in entries but not in HappenType are appended in the order met,
                    // month by month.
                    auto [it, added] = firstOf.try_emplace(name, names.size());
                    if (added) {
                        names.push_back(name);
                        sums.emplace_back();
                        booked.emplace_back();
                    }
                    MoneySum& sum = sums[it->second][m];
                    // Payout is negated, so in a Both table each month and the total are net
                    // balances.
                    if (isIncome(row, f.type))
                        sum.addMoney(moneyOf(row, f.money));
                    else
                        sum.addMoney(-moneyOf(row, f.money));
                    booked[it->second][m] = true;
                }
            }
        }
    }
    out.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        YearRow r;
        r.name = gbk::toUnicode(names[i]);
        r.booked = booked[i];
        MoneySum total;
        for (size_t m = 0; m < 12; ++m) {
            r.months[m] = MoneyOfUnits(sums[i][m].units());
            total.add(sums[i][m].units());
        }
        r.total = MoneyOfUnits(total.units());
        // A row is shown only when its total is at least 0.001 in magnitude: income 50 and payout
        // 50 under one name net to 0 and are hidden, even though booked.
        r.shown = std::fabs(r.total) >= 0.001;
        out.push_back(std::move(r));
    }
    return true;
}

}  // namespace pelmora::stats
