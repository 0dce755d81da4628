/*
 * Turns the computed statistics into in-memory datasets for the windows' grids, exports and
 * reports, and loads the month detail from the ledger. Each Fill function rebuilds its dataset
 * through recreate: it closes it, redefines its fields and creates it empty with controls
 * disabled. It then appends one row per computed entry and ends with finish, which moves to the
 * first row and re-enables the controls. recreate and finish bracket the appends so attached
 * controls are not updated for each appended row.
 */
#include "stats/stat_tables.h"

#include <functional>
#include <string>

#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::stats {

using engine::Dataset;
using engine::FieldDef;
using engine::FieldType;

namespace {

// Closes the dataset, gives it its fields (and, the first time, its calculated fields) and
// creates it empty; its attached controls stay disabled until finish().
void recreate(Dataset& ds, std::vector<FieldDef> fields, const std::function<void(Dataset&)>& firstTime = {}) {
    ds.disableControls();
    if (ds.active()) ds.close();
    // A dataset without field definitions has never been filled, so firstTime runs only on a
    // dataset's first fill and its calculated fields are added once.
    const bool first = ds.fieldDefs().empty();
    ds.setFieldDefs(std::move(fields));
    if (first && firstTime) firstTime(ds);
    ds.createDataSet();
}

void finish(Dataset& ds) {
    ds.first();
    ds.enableControls();
}

void addRecNo(Dataset& ds, const char* name) {
    ds.addCalculatedField(name, FieldType::Integer);
    // The number is not stored. It is set from recNo() whenever the row's calculated fields are
    // computed, so it numbers the rows as the dataset presents them rather than as they were
    // appended.
    ds.setOnCalcFields([name](Dataset& d) { d.field(name).setAsInteger(d.recNo()); });
}

std::vector<FieldDef> customFields() {
    std::vector<FieldDef> f;
    // All five custom fields are always defined, shown or not, so layouts can name CustomField1 to
    // 5 by position. writeCustom just leaves hidden ones unset.
    for (int i = 1; i <= 5; ++i) f.push_back({"CustomField" + std::to_string(i), FieldType::Float, 0});
    return f;
}

void writeCustom(Dataset& ds, const CategoryTotal& c, const CustomColumns& columns) {
    for (size_t i = 0; i < 5; ++i)
        if (columns.shown[i]) ds.field("CustomField" + std::to_string(i + 1)).setAsFloat(c.custom[i]);
}

}  // namespace

const std::array<const char*, 12>& YearMonthFields() {
    // The same array names the year table's fields in FillYearStat and the sheet's sources in
    // YearStatSheet, so the two agree. Each name is used exactly as written here.
    static const std::array<const char*, 12> names = {"January", "February", "Mar",     "April",
                                                      "may",     "June",     "July",    "August",
                                                      "September", "October", "November", "December"};
    return names;
}

void FillMonthStat(Dataset& cds, const std::vector<MonthTotal>& months) {
    recreate(cds, {{"year", FieldType::SmallInt, 0},
                   {"month", FieldType::Integer, 0},
                   {"Income", FieldType::Currency, 0},
                   {"PayOut", FieldType::Currency, 0},
                   {"Title", FieldType::String, 20},
                   {"Balance", FieldType::Currency, 0},
                   {"RecordID", FieldType::AutoInc, 0}});
    auto year = cds.field("year"), month = cds.field("month"), income = cds.field("Income"),
         payout = cds.field("PayOut"), title = cds.field("Title"), balance = cds.field("Balance");
    for (const MonthTotal& m : months) {
        cds.append();
        year.setAsInteger(m.year);
        month.setAsInteger(m.month);
        title.setAsString(MonthTitle(m.year, m.month));
        income.setAsCurrency(m.income);
        payout.setAsCurrency(m.payout);
        // A month without ledger rows leaves Balance null, so its difference shows empty rather
        // than 0.00. Income and payout are always written, as zeros for such a month.
        if (m.booked) balance.setAsCurrency(m.balance());
        cds.post();
    }
    // The index orders the rows by year and then month, so 2008-12 comes before 2009-01 whatever
    // order they were appended in.
    cds.setIndexFieldNames("year;month");
    finish(cds);
}

void FillCategoryStat(Dataset& cds, const std::vector<CategoryTotal>& categories, const CustomColumns& columns) {
    std::vector<FieldDef> fields = {{"RecordID", FieldType::AutoInc, 0},
                                    {"TypeName", FieldType::String, 50},
                                    {"Money", FieldType::Currency, 0},
                                    {"Percent", FieldType::String, 20}};
    for (FieldDef& f : customFields()) fields.push_back(std::move(f));
    recreate(cds, std::move(fields));
    for (const CategoryTotal& c : categories) {
        cds.append();
        cds.field("TypeName").setAsString(c.name);
        cds.field("Money").setAsCurrency(c.money);
        cds.field("Percent").setAsString(c.percent);
        writeCustom(cds, c, columns);
        cds.post();
    }
    finish(cds);
}

