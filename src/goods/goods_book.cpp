/*
 * Prepares the GoodsManage table and runs one user's goods list. PrepareGoodsTable is meant to run
 * before any GoodsBook loads: it creates the table, rebuilds an old layout, or renumbers SortNum.
 * A GoodsBook keeps a single dataset, goods_, filtered to its user and sorted by SortNum. Every
 * change goes through it: append or edit, then saveCurrent, or move or remove, each of which saves
 * at once. After a failed save, the unsaved work is dropped by reading the table again. The free
 * functions add the filter text, the editor's checks, the numbering of new rows, the printed list
 * and the export columns.
 */
#include "goods/goods_book.h"

#include <unordered_map>

#include "reports/engine/data_source.h"
#include "storage/catalogue.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::goods {

using engine::Dataset;
using engine::Value;

namespace {

using storage::UserFilter;

// Used both for a brand-new table and for the rebuild. It gives an empty dataset whose fields and
// indexes are those of the present layout.
void defineGoods(Dataset& ds) {
    const storage::TableDef& def = storage::tableDef(kGoodsTable);
    ds.close();
    ds.setFieldDefs(def.fields);
    ds.setIndexDefs(def.indexes);
    ds.createDataSet();
}

// Gives 0 for an empty list, and locateId treats 0 as "no row", so a move on an empty list never
// searches.
int recordIdOf(Dataset& ds) { return ds.isEmpty() ? 0 : ds.field("RecordID").asInteger(); }

// Gives the goods of every user whose list holds a row without a position, or two rows sharing
// one, the positions 1 to n in the order his list shows them (by SortNum, an empty one first,
// then in stored order), so that each row can be moved. Such rows come from older versions,
// which saved the items of "保存并添加" and of an import without a position and gave a row
// swapped with one of those the position 0. Rows of other users keep theirs. Whether anything
// changed; nothing is saved.
bool numberGoodsPositions(Dataset& goods) {
    const int userField = goods.fieldIndex("UserNum");
    const int sortField = goods.fieldIndex("SortNum");
    const int idField = goods.fieldIndex("RecordID");
    // If any of the three fields is missing, nothing is numbered and the function reports that
    // nothing changed.
    if (userField < 0 || sortField < 0 || idField < 0) return false;
    std::unordered_map<int64_t, int> wanted;  // RecordID -> position
    // Sorting by UserNum, then SortNum, puts each user's rows next to each other in the order his
    // list shows them. Because of this, the index range first to end below covers exactly one
    // user.
    goods.setIndexFieldNames("UserNum;SortNum");
    const int count = goods.recordCount();
    // Each pass takes one user's run of rows. For example, users 1,1,2 give the runs [0,2) and
    // [2,3).
    for (int first = 0; first < count;) {
        const Value user = goods.valueAt(first, userField);
        int end = first + 1;
        while (end < count && goods.valueAt(end, userField) == user) ++end;
        bool renumber = false;
        // The scan stops at the first empty SortNum, or the first SortNum equal to the previous
        // row's. The runs are sorted, so equal values are always adjacent.
        for (int pos = first; pos < end && !renumber; ++pos) {
            const Value position = goods.valueAt(pos, sortField);
            renumber =
                position.isNull() || (pos > first && position == goods.valueAt(pos - 1, sortField));
        }
        // Example: the positions 1,2,2 get the wanted numbers 1,2,3. Only the third row's RecordID
        // enters the map, because rows already holding their number are not rewritten.
        for (int pos = first; renumber && pos < end; ++pos) {
            const Value position = goods.valueAt(pos, sortField);
            const int want = pos - first + 1;
            if (position.isNull() || !position.isInt() || position.intValue() != want)
                wanted[goods.valueAt(pos, idField).intValue()] = want;
        }
        first = end;
    }
    // The map is keyed by RecordID rather than by position. The writing pass below therefore walks
    // the rows with the index cleared, and finds them by id.
    goods.setIndexFieldNames("");
    if (wanted.empty()) return false;
    for (goods.first(); !goods.eof(); goods.next()) {
        const auto it = wanted.find(goods.field("RecordID").asInteger());
        if (it == wanted.end()) continue;
        goods.edit();
        goods.field("SortNum").setAsInteger(it->second);
        goods.post();
    }
    return true;
}

}  // namespace

