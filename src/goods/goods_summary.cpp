/*
 * Totals goods per goods type and turns those totals into shares, a summary table, chart points
 * and a spreadsheet layout. LoadGoodsSummary reads the filtered goods and passes them to
 * SummarizeGoods. The caller then runs ApplyPercentages and FillGoodsSummaryTable. When the basis
 * changes, ApplyPercentages runs again and WriteSummaryPercentages copies the new shares into the
 * existing table. All of this relies on the table's row k holding total k.
 */
#include "goods/goods_summary.h"

#include <unordered_map>

#include "base/gbk.h"
#include "goods/goods_book.h"
#include "platform/format.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::goods {

using engine::Dataset;
using engine::FieldDef;
using engine::FieldType;
using engine::Value;

namespace {

// Values that are neither float nor integer, such as nulls or text, add nothing. Integers are
// widened to double, so both kinds go through the same rounding and overflow handling of MoneySum.
void addValue(MoneySum& sum, const Value& v) {
    if (v.isFloat()) sum.addMoney(v.floatValue());
    else if (v.isInt()) sum.addMoney(double(v.intValue()));
}

// The three sums of one goods type while the goods are added up.
struct TypeSums {
    MoneySum amount, cost, price;
};

}  // namespace

double GoodsTypeTotal::amount() const { return MoneyOfUnits(amountUnits); }
double GoodsTypeTotal::cost() const { return MoneyOfUnits(costUnits); }
double GoodsTypeTotal::price() const { return MoneyOfUnits(priceUnits); }

// Builds totals and sums in step, so totals[i] and sums[i] always belong to the same type. For
// example, rows typed A, B, A give totals [A, B], and rows 0 and 2 are added into A's sums.
std::vector<GoodsTypeTotal> SummarizeGoods(Dataset& goods) {
    std::vector<GoodsTypeTotal> totals;
    // A closed dataset, or one missing any of the four fields, yields no totals rather than
    // partial ones.
    if (!goods.active()) return totals;
    const int type = goods.fieldIndex("GoodsType");
    const int amount = goods.fieldIndex("Amount");
    const int cost = goods.fieldIndex("Cost");
    const int price = goods.fieldIndex("Price");
    if (type < 0 || amount < 0 || cost < 0 || price < 0) return totals;
    std::unordered_map<std::string, size_t> byName;
    std::vector<TypeSums> sums;
    const int rows = goods.recordCount();
    for (int pos = 0; pos < rows; ++pos) {
        const Value name = goods.valueAt(pos, type);
        // The key is the raw stored bytes, so two texts count as the same type only when their
        // bytes match. A type value that is not text falls into the same group as the empty text.
        const std::string key = name.isBytes() ? name.bytes() : std::string();
        // try_emplace records the index the new total is about to take. The name is decoded to
        // Unicode only once, when the type first appears.
        auto [it, added] = byName.try_emplace(key, totals.size());
        if (added) {
            totals.emplace_back();
            totals.back().typeName = gbk::toUnicode(key);
            sums.emplace_back();
        }
        TypeSums& s = sums[it->second];
        addValue(s.amount, goods.valueAt(pos, amount));
        addValue(s.cost, goods.valueAt(pos, cost));
        addValue(s.price, goods.valueAt(pos, price));
    }
    // The unit sums are copied out in a second pass, after every row has been added. The
    // outOfRange flag is set when any one of the three sums overflowed.
    for (size_t i = 0; i < totals.size(); ++i) {
        GoodsTypeTotal& t = totals[i];
        t.amountUnits = sums[i].amount.units();
        t.costUnits = sums[i].cost.units();
        t.priceUnits = sums[i].price.units();
        t.outOfRange = sums[i].amount.overflowed() || sums[i].cost.overflowed() ||
                       sums[i].price.overflowed();
    }
    return totals;
}

bool LoadGoodsSummary(const QString& filter, std::vector<GoodsTypeTotal>& out) {
    // Cleared first, so a read failure leaves no totals from an earlier call behind.
    out.clear();
    Dataset goods;
    if (!ui::LoadMatchingRows(goods, kGoodsTable, filter)) return false;
    out = SummarizeGoods(goods);
    return true;
}

QString PercentText(double percent) { return FormatPrintf("%10.2f", percent) + QLatin1Char('%'); }

