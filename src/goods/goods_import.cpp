/*
 * Turns mapped sheet rows into goods rows. Each cell's entry (1 to 9) picks a goods field from one
 * fixed list. WriteGoodsRow fills the row being inserted, refuses rows missing the required
 * fields, and numbers the rest. GoodsImportTarget gives the mapped import the book's dataset, the
 * table to save and that writer, bound to the user.
 */
#include "goods/goods_import.h"

#include "goods/goods_book.h"

namespace pelmora::goods {

using engine::Dataset;
using spreadsheets::ImportField;
using spreadsheets::ImportRow;

namespace {

const std::vector<ImportField>& fieldList() {
    // Entry n is stored at index n-1, so entry 1 is GoodsType and entry 9 is Price.
    static const std::vector<ImportField> fields = {
        {QStringLiteral("GoodsType"), QStringLiteral("物品种类")},
        {QStringLiteral("GoodsName"), QStringLiteral("物品名称")},
        {QStringLiteral("BuyDate"), QStringLiteral("购买时间")},
        {QStringLiteral("Description"), QStringLiteral("简要说明")},
        {QStringLiteral("OriginalAmount"), QStringLiteral("初始数量")},
        {QStringLiteral("UseAmount"), QStringLiteral("使用数量")},
        {QStringLiteral("Amount"), QStringLiteral("剩余数量")},
        {QStringLiteral("Cost"), QStringLiteral("成本")},
        {QStringLiteral("Price"), QStringLiteral("估值")},
    };
    return fields;
}

// Precondition: entry is between 1 and 9. Entry 0 would index before the list.
const ImportField& fieldOf(int entry) { return fieldList()[size_t(entry - 1)]; }

// Example: a bad value in the 成本 column gives "成本：" followed by AssignCellText's reason.
Status withCaption(int entry, const Status& s) {
    return Status::invalid(
        (fieldOf(entry).InnerFieldName + QStringLiteral("：") + QString::fromStdString(s.message()))
            .toStdString());
}

}  // namespace

std::vector<ImportField> GoodsImportFields() { return fieldList(); }

Status WriteGoodsRow(Dataset& goods, const ImportRow& row, int userNum) {
    goods.field("UserNum").setAsInteger(userNum);
    for (const ImportRow::Cell& cell : row.cells()) {
        // An empty cell leaves the field as the inserted row already has it.
        if (cell.text.trimmed().isEmpty()) continue;
        if (Status s = spreadsheets::AssignCellText(goods, fieldOf(cell.entry).InnerEnFieldName,
                                                    cell.text);
            !s)
            return withCaption(cell.entry, s);
    }
    // The required fields are checked after all cells are written, so a value given in any mapped
    // column counts.
    if (goods.field("GoodsName").asString().trimmed().isEmpty())
        return Status::invalid("缺少物品名称");
    if (goods.field("Amount").isNull()) return Status::invalid("缺少剩余数量");
    if (goods.field("Cost").isNull()) return Status::invalid("缺少成本");
    // The row is numbered only once it has passed every check.
    NumberNewGoodsRow(goods);
    return Status::ok();
}

spreadsheets::ImportTarget GoodsImportTarget(GoodsBook& book) {
    const int user = book.userNum();
    spreadsheets::ImportTarget target;
    target.dataset = &book.goods();
    target.table = kGoodsTable;
    // Only the user's number is captured, not the book.
    target.writeRow = [user](Dataset& goods, const ImportRow& row) {
        return WriteGoodsRow(goods, row, user);
    };
    target.skipBlankRows = true;
    return target;
}

}  // namespace pelmora::goods
