/*
 * Turns one account's movements, read through ForEachAccountMovement, and its opening amount into
 * in-memory datasets: the full statement with a running balance, a date-bounded view of a built
 * statement, and one row of totals per month. collectLines makes the date-ordered rows that both
 * the statement and the month totals write out. BuildPeriodView only reads a built statement's
 * DependDate and Balance, so BuildAccountStatement must run first.
 */
#include "ledger/account_statement.h"

#include <algorithm>
#include <vector>

#include "engine/value.h"
#include "ledger/account_balance.h"
#include "platform/dates.h"

namespace pelmora::ledger {

using engine::Dataset;
using engine::FieldDef;
using engine::FieldType;

namespace {

// One row before it is written: day is the whole-day number used for the final order, at keeps the
// time of day for ordering ledger rows, sourceType is 0 for the opening row, 1 for ledger and 2
// for booking rows, and key is the movement's row id.
struct Line {
    double day = 0;  // date part; 0 when undated
    double at = 0;   // date and time of day
    bool dated = false;
    bool income = false;
    double money = 0;
    QString source, remark;
    int sourceType = 0;
    int key = 0;
};

double dayOf(const QDate& d) { return engine::encodeDate(d.year(), d.month(), d.day()); }

QDate dateOfDay(double day) {
    int y = 0, m = 0, d = 0;
    engine::decodeDate(day, y, m, d);
    return QDate(y, m, d);
}

// Blank text and text on which TextToDate throws both give an invalid date, so a bad opening date
// acts like a missing one.
QDate openingDate(const QString& text) {
    if (text.trimmed().isEmpty()) return {};
    try {
        return TextToDate(text);
    } catch (...) {
        return {};
    }
}

// The opening row and the account's movements, in date order.
bool collectLines(std::vector<Line>& lines, int userNum, int accountId, const QString& openDateText,
                  double opening, const QDate& undatedOpening) {
    Line open;
    const QDate openDate = openingDate(openDateText);
    // undatedOpening is empty for the statement and kAllRecordsBegin for the month totals.
    const QDate shown = openDate.isValid() ? openDate : undatedOpening;
    open.dated = shown.isValid();
    open.day = open.dated ? dayOf(shown) : 0;
    open.income = true;
    open.money = opening;
    open.source = open.remark = QStringLiteral("开户");
    lines.push_back(open);
    std::vector<Line> ledger, bookings;
    const bool read = ForEachAccountMovement(
        userNum, [accountId](int a) { return a == accountId; },
        [&](const AccountMovement& m) {
            Line l;
            l.dated = m.dated;
            // The int64_t cast drops the time of day, so all movements of one date share a day and
            // tie in the final sort.
            l.day = m.dated ? double(int64_t(m.date)) : 0;
            l.at = m.dated ? m.date : 0;
            l.income = m.income;
            l.money = m.money;
            l.source = m.source;
            l.remark = m.remark;
            const bool ledgerRow = m.kind == AccountMovement::Kind::Ledger;
            l.sourceType = ledgerRow ? 1 : 2;
            l.key = m.rowId;
            (ledgerRow ? ledger : bookings).push_back(std::move(l));
        },
        true);
    // Ledger rows come in RecordDate order (time of day included), then the rest follow.
    lines.reserve(1 + ledger.size() + bookings.size());
    std::stable_sort(ledger.begin(), ledger.end(), [](const Line& a, const Line& b) { return a.at < b.at; });
    for (Line& l : ledger) lines.push_back(std::move(l));
    for (Line& l : bookings) lines.push_back(std::move(l));
    // The stable sort by day only moves rows between dates; within one day the order built above
    // stays: opening row, ledger rows by time, then booking rows in the order read. A booking and
    // a later-timed ledger row of the same day come out ledger first.
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.day < b.day; });
    return read;
}

std::vector<FieldDef> statementFields() {
    return {{"RecordID", FieldType::AutoInc, 0}, {"DependDate", FieldType::Date, 0},
            {"Type", FieldType::String, 50},     {"Remark", FieldType::String, 200},
            {"Income", FieldType::Currency, 0},  {"Payout", FieldType::Currency, 0},
            {"Balance", FieldType::Currency, 0}, {"Source", FieldType::String, 100},
            {"RowNO", FieldType::Integer, 0},    {"PerBalance", FieldType::Currency, 0},
            {"SourceTypeID", FieldType::Integer, 0}, {"PrikeyID", FieldType::Integer, 0}};
}

}  // namespace

