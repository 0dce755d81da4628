#pragma once
// The item editor TFm_GoodsInfoEdit "物品信息": edits the goods window's current row, which is
// being inserted (a new item) or edited. Tab "物品信息" with "物品种类" (TV_GoodsType, the user's
// categories as a drop-down tree of any depth; any node may be chosen and its own name is
// written into GoodsType), "物品名称" (Edt_GoodsName), "购买时间" (DTP_BuyDate), "简要说明"
// (Edt_Description), "初始数量", "使用数量", "剩余数量" (Edt_OriginalAmount, Edt_UseAmount,
// Edt_Amount), "成本" (Edt_Cost), "估值" (Edt_Price) and, for a new item only, the check box
// "同时添加一条收支记录" (Chk_AddFinance, ticked when the user setting GoodsAddFinance reads "1").
//
// "确定(&O)" (BitBtn1) and "保存并添加(&A)" (BitBtn3) check the item (CheckGoodsItem, and a
// purchase date that is no date), save it (GoodsBook::saveCurrent), then, when the box is
// ticked, propose the purchase as a ledger payout through the linked-entry dialog (kind "Goods",
// record number 1, no member or account, the cost, the purchase date or today), and store the
// box in GoodsAddFinance ("0" after editing an item). "确定" then closes; "保存并添加" starts
// the next new item (with the box offered again, also after an edited item). When the save fails
// the editor stays open with what was typed. "取消(&C)" (BitBtn2) or the close box drop the pending
// row and anything posted that could not be saved.

#include <QDialog>
#include <vector>

#include "goods/goods_book.h"
#include "ledger/category_tree.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace pelmora::ledger {
class CategoryDropDown;
}

namespace pelmora::ui {
class CalcEdit;
class DataSource;
class DateEdit;
}  // namespace pelmora::ui

namespace pelmora::goods {

class TFm_GoodsInfoEdit final : public QDialog {
    Q_OBJECT
public:
    // `goods` is the goods window's data source over book.goods(); newItem tells whether the
    // current row is being inserted.
    TFm_GoodsInfoEdit(GoodsBook& book, ui::DataSource* goods, bool newItem,
                      QWidget* owner = nullptr);
    ~TFm_GoodsInfoEdit() override;

    void done(int result) override;

private:
    void showCategory();
    // The check box, shown and ticked from GoodsAddFinance for a new item, hidden and clear
    // otherwise.
    void offerLinkedPayout();
    void onCategoryChosen(int id, const QString& text);
    // Checks and saves; true when saved.
    bool saveItem();
    void onOkClicked();
    void onSaveAndAddClicked();

    GoodsBook& book_;
    ui::DataSource* goods_;
    bool newItem_;
    std::vector<ledger::CategoryNode> categories_;
    ledger::CategoryDropDown* categoryBox_;
    QLineEdit* nameEdit_;
    ui::DateEdit* buyDateEdit_;
    ui::CalcEdit* amountEdit_;
    ui::CalcEdit* costEdit_;
    QCheckBox* addFinanceBox_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
    QPushButton* saveAndAddButton_;
};

}  // namespace pelmora::goods