// Shares need the sum over every type first. For example, costs of 30 and 10 give a sum of 40 and
// shares of 75.00% and 25.00%.
void ApplyPercentages(std::vector<GoodsTypeTotal>& totals, PercentBasis basis) {
    MoneySum sum;
    for (const GoodsTypeTotal& t : totals) sum.add(t.unitsBy(basis));
    // A zero or negative sum, an overflowed sum, or any total that is out of range makes every
    // share empty instead of some being wrong.
    const bool shares = sum.units() > 0 && !sum.overflowed() && !AnyOutOfRange(totals);
    for (GoodsTypeTotal& t : totals)
        t.percent = shares ? PercentText(double(t.unitsBy(basis)) * 100.0 / double(sum.units()))
                           : QString();
}

bool AnyOutOfRange(const std::vector<GoodsTypeTotal>& totals) {
    for (const GoodsTypeTotal& t : totals)
        if (t.outOfRange) return true;
    return false;
}

void FillGoodsSummaryTable(Dataset& table, const std::vector<GoodsTypeTotal>& totals) {
    // The table is closed and given new field definitions each time, so rows from an earlier fill
    // never remain. RecordID is an auto-increment field and is never set here.
    table.close();
    table.setFieldDefs({FieldDef{"RecordID", FieldType::AutoInc, 0, false},
                        FieldDef{"TypeName", FieldType::String, 50, false},
                        FieldDef{"Amount", FieldType::Float, 0, false},
                        FieldDef{"Cost", FieldType::Currency, 0, false},
                        FieldDef{"Price", FieldType::Currency, 0, false},
                        FieldDef{"Percent", FieldType::String, 20, false}});
    table.setIndexDefs({});
    table.createDataSet();
    // Controls are disabled for the whole fill and enabled again only after first(), so the table
    // is left positioned on its first row.
    table.disableControls();
    for (const GoodsTypeTotal& t : totals) {
        table.append();
        table.field("TypeName").setAsString(t.typeName);
        table.field("Amount").setAsFloat(t.amount());
        table.field("Cost").setAsCurrency(t.cost());
        table.field("Price").setAsCurrency(t.price());
        table.field("Percent").setAsString(t.percent);
        table.post();
    }
    table.first();
    table.enableControls();
}

void WriteSummaryPercentages(Dataset& table, const std::vector<GoodsTypeTotal>& totals) {
    if (!table.active()) return;
    // The current row's edit is settled before raw bytes are written by position. Positional
    // writes bypass the field objects used in the fill.
    table.postOrDrop();
    const int percent = table.fieldIndex("Percent");
    const int current = table.recNo();
    table.disableControls();
    // The loop stops at whichever runs out first, rows or totals. The share text is encoded back
    // to GBK to match how the table stores strings.
    for (int pos = 0; pos < table.recordCount() && size_t(pos) < totals.size(); ++pos)
        table.setBytesAt(pos, percent, gbk::fromUnicode(totals[size_t(pos)].percent));
    // The earlier row is restored only when recNo gave a positive number.
    if (current > 0) table.setRecNo(current);
    table.enableControls();
}

std::vector<std::pair<QString, double>> SummaryChartPoints(
    const std::vector<GoodsTypeTotal>& totals, PercentBasis basis) {
    std::vector<std::pair<QString, double>> points;
    points.reserve(totals.size());
    for (const GoodsTypeTotal& t : totals)
        points.emplace_back(t.typeName, basis == PercentBasis::Cost ? t.cost() : t.price());
    return points;
}

spreadsheets::SheetLayout GoodsSummarySheet() {
    using spreadsheets::CellType;
    using spreadsheets::ExportColumn;
    spreadsheets::SheetLayout layout;
    layout.caption = QStringLiteral("分类汇总情况");
    layout.title = layout.caption;
    layout.columns = {
        ExportColumn{QStringLiteral("序号"), 6, "RecordID", CellType::Auto},
        ExportColumn{QStringLiteral("分类名称"), 13, "TypeName", CellType::Text},
        ExportColumn{QStringLiteral("数量"), 13, "Amount", CellType::Number, kSummaryNumberFormat},
        ExportColumn{QStringLiteral("成本"), 13, "Cost", CellType::Money, kSummaryNumberFormat},
        ExportColumn{QStringLiteral("估值"), 13, "Price", CellType::Money, kSummaryNumberFormat,
                     false},
        ExportColumn{QStringLiteral("百分比"), 13, "Percent", CellType::Text, {}, false},
    };
    return layout;
}

}  // namespace pelmora::goods