// Closes an open dataset first, so a built one can be recreated in place.
void CreateStatementDataSet(Dataset& out) {
    if (out.active()) out.close();
    out.setFieldDefs(statementFields());
    out.setIndexDefs({});
    out.createDataSet();
}

bool BuildAccountStatement(Dataset& out, int userNum, int accountId, const QString& openDateText,
                           double opening) {
    std::vector<Line> lines;
    const bool read = collectLines(lines, userNum, accountId, openDateText, opening, {});
    out.disableControls();
    CreateStatementDataSet(out);
    const int fDate = out.fieldIndex("DependDate"), fType = out.fieldIndex("Type"),
              fRemark = out.fieldIndex("Remark"), fIncome = out.fieldIndex("Income"),
              fPayout = out.fieldIndex("Payout"), fBalance = out.fieldIndex("Balance"),
              fSource = out.fieldIndex("Source"), fRow = out.fieldIndex("RowNO"),
              fPer = out.fieldIndex("PerBalance"), fKind = out.fieldIndex("SourceTypeID"),
              fKey = out.fieldIndex("PrikeyID");
    // The balance starts at 0, so the opening row's amount is the first balance: opening 100, a
    // payout of 30 and an income of 50 give 100, 70 and 120.
    double balance = 0;
    int rowNo = 0;
    for (const Line& l : lines) {
        balance += l.income ? l.money : -l.money;
        out.append();
        if (l.dated) out.fieldAt(fDate).setAsDateTime(l.day);
        out.fieldAt(fType).setAsString(l.income ? kIncome : kPayout);
        out.fieldAt(fRemark).setAsString(l.remark);
        // Only one of Income and Payout is set and the other stays empty; PerBalance holds the
        // signed amount, −30 for that payout.
        out.fieldAt(l.income ? fIncome : fPayout).setAsCurrency(l.money);
        out.fieldAt(fBalance).setAsCurrency(balance);
        out.fieldAt(fSource).setAsString(l.source);
        out.fieldAt(fRow).setAsInteger(++rowNo);
        out.fieldAt(fPer).setAsCurrency(l.income ? l.money : -l.money);
        out.fieldAt(fKind).setAsInteger(l.sourceType);
        out.fieldAt(fKey).setAsInteger(l.key);
        out.post();
    }
    out.first();
    out.enableControls();
    return read;
}

void BuildPeriodView(Dataset& statement, Dataset& view, const QDate& begin, const QDate& end) {
    view.disableControls();
    CreateStatementDataSet(view);
    const double b = dayOf(begin), e = dayOf(end);
    const int fDate = statement.fieldIndex("DependDate"), fBalance = statement.fieldIndex("Balance");
    double before = 0;
    const int count = statement.recordCount();
    // Keeps the Balance of the last row dated before begin. The statement is in date order, so
    // that is the balance when the period starts, or 0 when no row is earlier. Empty dates count
    // as 0.
    for (int pos = 0; pos < count; ++pos) {
        const engine::Value d = statement.valueAt(pos, fDate);
        if ((d.isFloat() ? d.floatValue() : 0) < b) {
            const engine::Value bal = statement.valueAt(pos, fBalance);
            before = bal.isFloat() ? bal.floatValue() : 0;
        }
    }
    view.append();
    view.field("RowNO").setAsInteger(1);
    view.field("DependDate").setAsDate(begin);
    view.field("Source").setAsString(QStringLiteral("期初余额"));
    view.field("Remark").setAsString(QStringLiteral("期初余额"));
    view.field("SourceTypeID").setAsInteger(3);
    view.field("PrikeyID").setAsInteger(0);
    view.field("Type").setAsString(kIncome);
    view.field("Balance").setAsCurrency(before);
    view.post();
    int rowNo = 1;
    // Fields are copied by index, which works because view and statement were both made by
    // CreateStatementDataSet. RecordID is skipped so the view numbers its own, RowNO restarts at 2
    // after the opening row, and Balance keeps the full statement's running balance.
    const int fields = statement.dataFieldCount();
    const int fRow = statement.fieldIndex("RowNO"), fId = statement.fieldIndex("RecordID");
    for (int pos = 0; pos < count; ++pos) {
        const engine::Value d = statement.valueAt(pos, fDate);
        const double day = d.isFloat() ? d.floatValue() : 0;
        if (day < b || day > e) continue;
        view.append();
        for (int f = 0; f < fields; ++f) {
            if (f == fId) continue;
            if (f == fRow)
                view.fieldAt(f).setAsInteger(++rowNo);
            else
                view.fieldAt(f).setValue(statement.valueAt(pos, f));
        }
        view.post();
    }
    view.first();
    view.enableControls();
}

