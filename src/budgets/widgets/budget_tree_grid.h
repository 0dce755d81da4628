#pragma once
// What the yearly budget's two grids share: the month captions and the colours of the total
// rows (aqua behind "收入" and "支出", money green behind "差额").

#include <QColor>
#include <QString>
#include <array>

#include "engine/dataset.h"

namespace pelmora::ui {
class TdxDBGrid;
}

namespace pelmora::budgets {

// "一月" … "十二月".
const std::array<QString, 12>& MonthCaptions();

inline const QColor kTotalRowColor(0, 255, 255);
inline const QColor kDifferenceRowColor(192, 220, 192);

// Colours the rows of a budget tree table (FillBudgetTreeTable) by their Type.
void ColourBudgetTotals(ui::TdxDBGrid* grid, engine::Dataset& table);

}  // namespace pelmora::budgets
