#pragma once
// The goods summary by category without its window: quantity, cost and value totalled per goods
// type, each type's share of the total by cost or by value, the summary table the dialog shows,
// its chart points and the layout of its spreadsheet export.
//
// One total per distinct GoodsType text (also a name no category carries any more, and the
// empty text), in the order in which each text first occurs among the goods in stored order.
// Sums are kept in the currency precision (whole ten-thousandths, each addend rounded to it),
// the quantities too. A share is the type's cost (or value) / the sum over all types × 100,
// written "%10.2f%" (ten characters, blanks in front, two decimals, then "%"); every share is
// empty when that sum is not above 0. Shares are worked out again whenever the basis changes.
//
// A sum past what the currency holds (an item's value that is no money amount, as older imports
// stored "1e20", "nan" or "inf", or totals adding up past ±922,337,203,685,477.58) never wraps
// round: it stays at the end of the range, its total is marked out of range, and every share
// is left empty, since none of them could be true.

#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/dataset.h"
#include "spreadsheets/sheet_export.h"

namespace pelmora::goods {

enum class PercentBasis { Cost, Value };

struct GoodsTypeTotal {
    QString typeName;
    int64_t amountUnits = 0;  // ten-thousandths
    int64_t costUnits = 0;
    int64_t priceUnits = 0;
    QString percent;
    // One of the three sums could not be held truly and shows the end of the range.
    bool outOfRange = false;

    double amount() const;
    double cost() const;
    double price() const;
    int64_t unitsBy(PercentBasis basis) const {
        return basis == PercentBasis::Cost ? costUnits : priceUnits;
    }
};

// The totals of the goods in the dataset's view, types in the order in which the view first
// shows them (stored order, as LoadGoodsSummary loads them). Shares are left empty.
std::vector<GoodsTypeTotal> SummarizeGoods(engine::Dataset& goods);
// Loads the goods that the filter text selects (the goods window's filter) and totals them.
// False when the goods cannot be read (the user was told); a data file without the goods table
// gives no totals.
bool LoadGoodsSummary(const QString& filter, std::vector<GoodsTypeTotal>& out);
// Sets every total's share by the basis.
void ApplyPercentages(std::vector<GoodsTypeTotal>& totals, PercentBasis basis);
// True when some total is out of range; the dialog then says so once.
bool AnyOutOfRange(const std::vector<GoodsTypeTotal>& totals);
inline const QString kSummaryOutOfRange = QStringLiteral(
    "有的分类合计超出了可记录的范围（±922,337,203,685,477.58），只能显示该范围的端值，百分比不予计算。");
// "%10.2f%" of a share.
QString PercentText(double percent);

// The summary table: RecordID (序号, from 1), TypeName, Amount, Cost, Price, Percent; rebuilt
// from the totals (the dataset is created afresh).
void FillGoodsSummaryTable(engine::Dataset& table, const std::vector<GoodsTypeTotal>& totals);
// Writes the totals' shares into the table's rows (row k from total k); the current row stays.
void WriteSummaryPercentages(engine::Dataset& table, const std::vector<GoodsTypeTotal>& totals);

// One chart point per total: its name and its cost or value.
std::vector<std::pair<QString, double>> SummaryChartPoints(
    const std::vector<GoodsTypeTotal>& totals, PercentBasis basis);

// The export of the table: caption and merged title "分类汇总情况" over A1:F1, widths A 6 and B to
// F 13, heads "序号", "分类名称", "数量", "成本", "估值", "百分比" (the first four centred), the
// quantity, cost and value in "#,##0.00;-#,##0.00".
spreadsheets::SheetLayout GoodsSummarySheet();
inline const QString kSummaryNumberFormat = QStringLiteral("#,##0.00;-#,##0.00");

}  // namespace pelmora::goods
