#include "goods/goods_import.h"

#include <QRegularExpression>

#include "goods/goods_book.h"
#include "platform/convert_error.h"
#include "platform/dates.h"

namespace pelmora::goods {

using engine::Dataset;
using exchange::ImportField;
using exchange::ImportRow;

namespace {

enum Entry {
    kType = 1,
    kName,
    kBuyDate,
    kDescription,
    kOriginalAmount,
    kUseAmount,
    kAmount,
    kCost,
    kPrice
};

const std::vector<ImportField>& fieldList() {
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

const ImportField& fieldOf(int entry) { return fieldList()[size_t(entry - 1)]; }

Status withCaption(int entry, const Status& s) {
    return Status::invalid(
        (fieldOf(entry).InnerFieldName + QStringLiteral("：") + QString::fromStdString(s.message()))
            .toStdString());
}

}  // namespace

std::vector<ImportField> GoodsImportFields() { return fieldList(); }

Status ImportedBuyDate(const QString& cell, QDate& date) {
    static const QRegularExpression trailingTime(
        QStringLiteral("\\s+\\d{1,2}:\\d{1,2}(:\\d{1,2}(\\.\\d*)?)?$"));
    QString text = cell.trimmed();
    text.remove(trailingTime);
    static const QRegularExpression eightDigits(QStringLiteral("^\\d{8}$"));
    if (eightDigits.match(text).hasMatch()) {
        const QChar separator = dateTimeFormats().dateSeparator;
        text = text.left(4) + separator + text.mid(4, 2) + separator + text.mid(6, 2);
    }
    try {
        date = TextToDate(text);
        if (date.isValid()) return Status::ok();
    } catch (const ConvertError&) {
    }
    return Status::invalid(QStringLiteral("“%1”不是有效的日期").arg(cell.trimmed()).toStdString());
}

Status WriteGoodsRow(Dataset& goods, const ImportRow& row, int userNum) {
    goods.field("UserNum").setAsInteger(userNum);
    for (const ImportRow::Cell& cell : row.cells()) {
        if (cell.text.trimmed().isEmpty()) continue;
        if (cell.entry == kBuyDate) {
            QDate date;
            if (Status s = ImportedBuyDate(cell.text, date); !s) return withCaption(cell.entry, s);
            goods.field("BuyDate").setAsDate(date);
            continue;
        }
        if (Status s =
                exchange::AssignCellText(goods, fieldOf(cell.entry).InnerEnFieldName, cell.text);
            !s)
            return withCaption(cell.entry, s);
    }
    if (goods.field("GoodsName").asString().trimmed().isEmpty())
        return Status::invalid("缺少物品名称");
    if (goods.field("Amount").isNull()) return Status::invalid("缺少剩余数量");
    if (goods.field("Cost").isNull()) return Status::invalid("缺少成本");
    NumberNewGoodsRow(goods);
    return Status::ok();
}

exchange::ImportTarget GoodsImportTarget(GoodsBook& book) {
    const int user = book.userNum();
    exchange::ImportTarget target;
    target.dataset = &book.goods();
    target.table = kGoodsTable;
    target.writeRow = [user](Dataset& goods, const ImportRow& row) {
        return WriteGoodsRow(goods, row, user);
    };
    target.skipBlankRows = true;
    return target;
}

}  // namespace pelmora::goods
