/*
 * A dialog that edits one ledger entry of a user: a new one when no current id is given, otherwise
 * the entry with that id. It builds its controls, fills the category tree, the open accounts and
 * the family members, shows the start entry and, for a new entry, the saved defaults and that
 * account's balance. entry_ holds the choices made so far (direction, category, account, member)
 * and the choosers write into it through the setters and signals; readEntry adds the typed fields
 * when saving. validateAndSave checks, saves through SaveEditorEntry and keeps each saved id and
 * entry, and Save-and-add then starts a new entry in the same dialog. The custom panel shows the
 * user's visible custom fields with a second remark memo kept in step with the first, and takes
 * the first memo's place while expanded.
 */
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

// Tooltips of the three "…" buttons that store defaults.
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
// With three rows shown the panel is 25 × 3 + 65 = 140 pixels high; with none, 65.
constexpr int kCustomPanelBase = 65;

// Object names of the custom edits and labels, indexed by field number less one; buildControls
// reads them for every i below kCustomFieldCount, so that count cannot exceed five.
const char* const kCustomEditNames[] = {"Edt_Custom1", "Edt_Custom2", "Edt_Custom3", "Edt_Custom4", "Edt_Custom5"};
const char* const kCustomLabelNames[] = {"Lbl_Custom1", "Lbl_Custom2", "Lbl_Custom3", "Lbl_Custom4",
                                         "Lbl_Custom5"};

// No selection gives 0; otherwise the item's data, which the lists fill with RecordIDs.
int selectedId(const QComboBox* box) {
    return box->currentIndex() < 0 ? 0 : box->currentData().toInt();
}

// Signals are blocked so a selection made in code never reaches onAccountChosen or the member
// handler. An id of 0 or one not in the list gives index -1, so the box shows no choice while
// entry_ keeps whatever id the caller stored.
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

// The order matters: the controls must exist before the lists are filled, the start entry is shown
// before the defaults so that a new entry's defaults win, and the balance is computed after the
// default account is set. shown_ is still false throughout, so none of this prompts or resizes.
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
    balancePanel_->setVisible(!current_);
    if (!current_) updateBalance();
    setUpCustomPanel();
    ui::EnterMovesFocus(this);
    dateEdit_->setFocus();
}

TFm_QuorvexEdit::~TFm_QuorvexEdit() = default;