// There are three outcomes: no data file gives false, a missing table is created, and an existing
// table is read whole, for every user, with an empty filter.
bool PrepareGoodsTable() {
    storage::DataFile* file = storage::containerDataSet();
    if (!file) return false;
    if (!file->hasTable(kGoodsTable)) {
        Dataset fresh;
        defineGoods(fresh);
        ui::EnsureTable(fresh, kGoodsTable, kGoodsTitle);
        // Success here is judged by whether the table exists after EnsureTable, not by a returned
        // result.
        return file->hasTable(kGoodsTable);
    }
    Dataset stored;
    if (!ui::LoadTable(stored, kGoodsTable, QString()) || !stored.active()) return false;
    // OriginalAmount marks the present layout. The table is saved only when numberGoodsPositions
    // changed something, so an untouched table gives true without a save.
    if (stored.fieldIndex("OriginalAmount") >= 0)
        return !numberGoodsPositions(stored) || ui::SaveTable(stored, kGoodsTable);
    Dataset rebuilt;
    defineGoods(rebuilt);
    int recordId = 0;
    for (stored.first(); !stored.eof(); stored.next()) {
        rebuilt.append();
        // Field 0 is copied from neither side: i starts at 1 and target must be above 0. Fields
        // the present layout lacks (target -1) and null values are skipped, so they write nothing.
        for (int i = 1; i < stored.dataFieldCount(); ++i) {
            const int target = rebuilt.fieldIndex(stored.schema()->at(i).name);
            const Value v = stored.fieldAt(i).value();
            if (target > 0 && !v.isNull()) rebuilt.fieldAt(target).setValue(v);
        }
        // RecordID is numbered afresh in stored order: the first old row gets 1, the second 2, and
        // so on.
        rebuilt.field("RecordID").setAsInteger(++recordId);
        rebuilt.post();
    }
    // The result is not needed here, because the rebuilt table is saved either way.
    numberGoodsPositions(rebuilt);
    return ui::SaveTable(rebuilt, kGoodsTable);
}

// Example: with only a from date and the category "书 ", the text is the BuyDate condition, " And
// ", the quoted 书, " And ", a space, and then UserFilter's condition. With no conditions at all,
// it is just a space and UserFilter's condition.
QString GoodsFilterText(const GoodsFilter& filter, int userNum) {
    QStringList conditions;
    const QString format = QStringLiteral("yyyy-MM-dd");
    if (filter.from.isValid())
        conditions << QStringLiteral("BuyDate >= '%1'").arg(filter.from.toString(format));
    if (filter.to.isValid())
        conditions << QStringLiteral("BuyDate <= '%1'").arg(filter.to.toString(format));
    const QString category = filter.category.trimmed();
    if (!category.isEmpty())
        conditions << QStringLiteral("GoodsType = ") + storage::QuotedFilterText(category);
    QString text = conditions.join(QStringLiteral(" And "));
    if (!text.isEmpty()) text += QStringLiteral(" And ");
    return text + QStringLiteral(" ") + UserFilter(userNum);
}

// The first failing check wins. Text holding only spaces counts as empty.
QString CheckGoodsItem(const QString& name, const QString& amountText, const QString& costText) {
    if (name.trimmed().isEmpty()) return kEnterGoodsName;
    if (amountText.trimmed().isEmpty()) return kEnterGoodsAmount;
    if (costText.trimmed().isEmpty()) return kEnterGoodsCost;
    return QString();
}

void NumberNewGoodsRow(Dataset& goods) {
    if (goods.state() != Dataset::State::Insert || !goods.binding()) return;
    engine::Field id = goods.field("RecordID");
    // A RecordID that is already set is kept. Otherwise one is reserved from the stored table's
    // counter through the binding.
    if (id.isNull()) id.setAsInteger(goods.binding()->reserveAutoInc());
    engine::Field sortNum = goods.field("SortNum");
    // Example: a new row reserved as RecordID 57 gets SortNum 57, unless it already carries a
    // SortNum.
    if (sortNum.isNull()) sortNum.setAsInteger(id.asInteger());
}

GoodsBook::GoodsBook(int userNum) : userNum_(userNum) {
    // RecID is the row's 1-based recNo in the current view. It therefore follows the SortNum index
    // and any filter, not the stored order.
    goods_.addCalculatedField("RecID", engine::FieldType::Integer);
    goods_.setOnCalcFields([](Dataset& ds) { ds.field("RecID").setAsInteger(ds.recNo()); });
}

bool GoodsBook::load() {
    if (!ui::LoadTable(goods_, kGoodsTable, UserFilter(userNum_)) || !goods_.active())
        return false;
    // The index is set after loading, so that the list order, and with it RecID, follows SortNum.
    goods_.setIndexFieldNames("SortNum");
    return true;
}

bool GoodsBook::applyFilter(const QString& text) {
    return goods_.active() && goods_.setFilter(text).isOk();
}

void GoodsBook::append() {
    if (!goods_.active()) return;
    // A pending insert or edit is posted or dropped first, so that only one row is ever pending.
    goods_.postOrDrop();
    goods_.append();
    // The user's number makes the new row match this book's load filter.
    goods_.field("UserNum").setAsInteger(userNum_);
}

bool GoodsBook::edit() {
    if (!goods_.active() || goods_.isEmpty()) return false;
    // A row that is already being inserted or edited keeps its state, and the call still returns
    // true.
    if (goods_.state() == Dataset::State::Browse) goods_.edit();
    return true;
}

