#include "ledger/quorvex_edit_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ledger/account_balance.h"
#include "ledger/account_manage_window.h"
#include "ledger/category_tree.h"
#include "ledger/entry_editing.h"
#include "ledger/widgets/category_drop_down.h"
#include "ledger/widgets/category_tree_items.h"
#include "platform/seams.h"
#include "storage/catalogue.h"
#include "storage/table_access.h"
#include "ui/combo_fill.h"
#include "ui/controls/date_edit.h"
#include "ui/controls/db_edit.h"
#include "ui/controls/number_edit.h"
#include "ui/form_parts.h"
#include "ui/form_style.h"
#include "ui/named_widgets.h"
#include "ui/table_reports.h"

namespace pelmora::ledger {

namespace {

using ui::Named;
using ui::NamedButton;

const QString kAccountHint = QStringLiteral(
    "设置为默认帐户，设置后，新添记录时所属帐户默认为此帐户!右键菜单中可取消默认帐户的设置");
const QString kCategoryHint = QStringLiteral("设置为默认分类!");
const QString kMemberHint = QStringLiteral(
    "设置为默认收支人员，设置后，新添记录时收支人员默认为此人员!右键菜单中可取消默认收支人员的设置");
const QString kCustomDown = QStringLiteral("自定义字段↓");
const QString kCustomUp = QStringLiteral("自定义字段↑");
const QString kBalanceCaption = QStringLiteral("本帐户余额:");
// The custom panel's height: 25 pixels a shown row plus 65.
constexpr int kCustomRowHeight = 25;
constexpr int kCustomPanelBase = 65;

const char* const kCustomEditNames[] = {"Edt_Custom1", "Edt_Custom2", "Edt_Custom3", "Edt_Custom4", "Edt_Custom5"};
const char* const kCustomLabelNames[] = {"Lbl_Custom1", "Lbl_Custom2", "Lbl_Custom3", "Lbl_Custom4",
                                         "Lbl_Custom5"};

int selectedId(const QComboBox* box) {
    return box->currentIndex() < 0 ? 0 : box->currentData().toInt();
}

void selectId(QComboBox* box, int id) {
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(id > 0 ? box->findData(id) : -1);
}

// "…" beside a chooser.
QPushButton* ellipsis(QWidget* parent, const char* name, const QString& hint) {
    QPushButton* b = NamedButton(parent, name, QStringLiteral("…"));
    b->setToolTip(hint);
    b->setFixedWidth(24);
    return b;
}

}  // namespace

TFm_QuorvexEdit::TFm_QuorvexEdit(int userNum, const LedgerEntry& start, std::optional<int> current,
                                 QWidget* parent)
    : QDialog(parent, ui::kDialogFlags), userNum_(userNum), current_(current), entry_(start) {
    setObjectName(QStringLiteral("Fm_QuorvexEdit"));
    setWindowTitle(QStringLiteral("信息编辑"));
    setFont(ui::FormFont());
    buildControls();
    loadChoosers();
    showEntry(entry_);
    if (!current_) applyDefaults();
    // A new entry shows its account's balance.
    Pnl_Balance->setVisible(!current_);
    if (!current_) updateBalance();
    setUpCustomPanel();
    ui::EnterMovesFocus(this);
    DE_Date->setFocus();
}

TFm_QuorvexEdit::~TFm_QuorvexEdit() = default;

void TFm_QuorvexEdit::buildControls() {
    DE_Date = Named(new ui::DateEdit(this), "DE_Date");
    Edt_Money = Named(new ui::CalcEdit(this), "Edt_Money");
    CB_HappenType = Named(new CategoryDropDown(this), "CB_HappenType");
    CB_Account = Named(new QComboBox(this), "CB_Account");
    CB_Account->setToolTip(QStringLiteral("按Shift+Del键清空选项"));
    CB_Account->installEventFilter(this);
    CB_Member = Named(new QComboBox(this), "CB_Member");
    CB_Type = Named(new QComboBox(this), "CB_Type");
    CB_Type->addItems({kIncome, kPayout});
    CB_Type->setVisible(false);
    Lbl_Type = Named(new QLabel(QStringLiteral("类型"), this), "Lbl_Type");
    Lbl_Type->setVisible(false);
    Memo_Remark = Named(new ui::DBMemo(this), "Memo_Remark");
    static_cast<ui::DBMemo*>(Memo_Remark)
        ->setMaxBytes(storage::textFieldSize(kQuorvexTable, "Remark"));
    Memo_Remark->setTabChangesFocus(true);
    Memo_Remark->setFixedHeight(60);
    Lbl_Remark = Named(new QLabel(QStringLiteral("说明"), this), "Lbl_Remark");
    Btn_DefaultAccount = ellipsis(this, "Btn_DefaultAccount", kAccountHint);
    Btn_DefaultCategory = ellipsis(this, "Btn_DefaultCategory", kCategoryHint);
    Btn_DefaultMember = ellipsis(this, "Btn_DefaultMember", kMemberHint);
    PM_DefaultAccount = Named(new QMenu(this), "PM_DefaultAccount");
    PM_DefaultMember = Named(new QMenu(this), "PM_DefaultMember");
    QAction* clearAccount = Named(PM_DefaultAccount->addAction(QStringLiteral("取消默认帐户")), "N_ClearDefaultAccount");
    QAction* clearMember =
        Named(PM_DefaultMember->addAction(QStringLiteral("取消默认收支人员")), "N_ClearDefaultMember");
    for (auto [button, menu] : {std::pair{Btn_DefaultAccount, PM_DefaultAccount}, {Btn_DefaultMember, PM_DefaultMember}}) {
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(button, &QWidget::customContextMenuRequested, this,
                [button = button, menu = menu](const QPoint& at) { menu->popup(button->mapToGlobal(at)); });
    }
    // Its caption until a balance is computed.
    Pnl_Balance = Named(new QLabel(QStringLiteral("本帐户余额"), this), "Pnl_Balance");

    Pnl_Custom = Named(new QWidget(this), "Pnl_Custom");
    auto* customGrid = new QGridLayout(Pnl_Custom);
    customGrid->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < kCustomFieldCount; ++i) {
        customRows_[i] = new QWidget(Pnl_Custom);
        auto* row = new QHBoxLayout(customRows_[i]);
        row->setContentsMargins(0, 0, 0, 0);
        customLabels_[i] = Named(new QLabel(customRows_[i]), kCustomLabelNames[i]);
        customLabels_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        customLabels_[i]->setMinimumWidth(80);
        auto* custom = Named(new ui::DBEdit(customRows_[i]), kCustomEditNames[i]);
        custom->setMaxBytes(
            storage::textFieldSize(kQuorvexTable, "CustomField" + std::to_string(i + 1)));
        customEdits_[i] = custom;
        row->addWidget(customLabels_[i]);
        row->addWidget(customEdits_[i], 1);
        customGrid->addWidget(customRows_[i], i, 0);
    }
    Memo_Remark2 = Named(new ui::DBMemo(Pnl_Custom), "Memo_Remark2");
    static_cast<ui::DBMemo*>(Memo_Remark2)
        ->setMaxBytes(storage::textFieldSize(kQuorvexTable, "Remark"));
    Memo_Remark2->setTabChangesFocus(true);
    Memo_Remark2->setFixedHeight(50);
    auto* remark2 = new QHBoxLayout;
    auto* remark2Label = new QLabel(QStringLiteral("说明"), Pnl_Custom);
    remark2Label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    remark2Label->setMinimumWidth(80);
    remark2->addWidget(remark2Label);
    remark2->addWidget(Memo_Remark2, 1);
    customGrid->addLayout(remark2, kCustomFieldCount, 0);
    // Both memos edit the one remark.
    connect(Memo_Remark, &QPlainTextEdit::textChanged, this, [this] {
        if (Memo_Remark2->toPlainText() != Memo_Remark->toPlainText()) Memo_Remark2->setPlainText(Memo_Remark->toPlainText());
    });
    connect(Memo_Remark2, &QPlainTextEdit::textChanged, this, [this] {
        if (Memo_Remark->toPlainText() != Memo_Remark2->toPlainText()) Memo_Remark->setPlainText(Memo_Remark2->toPlainText());
    });