void TFm_QuorvexEdit::buildControls() {
    dateEdit_ = Named(new ui::DateEdit(this), "DE_Date");
    moneyEdit_ = Named(new ui::CalcEdit(this), "Edt_Money");
    categoryBox_ = Named(new CategoryDropDown(this), "CB_HappenType");
    accountCombo_ = Named(new QComboBox(this), "CB_Account");
    accountCombo_->setToolTip(QStringLiteral("按Shift+Del键清空选项"));
    // The filter turns Shift+Del in the account box into clearing the account (eventFilter).
    accountCombo_->installEventFilter(this);
    memberCombo_ = Named(new QComboBox(this), "CB_Member");
    typeCombo_ = Named(new QComboBox(this), "CB_Type");
    // Index 0 is income and 1 payout, as setType expects.
    typeCombo_->addItems({kIncome, kPayout});
    // The hidden type box only mirrors entry_.type.
    typeCombo_->setVisible(false);
    typeLabel_ = Named(new QLabel(QStringLiteral("类型"), this), "Lbl_Type");
    typeLabel_->setVisible(false);
    remarkMemo_ = Named(new ui::DBMemo(this), "Memo_Remark");
    // The memo is limited to the byte size of the table's Remark field.
    static_cast<ui::DBMemo*>(remarkMemo_)
        ->setMaxBytes(storage::textFieldSize(kQuorvexTable, "Remark"));
    remarkMemo_->setTabChangesFocus(true);
    remarkMemo_->setFixedHeight(60);
    remarkLabel_ = Named(new QLabel(QStringLiteral("说明"), this), "Lbl_Remark");
    defaultAccountButton_ = ellipsis(this, "Btn_DefaultAccount", kAccountHint);
    defaultCategoryButton_ = ellipsis(this, "Btn_DefaultCategory", kCategoryHint);
    defaultMemberButton_ = ellipsis(this, "Btn_DefaultMember", kMemberHint);
    defaultAccountMenu_ = Named(new QMenu(this), "PM_DefaultAccount");
    defaultMemberMenu_ = Named(new QMenu(this), "PM_DefaultMember");
    QAction* clearAccount = Named(defaultAccountMenu_->addAction(QStringLiteral("取消默认帐户")),
                                  "N_ClearDefaultAccount");
    QAction* clearMember = Named(defaultMemberMenu_->addAction(QStringLiteral("取消默认收支人员")),
                                 "N_ClearDefaultMember");
    // Right-clicking the account or member "…" button pops up its clear menu at the cursor; the
    // category button has no menu.
    for (auto [button, menu] : {std::pair{defaultAccountButton_, defaultAccountMenu_},
                                {defaultMemberButton_, defaultMemberMenu_}}) {
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(button, &QWidget::customContextMenuRequested, this,
                [button = button, menu = menu](const QPoint& at) { menu->popup(button->mapToGlobal(at)); });
    }
    // Its caption until a balance is computed.
    balancePanel_ = Named(new QLabel(QStringLiteral("本帐户余额"), this), "Pnl_Balance");

    // Each custom field gets a row widget of its own so setUpCustomPanel can hide rows one by one.
    customPanel_ = Named(new QWidget(this), "Pnl_Custom");
    auto* customGrid = new QGridLayout(customPanel_);
    customGrid->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < kCustomFieldCount; ++i) {
        customRows_[i] = new QWidget(customPanel_);
        auto* row = new QHBoxLayout(customRows_[i]);
        row->setContentsMargins(0, 0, 0, 0);
        customLabels_[i] = Named(new QLabel(customRows_[i]), kCustomLabelNames[i]);
        customLabels_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        customLabels_[i]->setMinimumWidth(80);
        auto* custom = Named(new ui::DBEdit(customRows_[i]), kCustomEditNames[i]);
        // Each edit is limited to the size of its CustomField1 … CustomField5 column.
        custom->setMaxBytes(
            storage::textFieldSize(kQuorvexTable, "CustomField" + std::to_string(i + 1)));
        customEdits_[i] = custom;
        row->addWidget(customLabels_[i]);
        row->addWidget(customEdits_[i], 1);
        customGrid->addWidget(customRows_[i], i, 0);
    }
    // The second memo sits in the custom panel and is seen only while the panel is expanded.
    customRemarkMemo_ = Named(new ui::DBMemo(customPanel_), "Memo_Remark2");
    static_cast<ui::DBMemo*>(customRemarkMemo_)
        ->setMaxBytes(storage::textFieldSize(kQuorvexTable, "Remark"));
    customRemarkMemo_->setTabChangesFocus(true);
    customRemarkMemo_->setFixedHeight(50);
    auto* remark2 = new QHBoxLayout;
    auto* remark2Label = new QLabel(QStringLiteral("说明"), customPanel_);
    remark2Label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    remark2Label->setMinimumWidth(80);
    remark2->addWidget(remark2Label);
    remark2->addWidget(customRemarkMemo_, 1);
    customGrid->addLayout(remark2, kCustomFieldCount, 0);
    // Both memos edit the one remark.
    connect(remarkMemo_, &QPlainTextEdit::textChanged, this, [this] {
        // The inequality test stops the two handlers from setting each other's text in turn: the
        // copy fires textChanged again, finds the texts equal and stops.
        if (customRemarkMemo_->toPlainText() != remarkMemo_->toPlainText())
            customRemarkMemo_->setPlainText(remarkMemo_->toPlainText());
    });
    connect(customRemarkMemo_, &QPlainTextEdit::textChanged, this, [this] {
        if (remarkMemo_->toPlainText() != customRemarkMemo_->toPlainText())
            remarkMemo_->setPlainText(customRemarkMemo_->toPlainText());
    });

    okButton_ = NamedButton(this, "BitBtn1", QStringLiteral("确定(&O)"));
    saveAndAddButton_ = NamedButton(this, "BitBtn3", QStringLiteral("保存并添加(&A)"));
    cancelButton_ = NamedButton(this, "BitBtn2", QStringLiteral("取消(&C)"));
    customButton_ = NamedButton(this, "Btn_Custom", kCustomDown);

    auto* form = new QGridLayout;
    auto label = [this](const QString& text) { return new QLabel(text, this); };
    form->addWidget(label(QStringLiteral("发生日期")), 0, 0);
    form->addWidget(dateEdit_, 0, 1);
    form->addWidget(label(QStringLiteral("金额")), 1, 0);
    form->addWidget(moneyEdit_, 1, 1);
    form->addWidget(label(QStringLiteral("收支分类")), 2, 0);
    form->addWidget(categoryBox_, 2, 1);
    form->addWidget(defaultCategoryButton_, 2, 2);
    form->addWidget(label(QStringLiteral("所属帐户")), 3, 0);
    form->addWidget(accountCombo_, 3, 1);
    form->addWidget(defaultAccountButton_, 3, 2);
    form->addWidget(label(QStringLiteral("收支人员")), 4, 0);
    form->addWidget(memberCombo_, 4, 1);
    form->addWidget(defaultMemberButton_, 4, 2);
    form->addWidget(typeLabel_, 5, 0);
    form->addWidget(typeCombo_, 5, 1);
    form->addWidget(remarkLabel_, 6, 0, Qt::AlignTop);
    form->addWidget(remarkMemo_, 6, 1, 1, 2);
    form->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(customButton_);
    buttons->addStretch();
    for (QPushButton* b : {okButton_, saveAndAddButton_, cancelButton_}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(balancePanel_);
    layout->addWidget(customPanel_);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    // Tab and Enter follow the fields in the order they are typed.
    setTabOrder(dateEdit_, moneyEdit_);
    setTabOrder(moneyEdit_, categoryBox_);
    setTabOrder(categoryBox_, accountCombo_);
    setTabOrder(accountCombo_, memberCombo_);
    setTabOrder(memberCombo_, remarkMemo_);
    QWidget* last = remarkMemo_;
    // The custom edits sit between the two memos in the tab order.
    for (QLineEdit* e : customEdits_) {
        setTabOrder(last, e);
        last = e;
    }
    setTabOrder(last, customRemarkMemo_);
    setTabOrder(customRemarkMemo_, okButton_);

    connect(categoryBox_, &CategoryDropDown::chosen, this, &TFm_QuorvexEdit::onCategoryPicked);
    // Choices the user makes update entry_.account and the balance; choices made in code are
    // silenced by selectId.
    connect(accountCombo_, &QComboBox::currentIndexChanged, this,
            &TFm_QuorvexEdit::onAccountChosen);
    connect(memberCombo_, &QComboBox::currentIndexChanged, this,
            [this] { entry_.familyMember = selectedId(memberCombo_); });
    connect(okButton_, &QPushButton::clicked, this, &TFm_QuorvexEdit::onOkClicked);
    connect(saveAndAddButton_, &QPushButton::clicked, this, &TFm_QuorvexEdit::onSaveAndAddClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(customButton_, &QPushButton::clicked, this, &TFm_QuorvexEdit::onCustomButtonClicked);
    connect(defaultAccountButton_, &QPushButton::clicked, this, [this] {
        // The default is taken from entry_, not from the box: with no account chosen an empty
        // string is written, which clears the default just as the menu does.
        WriteDefault(QStringLiteral("DefaultAccount"), entry_.account > 0 ? QString::number(entry_.account) : QString());
        platform::prompter().information(kDefaultSet);
    });
    connect(clearAccount, &QAction::triggered, this, [] {
        WriteDefault(QStringLiteral("DefaultAccount"), QString());
        platform::prompter().information(kDefaultCleared);
    });
    connect(defaultCategoryButton_, &QPushButton::clicked, this, [this] {
        // The category default is stored under the key of the entry's current direction.
        WriteDefault(DefaultCategoryKey(entry_.type), entry_.source);
        platform::prompter().information(kDefaultSet);
    });
    connect(defaultMemberButton_, &QPushButton::clicked, this, [this] {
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
    // Only income and payout narrow the tree to one root; any other type offers every root. The
    // roots themselves are dropped and their children become the top level.
    if (entry_.type == kIncome || entry_.type == kPayout) options.roots = {entry_.type};
    std::vector<CategoryNode> topLevel;
    for (CategoryNode& root : LoadCategoryTree(userNum_, options))
        for (CategoryNode& node : root.children) topLevel.push_back(std::move(node));
    categoryBox_->setNodes(topLevel);

    // Filling the lists chooses nothing for the entry.
    const QSignalBlocker quietAccounts(accountCombo_), quietMembers(memberCombo_);
    // Open accounts only: a closed account shows as no choice and is kept unless another is chosen.
    if (ui::LoadTable(accounts_, kAccountTable,
                      QStringLiteral("(IsLogout is null) And ") + storage::UserFilter(userNum_)) &&
        accounts_.active()) {
        // Accounts are listed in OrderNum order; accounts_ stays loaded because updateBalance
        // locates the account in it and reads its Money.
        accounts_.setIndexFieldNames("OrderNum");
        for (accounts_.first(); !accounts_.eof(); accounts_.next())
            accountCombo_->addItem(accounts_.field("AccountAlias").asString(),
                                   accounts_.field("RecordID").asInteger());
    }
    ui::FitComboDropDown(accountCombo_);
    // Every family member of the user is offered.
    if (ui::LoadTable(members_, "FamilyMember", storage::UserFilter(userNum_)) &&
        members_.active()) {
        for (members_.first(); !members_.eof(); members_.next())
            memberCombo_->addItem(members_.field("MemberName").asString(),
                                  members_.field("RecordID").asInteger());
    }
}

void TFm_QuorvexEdit::showEntry(const LedgerEntry& e) {
    // entry_ is replaced first, so the setters below write into the new entry. The category goes
    // to the box directly, not through setSource, so the entry keeps the direction it came with.
    entry_ = e;
    setType(e.type);
    dateEdit_->setDate(e.date);
    moneyEdit_->setValue(e.money);
    categoryBox_->setChoice(e.happenTypeNum, e.source);
    setAccount(e.account);
    setMember(e.familyMember);
    remarkMemo_->setPlainText(e.remark);
    for (int i = 0; i < kCustomFieldCount; ++i) customEdits_[i]->setText(e.customFields[i]);
}

void TFm_QuorvexEdit::applyDefaults() {
    // A default of 0 means none, and the start entry's account or member stays.
    if (const int account = DefaultAccountId()) setAccount(account);
    if (const int member = DefaultMemberId()) setMember(member);
    // The default category comes with its id, so that the entry is found by category later.
    const CategoryRef category = DefaultCategory(userNum_, entry_.type == kIncome ? kIncome : kPayout);
    if (!category.name.trimmed().isEmpty()) setSource(category.id, category.name);
}

void TFm_QuorvexEdit::setAccount(int id) {
    entry_.account = id;
    selectId(accountCombo_, id);
}

void TFm_QuorvexEdit::setMember(int id) {
    entry_.familyMember = id;
    selectId(memberCombo_, id);
}

void TFm_QuorvexEdit::setSource(int id, const QString& name) {
    entry_.happenTypeNum = id;
    entry_.source = name;
    categoryBox_->setChoice(id, name);
    // The entry takes the direction of the offered category of that name (the first in the tree).
    const QList<QTreeWidgetItem*> named =
        categoryBox_->tree()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    if (!named.isEmpty()) setType(CategoryTypeOf(named.front()));
}

void TFm_QuorvexEdit::setType(const QString& type) {
    entry_.type = type;
    // Any other type leaves the box without a selection.
    typeCombo_->setCurrentIndex(type == kIncome ? 0 : type == kPayout ? 1 : -1);
}

void TFm_QuorvexEdit::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Set after the first show; it keeps the leaf-category prompt and the resizing from running
    // while the dialog is being set up.
    shown_ = true;
}

bool TFm_QuorvexEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == accountCombo_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ShiftModifier)) {
            // The key is consumed so the box does not act on it; entry_.account becomes 0 and the
            // box shows no choice.
            setAccount(0);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFm_QuorvexEdit::onCategoryPicked(int id, const QString& text, bool hasChildren) {
    setSource(id, text);
    // A category with children is still taken; the prompt only appears once the dialog is visible.
    if (shown_ && hasChildren) platform::prompter().information(kPreferLeafCategory);
}

void TFm_QuorvexEdit::onAccountChosen(int index) {
    // A cleared selection (-1) leaves entry_.account as it was.
    if (index < 0) return;
    entry_.account = accountCombo_->itemData(index).toInt();
    if (!current_) updateBalance();
}

void TFm_QuorvexEdit::updateBalance() {
    // No account, or one not among the open accounts, returns early and leaves the panel's text as
    // it was.
    if (entry_.account <= 0 || !accounts_.active() || !accounts_.locate("RecordID", engine::Value(entry_.account)))
        return;
    const std::optional<double> balance =
        AccountBalanceForEntry(userNum_, entry_.account, accounts_.field("Money").asFloat());
    balanceText_ = balance ? BalanceText(*balance) : QString();
    balancePanel_->setText(balance ? kBalanceCaption + balanceText_ : QString());
}

void TFm_QuorvexEdit::setUpCustomPanel() {
    custom_ = LoadCustomFieldSettings(userNum_);
    int shownRows = 0;
    for (int i = 0; i < kCustomFieldCount; ++i) {
        const CustomFieldSetting& f = custom_.fields[size_t(i)];
        customLabels_[i]->setText(f.name);
        // A row shows only when the user has custom settings and that field is visible; e.g. two
        // visible fields give a 115-pixel panel, a visible button and an expanded panel, and none
        // hides the button and keeps the main memo.
        customRows_[i]->setVisible(custom_.exists && f.visible);
        shownRows += custom_.exists && f.visible ? 1 : 0;
    }
    customPanelHeight_ = kCustomRowHeight * shownRows + kCustomPanelBase;
    customPanel_->setFixedHeight(customPanelHeight_);
    customButton_->setVisible(shownRows > 0);
    setCustomExpanded(shownRows > 0);
}

void TFm_QuorvexEdit::onCustomButtonClicked() { setCustomExpanded(!customExpanded_); }

void TFm_QuorvexEdit::setCustomExpanded(bool on) {
    // Compared before storing, so the resize below runs only on a real change.
    const bool changed = on != customExpanded_;
    customExpanded_ = on;
    customButton_->setText(on ? kCustomUp : kCustomDown);
    // Collapsed custom edits are disabled as well as hidden.
    for (QLineEdit* e : customEdits_) e->setEnabled(on);
    customPanel_->setVisible(on);
    remarkMemo_->setVisible(!on);
    remarkLabel_->setVisible(!on);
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

// The main memo always holds the same text as the second one, so either could be read.
QString TFm_QuorvexEdit::remarkText() const { return remarkMemo_->toPlainText(); }

LedgerEntry TFm_QuorvexEdit::readEntry() const {
    // Starts from entry_, which holds the choices, and adds what is typed into the edits.
    LedgerEntry e = entry_;
    e.date = dateEdit_->date();
    e.money = moneyEdit_->value();
    e.remark = remarkText();
    for (int i = 0; i < kCustomFieldCount; ++i) e.customFields[i] = customEdits_[i]->text();
    return e;
}

bool TFm_QuorvexEdit::validateAndSave() {
    LedgerEntry e = readEntry();
    EntryForm form;
    form.source = e.source;
    form.type = e.type;
    form.moneyText = moneyEdit_->text();
    form.money = e.money;
    form.balanceShown = !current_;
    form.balanceText = balanceText_;
    // ValidateEntry may change the direction, which is copied back before saving; the date is
    // checked only after it passes.
    if (!ValidateEntry(form)) return false;
    e.type = form.type;
    if (!e.date.isValid()) {
        platform::prompter().information(kBadEntryDate);
        return false;
    }
    // A result of 0 or less means nothing was saved and the dialog stays open as it is.
    const int id = SaveEditorEntry(userNum_, e, current_);
    if (id <= 0) return false;
    // One id and one entry are recorded for each successful save, in save order.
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
    // Valid because validateAndSave has just appended the saved entry.
    const LedgerEntry& saved = entries_.back();
    // The next entry keeps the direction and category of the one just saved.
    LedgerEntry next;
    next.type = saved.type;
    next.happenTypeNum = saved.happenTypeNum;
    next.source = saved.source;
    next.date = platform::clock().today();
    next.account = DefaultAccountId();
    next.familyMember = DefaultMemberId();
    // With no current id the next save inserts a new entry.
    current_.reset();
    showEntry(next);
    balanceText_.clear();
    balancePanel_->clear();
    balancePanel_->setVisible(true);
    // Needed because showEntry selects the account in code with signals blocked, so
    // onAccountChosen never updates the balance.
    updateBalance();
    dateEdit_->setFocus();
}

}  // namespace pelmora::ledger