bool GoodsBook::saveCurrent() {
    if (!goods_.active()) return false;
    // The new row is numbered before post, while it is still in insert state; NumberNewGoodsRow
    // does nothing after that.
    NumberNewGoodsRow(goods_);
    goods_.post();
    if (ui::SaveTable(goods_, kGoodsTable)) return true;
    storage::DiscardUnsavedKeepingRow(goods_, kGoodsTable);
    return false;
}

void GoodsBook::cancel() {
    // In browse state nothing is pending, so there is nothing to cancel.
    if (goods_.state() == Dataset::State::Edit || goods_.state() == Dataset::State::Insert)
        goods_.cancel();
}

void GoodsBook::discardUnsaved() { storage::DiscardUnsaved(goods_, kGoodsTable); }

bool GoodsBook::remove() {
    return goods_.active() && ui::DeleteCurrentAndSave(goods_, kGoodsTable, true);
}

bool GoodsBook::move(int step) {
    if (!goods_.active() || goods_.isEmpty()) return false;
    goods_.postOrDrop();
    // Example: at recNo 2 with step 1, target is 3. A step from recNo 1 with step -1 gives 0 and
    // is refused.
    const int target = goods_.recNo() + step;
    if (target < 1 || target > goods_.recordCount()) return false;
    // The id is kept because posting the new SortNum can move rows under the SortNum index. After
    // that, the original item is found by id, not by position.
    const int id = recordIdOf(goods_);
    const int order = goods_.field("SortNum").asInteger();
    goods_.setRecNo(target);
    const int otherOrder = goods_.field("SortNum").asInteger();
    goods_.edit();
    // Example: the current row has SortNum 3 and the next row 5. The next row gets 3, then the
    // current item gets 5, so after both posts the current item sorts after the other.
    goods_.field("SortNum").setAsInteger(order);
    goods_.post();
    locateId(id);
    goods_.edit();
    goods_.field("SortNum").setAsInteger(otherOrder);
    goods_.post();
    if (!ui::SaveTable(goods_, kGoodsTable)) {
        // Reading the table again restores the stored order of both rows.
        discardUnsaved();
        return false;
    }
    locateId(id);
    return true;
}

bool GoodsBook::locateId(int recordId) {
    // Ids of 0 or less are refused without searching, which covers recordIdOf's 0 for an empty
    // list.
    return recordId > 0 && goods_.locate("RecordID", Value(recordId));
}

reports::Report GoodsListReport(Dataset& goods, const QString& userName) {
    using reports::Align;
    using reports::Column;
    reports::Report r;
    r.title = QStringLiteral("(") + userName + QStringLiteral(")物品列表");
    r.page = {reports::Paper::Letter, reports::Orientation::Landscape, reports::Margins::all(0.25)};
    const double width = r.page.printableArea().width();

    r.columnHeader.height = 24;
    r.columnHeader.label({0, 2, width, 12}, r.title).size(20).center().vcenter();
    reports::Font headFont;
    headFont.points = 10;
    reports::Font cellFont;
    cellFont.points = 9;
    const QString money = QStringLiteral("0.00;-0.00");
    // The description column gets whatever width is left after the seven fixed columns, which take
    // 204 in all.
    const double description = width - (14 + 36 + 54 + 26 + 22 + 26 + 26);
    addRuledColumns(
        r.columnHeader, r.detail, 0, 16, 8, 6,
        {{QStringLiteral("序号"), 14, QStringLiteral("RecID"), {}, Align::Center},
         {QStringLiteral("物品种类"), 36, QStringLiteral("GoodsType")},
         Column{QStringLiteral("物品名称"), 54, QStringLiteral("GoodsName")}.wrapped(),
         {QStringLiteral("购买时间"), 26, QStringLiteral("BuyDate"), QStringLiteral("yyyy-MM-dd"),
          Align::Center},
         Column{QStringLiteral("简要说明"), description, QStringLiteral("Description")}.wrapped(),
         {QStringLiteral("数量"), 22, QStringLiteral("Amount"), {}, Align::Right},
         {QStringLiteral("成本"), 26, QStringLiteral("Cost"), money, Align::Right},
         {QStringLiteral("估值"), 26, QStringLiteral("Price"), money, Align::Right}},
        headFont, cellFont);
    r.data = std::make_shared<reports::DatasetSource>(goods);
    return r;
}

// Each name pairs with the caption at the same index in GoodsExportCaptions. Both lists hold ten
// entries.
QStringList GoodsExportFieldNames() {
    return {"RecId",          "GoodsType", "GoodsName", "BuyDate", "Description",
            "OriginalAmount", "UseAmount", "Amount",    "Cost",    "Price"};
}

QStringList GoodsExportCaptions() {
    return {"序号",     "物品种类", "物品名称", "购买时间", "简要说明",
            "初始数量", "使用数量", "剩余数量", "成本",     "估值"};
}

}  // namespace pelmora::goods
