#pragma once
// The household's goods (GoodsManage, rows of every user; each window holds its user's rows):
// the table's preparation, the list of the goods window in SortNum order with its position
// RecID (序号), the filter texts of its filter bar, the item editor's checks and the saving,
// moving and deleting of items. Nothing here shows a window.
//
// Every new item gets SortNum = its RecordID when it is first saved (by the editor or by an
// import), so it comes last in the list and can be moved like the others. Every change is
// saved at once; a save that fails is reported by the table layer and leaves the data file as
// it was, and the list as stored: the editor's item waits as typed, being inserted or edited,
// so that saving again retries it, until it is given up (discardUnsaved()).

#include <QDate>
#include <QString>
#include <QStringList>

#include "engine/dataset.h"
#include "reports/engine/report.h"

namespace pelmora::goods {

inline constexpr char kGoodsTable[] = "GoodsManage";
inline const QString kGoodsTitle = QStringLiteral("物品管理");
// The grid layout file of the goods window, in the settings folder.
inline constexpr char kGoodsLayoutFile[] = "GoodsManageCfg.Ini";
// The user setting: "1" ticks "同时添加一条收支记录" for a new item.
inline const QString kGoodsAddFinanceKey = QStringLiteral("GoodsAddFinance");

inline const QString kEnterGoodsName = QStringLiteral("请填写物品名称！");
inline const QString kEnterGoodsAmount = QStringLiteral("请填写数量！");
inline const QString kEnterGoodsCost = QStringLiteral("请填写成本！");

// Makes the goods table ready before the window loads it: creates it, empty and titled
// "物品管理", when the data file has none; rebuilds a table of the older layout (without
// OriginalAmount) in the present layout, every old row copied by field name but for RecordID,
// which is numbered afresh in row order. Then every user whose goods include one without a
// SortNum, or two with the same SortNum (as older versions left them), gets his goods numbered
// 1 to n in the order his list shows them, so that every item can be moved; the others' goods
// are left alone. False when there is no data file, the table cannot be read or a changed table
// cannot be saved (the user was told; the stored table is then as it was).
bool PrepareGoodsTable();

// The conditions of the filter bar; an invalid date or an empty category adds nothing.
struct GoodsFilter {
    QDate from;
    QDate to;
    QString category;  // trimmed by GoodsFilterText
};
// "BuyDate >= 'yyyy-MM-dd'", "BuyDate <= 'yyyy-MM-dd'" and "GoodsType = '<name>'" (the name
// quoted, so that a quote in it stays part of the name) joined by " And ", then " And " when
// any came before, and " UserNum=" + the user.
QString GoodsFilterText(const GoodsFilter& filter, int userNum);

// The editor's checks in order: the trimmed name, the 剩余数量 text, the 成本 text. The message to
// show, or an empty text when the item may be saved.
QString CheckGoodsItem(const QString& name, const QString& amountText, const QString& costText);

// Gives the row being inserted its RecordID now, from the stored table's counter, and SortNum =
// that RecordID when it has no SortNum yet; before it is posted, so that it is numbered whether or
// not the list's filter shows it afterwards. Nothing for a row not being inserted or a dataset
// not loaded from the data file.
void NumberNewGoodsRow(engine::Dataset& goods);

class GoodsBook {
public:
    explicit GoodsBook(int userNum);
    GoodsBook(const GoodsBook&) = delete;
    GoodsBook& operator=(const GoodsBook&) = delete;

    int userNum() const { return userNum_; }
    // The user's goods in SortNum order, with the calculated RecID.
    engine::Dataset& goods() { return goods_; }

    // Loads the user's goods ("UserNum=" + user). False when they cannot be read (the user was
    // told; the list is then closed and nothing can be added).
    bool load();
    // The list's filter text (GoodsFilterText); the table is not read again. False, with the
    // filter as it was, for a text the filter cannot take.
    bool applyFilter(const QString& text);

    // A new row carrying the user's number, being inserted (a pending edit is posted first).
    void append();
    // Puts the current row into edit state; false when the list is empty.
    bool edit();
    bool inserting() const { return goods_.state() == engine::Dataset::State::Insert; }
    // Posts the row being inserted or edited, numbers it when it is new and saves the table.
    // False when the save failed (the user was told by the table layer): the list is then as
    // stored and the row is being inserted or edited again as typed.
    bool saveCurrent();
    // Drops a pending insert or edit.
    void cancel();
    // Gives up what was posted but could not be saved: the list is read again from the data
    // file and stays on the same item when it is still there. Nothing when all is saved.
    void discardUnsaved();

    // "删除": asks "您确信要删除当前记录吗？", deletes the current row and saves. False when the
    // list is empty, the answer was not Yes or the save failed (the row then stays listed).
    bool remove();
    // "上移" (step −1) and "下移" (step 1): the current row swaps its SortNum (empty counting as
    // 0) with the previous or next row of the view; both are saved and the current row stays on
    // the moved item. False at the first (last) row, for an empty list and after a failed save
    // (the list then shows the stored order again).
    bool move(int step);

private:
    bool locateId(int recordId);

    int userNum_;
    engine::Dataset goods_;
};

// The printed list "(" + user name + ")物品列表" of the goods in the view: letter paper,
// landscape, 6.35 mm margins; the title in 宋体 20 pt over a ruled header row "序号", "物品种类",
// "物品名称", "购买时间", "简要说明", "数量", "成本", "估值" (宋体 10 pt) and one ruled line per
// item (宋体 9 pt), the description wrapped, numbers right-aligned. The dataset must outlive the
// report.
reports::Report GoodsListReport(engine::Dataset& goods, const QString& userName);

// The export wizard's fields and captions of the goods list, and its default file name.
QStringList GoodsExportFieldNames();
QStringList GoodsExportCaptions();
inline const QString kGoodsExportName = QStringLiteral("物品信息");

}  // namespace pelmora::goods
