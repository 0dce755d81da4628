#pragma once
// What the yearly budget's two grids share: the month captions, the tree of a budget's rows
// and the colours of the total rows (aqua behind "收入" and "支出", money green behind "差额").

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

// Shows the rows of a budget tree table (FillBudgetTreeTable) as their tree: each category row
// under its total (HappenTypeNum over ParentHappenTypeNum, the totals at the top under
// kTotalParent), every node open; and colours the rows by their Type.
void ShowBudgetTree(ui::TdxDBGrid* grid, engine::Dataset& table);

}  // namespace pelmora::budgets