// Index 0 and any index without a case get the default, kAllRecordsBegin to the end of this year.
std::pair<QDate, QDate> StatementPresetPeriod(int index, const QDate& today) {
    const QDate yearEnd(today.year(), 12, 31);
    switch (index) {
    // Cases 1 to 3 end tomorrow, so today's rows are inside; case 1 starts six days back, which is
    // seven days counting today.
    case 1: return {today.addDays(-6), today.addDays(1)};
    case 2: return {today.addMonths(-1), today.addDays(1)};
    case 3: return {today.addYears(-1), today.addDays(1)};
    case 4: {
        // Qt numbers Monday 1 to Sunday 7: on a Wednesday (3) this steps back 2 days, and on a
        // Sunday it steps back 6.
        const QDate monday = today.addDays(1 - today.dayOfWeek());
        return {monday, monday.addDays(6)};
    }
    case 5: {
        const QDate first(today.year(), today.month(), 1);
        return {first, first.addMonths(1).addDays(-1)};
    }
    case 6: return {QDate(today.year(), 1, 1), yearEnd};
    default: return {kAllRecordsBegin, yearEnd};
    }
}

bool BuildAccountMonthTotals(Dataset& out, int userNum, int accountId, const QString& openDateText,
                             double opening) {
    std::vector<Line> lines;
    const bool read = collectLines(lines, userNum, accountId, openDateText, opening, kAllRecordsBegin);
    out.disableControls();
    if (out.active()) out.close();
    // RecId and its calculation are added only while the dataset has no field definitions, so
    // rebuilding it does not add them twice.
    if (out.fieldDefs().empty()) {
        out.addCalculatedField("RecId", FieldType::Integer);
        out.setOnCalcFields([](Dataset& ds) { ds.field("RecId").setAsInteger(ds.recNo()); });
    }
    out.setFieldDefs({{"StatYear", FieldType::Integer, 0}, {"StatMonth", FieldType::Integer, 0},
                      {"Income", FieldType::Currency, 0}, {"Payout", FieldType::Currency, 0},
                      {"Balance", FieldType::Currency, 0}});
    out.createDataSet();
    struct Month {
        int year, month;
        double income = 0, payout = 0;
    };
    std::vector<Month> months;
    // Lines are in date order, so a new Month starts whenever the year or month changes and each
    // month appears once; undated lines fall into a row with year and month 0.
    for (const Line& l : lines) {
        const QDate d = l.dated ? dateOfDay(l.day) : QDate();
        const int y = d.isValid() ? d.year() : 0, m = d.isValid() ? d.month() : 0;
        if (months.empty() || months.back().year != y || months.back().month != m)
            months.push_back({y, m});
        (l.income ? months.back().income : months.back().payout) += l.money;
    }
    for (const Month& m : months) {
        out.append();
        out.field("StatYear").setAsInteger(m.year);
        out.field("StatMonth").setAsInteger(m.month);
        out.field("Income").setAsCurrency(m.income);
        out.field("Payout").setAsCurrency(m.payout);
        // The month's own net, not a running balance: income 500 and payout 200 give 300.
        out.field("Balance").setAsCurrency(m.income - m.payout);
        out.post();
    }
    out.first();
    out.enableControls();
    return read;
}

}  // namespace pelmora::ledger
