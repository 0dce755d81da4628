/*
 * Edits the goods window's current row. The field widgets write straight through the window's data
 * source, and the category drop-down writes the chosen node's name into GoodsType. saveItem checks
 * the item, saves it through the book, then offers the linked payout and stores the check box in
 * the user setting. "保存并添加" then starts the next row in the same dialog. Any close other than an
 * accepted one discards whatever could not be saved.
 */
#include "goods/goods_info_dialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "goods/goods_types.h"
#include "ledger/linked_entry_dialog.h"
#include "ledger/widgets/category_drop_down.h"
#include "platform/seams.h"
#include "storage/settings.h"
#include "ui/controls/date_edit.h"
#include "ui/controls/db_edit.h"
#include "ui/controls/number_edit.h"
#include "ui/data_source.h"
#include "ui/form_parts.h"
#include "ui/form_style.h"
#include "ui/named_widgets.h"

namespace pelmora::goods {

namespace {

const QString kBadBuyDate = QStringLiteral("购买时间不是有效的日期，请重新输入！");

// The id of the first node carrying that name (depth first); 0 when none does.
int idOfName(const std::vector<ledger::CategoryNode>& nodes, const QString& name) {
    // The search is depth first, so when two nodes share a name, the first one found is shown as
    // chosen.
    for (const ledger::CategoryNode& node : nodes) {
        if (node.text == name) return node.id;
        if (const int id = idOfName(node.children, name)) return id;
    }
    return 0;
}

}  // namespace

TFm_GoodsInfoEdit::TFm_GoodsInfoEdit(GoodsBook& book, ui::DataSource* goods, bool newItem,
                                     QWidget* owner)
    : QDialog(owner, ui::kDialogFlags), book_(book), goods_(goods), newItem_(newItem) {
    setObjectName(QStringLiteral("Fm_GoodsInfoEdit"));
    setWindowTitle(QStringLiteral("物品信息"));
    setFont(ui::FormFont());

    auto* page = ui::Named(new QWidget, "TabSheet1");
    auto* form = new QFormLayout(page);
    categoryBox_ = ui::Named(new ledger::CategoryDropDown(page), "TV_GoodsType");
    // The category tree is read once, when the dialog is built. Later items added with "保存并添加" use
    // the same tree.
    categories_ = LoadGoodTypeTree(book_.userNum());
    categoryBox_->setNodes(categories_);
    form->addRow(QStringLiteral("物品种类"), categoryBox_);
    auto edit = [goods, page](const char* name, const char* field) {
        return ui::Named(new ui::DBEdit(goods, field, page), name);
    };
    auto number = [goods, page](const char* name, const char* field) {
        return ui::Named(new ui::CalcEdit(goods, field, page), name);
    };
    nameEdit_ = edit("Edt_GoodsName", "GoodsName");
    form->addRow(QStringLiteral("物品名称"), nameEdit_);
    buyDateEdit_ = ui::Named(new ui::DateEdit(goods, "BuyDate", page), "DTP_BuyDate");
    form->addRow(QStringLiteral("购买时间"), buyDateEdit_);
    form->addRow(QStringLiteral("简要说明"), edit("Edt_Description", "Description"));
    form->addRow(QStringLiteral("初始数量"), number("Edt_OriginalAmount", "OriginalAmount"));
    form->addRow(QStringLiteral("使用数量"), number("Edt_UseAmount", "UseAmount"));
    amountEdit_ = number("Edt_Amount", "Amount");
    form->addRow(QStringLiteral("剩余数量"), amountEdit_);
    costEdit_ = number("Edt_Cost", "Cost");
    form->addRow(QStringLiteral("成本"), costEdit_);
    form->addRow(QStringLiteral("估值"), number("Edt_Price", "Price"));
    addFinanceBox_ =
        ui::Named(new QCheckBox(QStringLiteral("同时添加一条收支记录"), page), "Chk_AddFinance");
    form->addRow(addFinanceBox_);
    offerLinkedPayout();

    auto* tabs = ui::Named(new QTabWidget(this), "PageControl1");
    tabs->addTab(page, QStringLiteral("物品信息"));
    okButton_ = ui::NamedButton(this, "BitBtn1", QStringLiteral("确定(&O)"));
    cancelButton_ = ui::NamedButton(this, "BitBtn2", QStringLiteral("取消(&C)"));
    saveAndAddButton_ = ui::NamedButton(this, "BitBtn3", QStringLiteral("保存并添加(&A)"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(ui::ButtonRow({okButton_, cancelButton_, saveAndAddButton_}));
    ui::EnterMovesFocus(this);

    connect(categoryBox_, &ledger::CategoryDropDown::chosen, this,
            [this](int id, const QString& text) { onCategoryChosen(id, text); });
    connect(okButton_, &QPushButton::clicked, this, &TFm_GoodsInfoEdit::onOkClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveAndAddButton_, &QPushButton::clicked, this,
            &TFm_GoodsInfoEdit::onSaveAndAddClicked);
    // Shows the current row's stored category when the dialog first opens.
    showCategory();
}

TFm_GoodsInfoEdit::~TFm_GoodsInfoEdit() = default;

void TFm_GoodsInfoEdit::showCategory() {
    const QString name = book_.goods().field("GoodsType").asString();
    // An empty name is shown with id 0. A name missing from the tree also gets id 0, but its text
    // is still shown.
    categoryBox_->setChoice(name.isEmpty() ? 0 : idOfName(categories_, name), name);
}

void TFm_GoodsInfoEdit::offerLinkedPayout() {
    addFinanceBox_->setVisible(newItem_);
    addFinanceBox_->setChecked(
        newItem_ && storage::ReadUserSetting(kGoodsAddFinanceKey).trimmed() == QStringLiteral("1"));
}

void TFm_GoodsInfoEdit::onCategoryChosen(int, const QString& text) {
    // The choice reaches GoodsType only when the data source could begin an edit. Otherwise it is
    // not stored.
    if (goods_->beginEdit()) book_.goods().field("GoodsType").setAsString(text);
}

bool TFm_GoodsInfoEdit::saveItem() {
    // The checks read the widgets' texts, not the row's fields.
    QString message = CheckGoodsItem(nameEdit_->text(), amountEdit_->text(), costEdit_->text());
    // A blank purchase date is allowed. The date is checked only after the other three checks
    // pass.
    if (message.isEmpty() && !buyDateEdit_->isBlank() && !buyDateEdit_->date().isValid())
        message = kBadBuyDate;
    if (!message.isEmpty()) {
        platform::prompter().information(message);
        return false;
    }
    // After a failed save the dialog stays open, and the row waits as typed.
    if (!book_.saveCurrent()) return false;
    const bool linked = newItem_ && addFinanceBox_->isChecked();
    if (linked) {
        // A blank purchase date proposes today's date instead.
        const QDate bought =
            buyDateEdit_->isBlank() ? platform::clock().today() : buyDateEdit_->date();
        // The cost is read from the row as it was saved.
        ledger::AddLinkedPayout(-1, -1, 1, ledger::kLinkedGoods,
                                book_.goods().field("Cost").asFloat(), bought, this);
    }
    // The setting is written after every successful save. An edited item always stores "0".
    storage::WriteUserSetting(kGoodsAddFinanceKey,
                              linked ? QStringLiteral("1") : QStringLiteral("0"));
    return true;
}

void TFm_GoodsInfoEdit::onOkClicked() {
    if (saveItem()) accept();
}

void TFm_GoodsInfoEdit::onSaveAndAddClicked() {
    if (!saveItem()) return;
    // The save left nothing pending, so append simply starts a new row.
    book_.append();
    // From here on, the row is a new item, so the check box is offered even if the dialog opened
    // on an edited one.
    newItem_ = true;
    offerLinkedPayout();
    showCategory();
    nameEdit_->setFocus();
}

void TFm_GoodsInfoEdit::done(int result) {
    // Only onOkClicked accepts, and only after a save. A cancel or the close box therefore always
    // discards.
    if (result != QDialog::Accepted) book_.discardUnsaved();
    QDialog::done(result);
}

}  // namespace pelmora::goods