void FillCustomFieldStat(Dataset& mem, const std::vector<CategoryTotal>& categories, const CustomColumns& columns) {
    std::vector<FieldDef> fields = {{"TypeName", FieldType::String, 50}};
    for (FieldDef& f : customFields()) fields.push_back(std::move(f));
    // This holds the same categories as the category table, but only their names and custom sums,
    // numbered by a calculated RecId instead of an auto-increment field.
    recreate(mem, std::move(fields), [](Dataset& ds) { addRecNo(ds, "RecId"); });
    for (const CategoryTotal& c : categories) {
        mem.append();
        mem.field("TypeName").setAsString(c.name);
        writeCustom(mem, c, columns);
        mem.post();
    }
    finish(mem);
}

void FillYearStat(Dataset& cds, const std::vector<YearRow>& rows, bool onlyShown) {
    std::vector<FieldDef> fields = {{"RecordID", FieldType::AutoInc, 0}, {"TypeName", FieldType::String, 50}};
    for (const char* m : YearMonthFields()) fields.push_back({m, FieldType::Currency, 0});
    fields.push_back({"IsShow", FieldType::Integer, 0});
    fields.push_back({"Total", FieldType::Currency, 0});
    recreate(cds, std::move(fields), [](Dataset& ds) { addRecNo(ds, "RecID"); });
    // Filtering is off while appending, so rows with IsShow 0 are not hidden during the fill;
    // ShowOnlyBookedCategories then sets the wanted filter.
    cds.setFiltered(false);
    std::vector<engine::Field> months;
    for (const char* m : YearMonthFields()) months.push_back(cds.field(m));
    for (const YearRow& r : rows) {
        cds.append();
        cds.field("TypeName").setAsString(r.name);
        for (size_t m = 0; m < 12; ++m)
            if (r.booked[m]) months[m].setAsCurrency(r.months[m]);
        cds.field("Total").setAsCurrency(r.total);
        cds.field("IsShow").setAsInteger(r.shown ? 1 : 0);
        cds.post();
    }
    ShowOnlyBookedCategories(cds, onlyShown);
    finish(cds);
}

void ShowOnlyBookedCategories(Dataset& cds, bool onlyShown) {
    if (!cds.active()) return;
    if (onlyShown) {
        // This keeps only rows whose IsShow is 1, meaning those whose total is at least 0.001 in
        // size.
        cds.setFilter(std::string(" IsShow=1 "));
        cds.setFiltered(true);
    } else {
        cds.setFiltered(false);
    }
    cds.first();
}

QString MonthDetailFilter(int userNum, int year, int month) {
    // addMonths(1) gives the first day of the next month. For December 2008 the text ends in
    // RecordDate >= '2008-12-01' And RecordDate <'2009-01-01'.
    const QDate first(year, month, 1);
    return storage::UserFilter(userNum) + QStringLiteral(" And RecordDate >= '") +
           FilterDate(first) + QStringLiteral("' And RecordDate <'") + FilterDate(first.addMonths(1)) +
           QStringLiteral("'");
}

bool LoadMonthDetail(Dataset& rows, Dataset& members, int userNum, int year, int month) {
    // A dataset without RecID has not been set up yet, so the calculated and lookup fields are
    // added once, before the first read.
    if (rows.fieldIndex("RecID") < 0) {
        rows.addCalculatedField("DetailIncome", FieldType::Currency);
        rows.addCalculatedField("DetailPayout", FieldType::Currency);
        rows.addCalculatedField("DetailBalance", FieldType::Float);
        rows.addCalculatedField("RecID", FieldType::Integer);
        rows.addLookupField("MemberName", FieldType::String, 50, "FamilyMemberNum", &members, "RecordID",
                            "MemberName");
        // For each row, Money goes to DetailIncome when Type is exactly 收入 and to DetailPayout
        // otherwise. DetailBalance gets Money with its sign, so a payout of 25.5 gives -25.5 for
        // the difference sums. A null Money leaves all three empty, and RecID numbers the row from
        // recNo().
        rows.setOnCalcFields([](Dataset& d) {
            const bool income = d.field("Type").asString() == kIncomeType;
            const engine::Field money = d.field("Money");
            if (!money.isNull()) {
                d.field(income ? "DetailIncome" : "DetailPayout").setAsCurrency(money.asFloat());
                d.field("DetailBalance").setAsFloat(income ? money.asFloat() : -money.asFloat());
            }
            d.field("RecID").setAsInteger(d.recNo());
        });
    }
    rows.disableControls();
    const bool read = ui::LoadTable(rows, "Quorvex", MonthDetailFilter(userNum, year, month));
    // The index orders the month by date and then by ledger RecordID. It is set only after a
    // successful read that left the table open.
    if (read && rows.active()) {
        rows.setIndexFieldNames("RecordDate;RecordID");
        rows.first();
    }
    // Controls are re-enabled whether or not the read succeeded, so attached grids are not left
    // disabled after a failure.
    rows.enableControls();
    return read;
}

}  // namespace pelmora::stats
