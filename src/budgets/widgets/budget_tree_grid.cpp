/*
 * Gives the yearly budget grids their twelve month captions, and shows a budget tree table as a
 * tree: rows nest by HappenTypeNum under ParentHappenTypeNum, and a cell style hook colours the
 * total and difference rows by their Type.
 */
#include "budgets/widgets/budget_tree_grid.h"

#include "budgets/yearly_budget.h"
#include "ui/grid/db_grid.h"

namespace pelmora::budgets {

const std::array<QString, 12>& MonthCaptions() {
    static const std::array<QString, 12> captions = {
        QStringLiteral("一月"), QStringLiteral("二月"), QStringLiteral("三月"),   QStringLiteral("四月"),
        QStringLiteral("五月"), QStringLiteral("六月"), QStringLiteral("七月"),   QStringLiteral("八月"),
        QStringLiteral("九月"), QStringLiteral("十月"), QStringLiteral("十一月"), QStringLiteral("十二月"),
    };
    return captions;
}

void ShowBudgetTree(ui::TdxDBGrid* grid, engine::Dataset& table) {
    grid->setTree(QStringLiteral("HappenTypeNum"), QStringLiteral("ParentHappenTypeNum"),
                  engine::Value(kTotalParent));
    // The hook looks up the Type column on every call, so it still works after FillBudgetTreeTable
    // recreates the table. Rows without an integer Type keep the default style. The table is
    // captured by reference, so it must outlive the grid.
    grid->setCellStyleHook([&table](int row, int, ui::CellStyle& style) {
        const int f = table.fieldIndex("Type");
        if (f < 0) return;
        const engine::Value type = table.valueAt(row, f);
        if (!type.isInt()) return;
        if (type.intValue() == kTotalType) style.background = kTotalRowColor;
        else if (type.intValue() == kDifferenceType) style.background = kDifferenceRowColor;
    });
}

}  // namespace pelmora::budgets