    okButton_ = NamedButton(this, "BitBtn1", QStringLiteral("确定(&O)"));
    saveAndAddButton_ = NamedButton(this, "BitBtn3", QStringLiteral("保存并添加(&A)"));
    cancelButton_ = NamedButton(this, "BitBtn2", QStringLiteral("取消(&C)"));
    customButton_ = NamedButton(this, "Btn_Custom", kCustomDown);

    auto* form = new QGridLayout;
    auto label = [this](const QString& text) { return new QLabel(text, this); };
    form->addWidget(label(QStringLiteral("发生日期")), 0, 0);
    form->addWidget(DE_Date, 0, 1);
    form->addWidget(label(QStringLiteral("金额")), 1, 0);
    form->addWidget(Edt_Money, 1, 1);
    form->addWidget(label(QStringLiteral("收支分类")), 2, 0);
    form->addWidget(CB_HappenType, 2, 1);
    form->addWidget(Btn_DefaultCategory, 2, 2);
    form->addWidget(label(QStringLiteral("所属帐户")), 3, 0);
    form->addWidget(CB_Account, 3, 1);
    form->addWidget(Btn_DefaultAccount, 3, 2);
    form->addWidget(label(QStringLiteral("收支人员")), 4, 0);
    form->addWidget(CB_Member, 4, 1);
    form->addWidget(Btn_DefaultMember, 4, 2);
    form->addWidget(Lbl_Type, 5, 0);
    form->addWidget(CB_Type, 5, 1);
    form->addWidget(Lbl_Remark, 6, 0, Qt::AlignTop);
    form->addWidget(Memo_Remark, 6, 1, 1, 2);
    form->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(customButton_);
    buttons->addStretch();
    for (QPushButton* b : {okButton_, saveAndAddButton_, cancelButton_}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(Pnl_Balance);
    layout->addWidget(Pnl_Custom);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    // Tab and Enter follow the fields in the order they are typed.
    setTabOrder(DE_Date, Edt_Money);
    setTabOrder(Edt_Money, CB_HappenType);
    setTabOrder(CB_HappenType, CB_Account);
    setTabOrder(CB_Account, CB_Member);
    setTabOrder(CB_Member, Memo_Remark);
    QWidget* last = Memo_Remark;
    for (QLineEdit* e : customEdits_) {
        setTabOrder(last, e);
        last = e;
    }
    setTabOrder(last, Memo_Remark2);
    setTabOrder(Memo_Remark2, okButton_);

    connect(CB_HappenType, &CategoryDropDown::chosen, this, &TFm_QuorvexEdit::onCategoryPicked);
    connect(CB_Account, &QComboBox::currentIndexChanged, this, &TFm_QuorvexEdit::onAccountChosen);
    connect(CB_Member, &QComboBox::currentIndexChanged, this,
            [this] { entry_.familyMember = selectedId(CB_Member); });
    connect(okButton_, &QPushButton::clicked, this, &TFm_QuorvexEdit::onOkClicked);
    connect(saveAndAddButton_, &QPushButton::clicked, this, &TFm_QuorvexEdit::onSaveAndAddClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(customButton_, &QPushButton::clicked, this, &TFm_QuorvexEdit::onCustomButtonClicked);
    connect(Btn_DefaultAccount, &QPushButton::clicked, this, [this] {
        WriteDefault(QStringLiteral("DefaultAccount"), entry_.account > 0 ? QString::number(entry_.account) : QString());
        platform::prompter().information(kDefaultSet);
    });
    connect(clearAccount, &QAction::triggered, this, [] {
        WriteDefault(QStringLiteral("DefaultAccount"), QString());
        platform::prompter().information(kDefaultCleared);
    });
    connect(Btn_DefaultCategory, &QPushButton::clicked, this, [this] {
        WriteDefault(DefaultCategoryKey(entry_.type), entry_.source);
        platform::prompter().information(kDefaultSet);
    });
    connect(Btn_DefaultMember, &QPushButton::clicked, this, [this] {
        WriteDefault(QStringLiteral("DefaultMember"),
                     entry_.familyMember > 0 ? QString::number(entry_.familyMember) : QString());
        platform::prompter().information(kDefaultSet);
    });
    connect(clearMember, &QAction::triggered, this, [] {
        WriteDefault(QStringLiteral("DefaultMember"), QString());
        platform::prompter().information(kDefaultCleared);
    });
}

void TFm_QuorvexEdit::loadChoosers() {
    // Only the categories of the entry's direction are offered.
    CategoryTreeOptions options;
    if (entry_.type == kIncome || entry_.type == kPayout) options.roots = {entry_.type};
    std::vector<CategoryNode> topLevel;
    for (CategoryNode& root : LoadCategoryTree(userNum_, options))
        for (CategoryNode& node : root.children) topLevel.push_back(std::move(node));
    CB_HappenType->setNodes(topLevel);

    // Filling the lists chooses nothing for the entry.
    const QSignalBlocker quietAccounts(CB_Account), quietMembers(CB_Member);
    // Open accounts only: a closed account shows as no choice and is kept unless another is chosen.
    if (ui::LoadTable(accounts_, kAccountTable, QStringLiteral("(IsLogout is null) And UserNum=%1").arg(userNum_)) &&
        accounts_.active()) {
        accounts_.setIndexFieldNames("OrderNum");
        for (accounts_.first(); !accounts_.eof(); accounts_.next())
            CB_Account->addItem(accounts_.field("AccountAlias").asString(), accounts_.field("RecordID").asInteger());
    }
    ui::FitComboDropDown(CB_Account);
    if (ui::LoadTable(members_, "FamilyMember", QStringLiteral("UserNum=%1").arg(userNum_)) && members_.active()) {
        for (members_.first(); !members_.eof(); members_.next())
            CB_Member->addItem(members_.field("MemberName").asString(), members_.field("RecordID").asInteger());
    }
}

void TFm_QuorvexEdit::showEntry(const LedgerEntry& e) {
    entry_ = e;
    setType(e.type);
    DE_Date->setDate(e.date);
    Edt_Money->setValue(e.money);
    CB_HappenType->setChoice(e.happenTypeNum, e.source);
    setAccount(e.account);
    setMember(e.familyMember);
    Memo_Remark->setPlainText(e.remark);
    for (int i = 0; i < kCustomFieldCount; ++i) customEdits_[i]->setText(e.customFields[i]);
}

void TFm_QuorvexEdit::applyDefaults() {
    if (const int account = DefaultAccountId()) setAccount(account);
    if (const int member = DefaultMemberId()) setMember(member);
    // The default category comes with its id, so that the entry is found by category later.
    const CategoryRef category = DefaultCategory(userNum_, entry_.type == kIncome ? kIncome : kPayout);
    if (!category.name.trimmed().isEmpty()) setSource(category.id, category.name);
}

void TFm_QuorvexEdit::setAccount(int id) {
    entry_.account = id;
    selectId(CB_Account, id);
}

void TFm_QuorvexEdit::setMember(int id) {
    entry_.familyMember = id;
    selectId(CB_Member, id);
}

void TFm_QuorvexEdit::setSource(int id, const QString& name) {
    entry_.happenTypeNum = id;
    entry_.source = name;
    CB_HappenType->setChoice(id, name);
    // The entry takes the direction of the offered category of that name (the first in the tree).
    const QList<QTreeWidgetItem*> named =
        CB_HappenType->tree()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    if (!named.isEmpty()) setType(CategoryTypeOf(named.front()));
}

void TFm_QuorvexEdit::setType(const QString& type) {
    entry_.type = type;
    CB_Type->setCurrentIndex(type == kIncome ? 0 : type == kPayout ? 1 : -1);
}

void TFm_QuorvexEdit::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    shown_ = true;
}

bool TFm_QuorvexEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == CB_Account && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ShiftModifier)) {
            setAccount(0);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFm_QuorvexEdit::onCategoryPicked(int id, const QString& text, bool hasChildren) {
    setSource(id, text);
    if (shown_ && hasChildren) platform::prompter().information(kPreferLeafCategory);
}

void TFm_QuorvexEdit::onAccountChosen(int index) {
    if (index < 0) return;
    entry_.account = CB_Account->itemData(index).toInt();
    if (!current_) updateBalance();
}

void TFm_QuorvexEdit::updateBalance() {
    if (entry_.account <= 0 || !accounts_.active() || !accounts_.locate("RecordID", engine::Value(entry_.account)))
        return;
    const std::optional<double> balance =
        AccountBalanceForEntry(userNum_, entry_.account, accounts_.field("Money").asFloat());
    balanceText_ = balance ? BalanceText(*balance) : QString();
    Pnl_Balance->setText(balance ? kBalanceCaption + balanceText_ : QString());
}

void TFm_QuorvexEdit::setUpCustomPanel() {
    custom_ = LoadCustomFieldSettings(userNum_);
    int shownRows = 0;
    for (int i = 0; i < kCustomFieldCount; ++i) {
        const CustomFieldSetting& f = custom_.fields[size_t(i)];
        customLabels_[i]->setText(f.name);
        customRows_[i]->setVisible(custom_.exists && f.visible);
        shownRows += custom_.exists && f.visible ? 1 : 0;
    }
    customPanelHeight_ = kCustomRowHeight * shownRows + kCustomPanelBase;
    Pnl_Custom->setFixedHeight(customPanelHeight_);
    customButton_->setVisible(shownRows > 0);
    setCustomExpanded(shownRows > 0);
}

void TFm_QuorvexEdit::onCustomButtonClicked() { setCustomExpanded(!customExpanded_); }

void TFm_QuorvexEdit::setCustomExpanded(bool on) {
    const bool changed = on != customExpanded_;
    customExpanded_ = on;
    customButton_->setText(on ? kCustomUp : kCustomDown);
    for (QLineEdit* e : customEdits_) e->setEnabled(on);
    Pnl_Custom->setVisible(on);
    Memo_Remark->setVisible(!on);
    Lbl_Remark->setVisible(!on);
    if (!changed || !shown_) return;
    // The dialog grows and shrinks by what the panel adds beyond the memo it replaces.
    const bool fixed = minimumSize() == maximumSize();
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    layout()->activate();
    const QSize size(width(), sizeHint().height());
    if (fixed) setFixedSize(size);
    else resize(size);
}

QString TFm_QuorvexEdit::remarkText() const { return Memo_Remark->toPlainText(); }

LedgerEntry TFm_QuorvexEdit::readEntry() const {
    LedgerEntry e = entry_;
    e.date = DE_Date->date();
    e.money = Edt_Money->value();
    e.remark = remarkText();
    for (int i = 0; i < kCustomFieldCount; ++i) e.customFields[i] = customEdits_[i]->text();
    return e;
}

bool TFm_QuorvexEdit::validateAndSave() {
    LedgerEntry e = readEntry();
    EntryForm form;
    form.source = e.source;
    form.type = e.type;
    form.moneyText = Edt_Money->text();
    form.money = e.money;
    form.balanceShown = !current_;
    form.balanceText = balanceText_;
    if (!ValidateEntry(form)) return false;
    e.type = form.type;
    if (!e.date.isValid()) {
        platform::prompter().information(kBadEntryDate);
        return false;
    }
    const int id = SaveEditorEntry(userNum_, e, current_);
    if (id <= 0) return false;
    saved_.push_back(id);
    entries_.push_back(e);
    RefreshAccountList();
    return true;
}

void TFm_QuorvexEdit::onOkClicked() {
    if (validateAndSave()) accept();
}

void TFm_QuorvexEdit::onSaveAndAddClicked() {
    if (!validateAndSave()) return;
    const LedgerEntry& saved = entries_.back();
    // The next entry keeps the direction and category of the one just saved.
    LedgerEntry next;
    next.type = saved.type;
    next.happenTypeNum = saved.happenTypeNum;
    next.source = saved.source;
    next.date = platform::clock().today();
    next.account = DefaultAccountId();
    next.familyMember = DefaultMemberId();
    current_.reset();
    showEntry(next);
    balanceText_.clear();
    Pnl_Balance->clear();
    Pnl_Balance->setVisible(true);
    updateBalance();
    DE_Date->setFocus();
}

}  // namespace pelmora::ledger
