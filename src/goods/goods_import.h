#pragma once
// The goods variant of the mapped sheet import (spreadsheets/mapped_import.h) without its window.
//
// Field list (entry: field, caption): 0 "不导入" (skip), 1 GoodsType "物品种类", 2 GoodsName
// "物品名称", 3 BuyDate "购买时间", 4 Description "简要说明", 5 OriginalAmount "初始数量",
// 6 UseAmount "使用数量", 7 Amount "剩余数量", 8 Cost "成本", 9 Price "估值".
//
// Each sheet row becomes one item of the goods list it is imported into, carrying the user's
// number and SortNum = its RecordID (so imported items come last and can be moved):
//   - a row whose mapped cells are all empty is skipped (a blank line of the sheet);
//   - a cell with empty text writes nothing;
//   - 购买时间 as every mapped import reads a date (spreadsheets::AssignCellText): the program's
//     date forms ("2024-03-07", "2024/3/7", "2024.03.07") or eight digits yyyymmdd, a time
//     after the date left out;
//   - texts as they are (cut to their fields), numbers without thousands separators;
//   - a row without a name (trimmed), a 剩余数量 or a 成本 fails, as the item editor refuses it.
// All or nothing: a value a field cannot take or a failed save stops the import with nothing
// written and the list as it was; the result names the sheet row and the reason, which
// ImportFailureText turns into "导入出错：第N行，…".

#include <QString>
#include <vector>

#include "base/status.h"
#include "spreadsheets/mapped_import.h"

namespace pelmora::goods {

class GoodsBook;

// Entries 1 to 9 (entry 0 is added by the mapped import).
std::vector<spreadsheets::ImportField> GoodsImportFields();

// Fills the goods row being inserted from one mapped sheet row and numbers it (see above); the
// message names the column's caption.
Status WriteGoodsRow(engine::Dataset& goods, const spreadsheets::ImportRow& row, int userNum);

// The import's target: the book's list, saved to GoodsManage, the rows written (and numbered)
// by WriteGoodsRow, blank rows skipped.
spreadsheets::ImportTarget GoodsImportTarget(GoodsBook& book);

}  // namespace pelmora::goods
