/*
 * Builds the ledger window's dialogs and turns what they collect into calls on the ledger's plain
 * functions. Each constructor creates its controls with object names, lays them out and wires OK
 * and Cancel. Each OK handler reads the controls, calls BuildSearchFilter, ChangeOpeningRow,
 * AdjustBalance or the statistics hook, and keeps the result in a member that the caller reads
 * after exec. A dialog is accepted only when that call succeeds; otherwise it stays open so the
 * user can correct the input. The dialogs that fill combos with ids release those ids in their
 * destructors.
 */
#include "ledger/ledger_dialogs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ledger/account_balance.h"
#include "ledger/category_tree.h"
#include "ledger/widgets/category_tree_items.h"
#include "platform/format.h"
#include "platform/seams.h"
#include "storage/app_state.h"
#include "ui/combo_fill.h"
#include "ui/controls/date_edit.h"
#include "ui/controls/number_edit.h"
#include "ui/controls/number_input.h"
#include "ui/form_style.h"

namespace pelmora::ledger {
namespace {

// The parent owns the new button; the Latin-1 object name lets widgets be found by name.
QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Returns the same pointer it was given, so a widget can be created and named in one expression.
template <class W>
W* named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The leading stretch pushes OK and Cancel to the right edge; the layout is owned by whatever
// layout it is added to.
QHBoxLayout* buttonRow(QPushButton* ok, QPushButton* cancel) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

// Gives every dialog the same treatment: an object name, a caption and the shared form font.
void setUp(QDialog* d, const char* name, const QString& caption) {
    d->setObjectName(QString::fromLatin1(name));
    d->setWindowTitle(caption);
    d->setFont(ui::FormFont());
}

// Money boxes take numbers only, of at most `maxLength` characters (0: any length).
void moneyBox(QLineEdit* e, int maxLength = 9) {
    ui::SetNumberInput(e, ui::NumberForm{true, -1, maxLength});
}

// A missing, non-numeric or non-positive id yields 0, which the ledger functions take as "none".
int comboIdNumber(const QComboBox* box) {
    bool ok = false;
    const int id = ui::comboId(box, box->currentIndex()).toInt(&ok);
    return ok && id > 0 ? id : 0;
}

// Every category of the tree with its indentation, for a drop-down.
void addCategories(QComboBox* box, const std::vector<CategoryNode>& nodes, int depth) {
    // Walks the tree depth first, so each child follows its parent; a grandchild at depth 2 is
    // indented by four spaces.
    for (const CategoryNode& n : nodes) {
        box->addItem(QString(depth * 2, u' ') + n.text, n.id);
        // Role UserRole + 1 keeps the bare name without its indentation, and the search reads that
        // value as its category.
        box->setItemData(box->count() - 1, n.text, Qt::UserRole + 1);
        addCategories(box, n.children, depth + 1);
    }
}

}  // namespace

// ---- TFm_SelectHappenType

TFm_SelectHappenType::TFm_SelectHappenType(int userNum, QWidget* parent) : QDialog(parent) {
    setUp(this, "Fm_SelectHappenType", QStringLiteral("选择收支分类"));
    categoryTree_ = named(new QTreeWidget(this), "TV_HappenType");
    categoryTree_->setHeaderHidden(true);
    FillCategoryTree(categoryTree_, LoadCategoryTree(userNum));
    // Giving every node an explicit Unchecked state is what makes Qt show a check box on it.
    for (QTreeWidgetItemIterator it(categoryTree_); *it; ++it)
        (*it)->setCheckState(0, Qt::Unchecked);
    // The first top-level node becomes current only when the tree is not empty.
    if (categoryTree_->topLevelItemCount() > 0)
        categoryTree_->setCurrentItem(categoryTree_->topLevelItem(0));
    QPushButton* ok = button(this, "BitBtn1", QStringLiteral("确定(&O)"));
    QPushButton* cancel = button(this, "BitBtn2", QStringLiteral("取消(&C)"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(categoryTree_, 1);
    layout->addLayout(buttonRow(ok, cancel));
    connect(ok, &QPushButton::clicked, this, &TFm_SelectHappenType::onOkClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(300, 400);
}

void TFm_SelectHappenType::onOkClicked() {
    QString ids, names;
    // The iterator visits nodes in tree order, so the ids and names come out in the same order and
    // match position by position.
    for (QTreeWidgetItemIterator it(categoryTree_); *it; ++it) {
        if ((*it)->checkState(0) != Qt::Checked) continue;
        ids += u',' + QString::number(CategoryIdOf(*it));
        names += u',' + (*it)->text(0);
    }
    // Every item was prefixed with a comma, so one leading comma is dropped: ticked ids 4 and 9
    // give ",4,9", which becomes "4,9". With nothing ticked both lists stay empty and the dialog
    // is still accepted.
    if (!ids.isEmpty()) {
        ids.remove(0, 1);
        names.remove(0, 1);
    }
    ids_ = ids;
    names_ = names;
    accept();
}

// ---- TFm_FinanceSearch

TFm_FinanceSearch::TFm_FinanceSearch(int userNum, QWidget* parent)
    : QDialog(parent, ui::kDialogFlags), userNum_(userNum) {
    setUp(this, "Fm_FinanceSearch", QStringLiteral("收支查询"));
    beginDateEdit_ = named(new ui::DateEdit(this), "DE_Begin");
    endDateEdit_ = named(new ui::DateEdit(this), "DE_End");
    categoryCombo_ = named(new QComboBox(this), "CB_HappenType");
    // The blank first entry has id 0 and four spaces as its stored name, so "no category" reaches
    // the search as that text.
    categoryCombo_->addItem(QStringLiteral("    "), 0);
    categoryCombo_->setItemData(0, QStringLiteral("    "), Qt::UserRole + 1);
    addCategories(categoryCombo_, LoadCategoryTree(userNum), 0);
    memberCombo_ = named(new QComboBox(this), "CB_Member");
    // The members_ and accounts_ datasets back the ids stored in these combos; the destructor
    // releases those ids.
    ui::FillComboWithIds(memberCombo_, "FamilyMember", "RecordID", {}, members_, "MemberName");
    accountCombo_ = named(new QComboBox(this), "CB_Account");
    ui::FillComboWithIds(accountCombo_, "AccountManage", "RecordID", "OrderNum", accounts_,
                         "AccountAlias");
    remarkEdit_ = named(new QLineEdit(this), "Edt_Remark");
    // Both amount bounds start at "0" and accept only numbers of at most nine characters.
    moreThanEdit_ = named(new QLineEdit(QStringLiteral("0"), this), "Edt_MoreThan");
    lessThanEdit_ = named(new QLineEdit(QStringLiteral("0"), this), "Edt_LessThan");
    moneyBox(moreThanEdit_);
    moneyBox(lessThanEdit_);
    customEdit_ = named(new QLineEdit(this), "Edt_Custom");

    auto* form = new QFormLayout;
    auto* dates = new QHBoxLayout;
    dates->addWidget(beginDateEdit_);
    dates->addWidget(new QLabel(QStringLiteral("到"), this));
    dates->addWidget(endDateEdit_);
    form->addRow(QStringLiteral("入帐时间从"), dates);
    form->addRow(QStringLiteral("收支分类"), categoryCombo_);
    form->addRow(QStringLiteral("收支人员"), memberCombo_);
    form->addRow(QStringLiteral("帐户"), accountCombo_);
    form->addRow(QStringLiteral("说明"), remarkEdit_);
    auto* money = new QHBoxLayout;
    money->addWidget(moreThanEdit_);
    money->addWidget(new QLabel(QStringLiteral("小于"), this));
    money->addWidget(lessThanEdit_);
    form->addRow(QStringLiteral("金额大于"), money);
    form->addRow(QStringLiteral("自定义字段"), customEdit_);
    QPushButton* ok = button(this, "BitBtn1", QStringLiteral("确定(&O)"));
    QPushButton* cancel = button(this, "BitBtn2", QStringLiteral("取消(&C)"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttonRow(ok, cancel));
    connect(ok, &QPushButton::clicked, this, &TFm_FinanceSearch::onOkClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFm_FinanceSearch::~TFm_FinanceSearch() {
    ui::FreeComboIds(memberCombo_);
    ui::FreeComboIds(accountCombo_);
}

void TFm_FinanceSearch::onOkClicked() {
    FinanceSearch s;
    // A blank date edit leaves its bound unset rather than passing its text.
    if (!beginDateEdit_->isBlank()) s.beginText = beginDateEdit_->text().trimmed();
    if (!endDateEdit_->isBlank()) s.endText = endDateEdit_->text().trimmed();
    s.category = categoryCombo_->currentData(Qt::UserRole + 1).toString();
    s.accountId = comboIdNumber(accountCombo_);
    s.memberId = comboIdNumber(memberCombo_);
    s.remark = remarkEdit_->text();
    s.moreThan = moreThanEdit_->text();
    s.lessThan = lessThanEdit_->text();
    s.customText = customEdit_->text();
    // When no filter can be built, the user is told the amount input is wrong and the dialog stays
    // open, leaving filter_ unchanged.
    const std::optional<QString> filter = BuildSearchFilter(s, userNum_);
    if (!filter) {
        platform::prompter().information(QStringLiteral("金额输入有误！"));
        return;
    }
    // filter_ is set only here, so after a cancel filterText() stays empty.
    filter_ = *filter;
    accept();
}

// ---- TFm_StatCondition

TFm_StatCondition::TFm_StatCondition(const QDate& today, QWidget* parent)
    : QDialog(parent, ui::kDialogFlags) {
    setUp(this, "Fm_StatCondition", QStringLiteral("统计时间选择"));
    startYearCombo_ = named(new QComboBox(this), "CB_StartYear");
    startMonthCombo_ = named(new QComboBox(this), "CB_StartMonth");
    endYearCombo_ = named(new QComboBox(this), "CB_EndYear");
    endMonthCombo_ = named(new QComboBox(this), "CB_EndMonth");
    // The year lists run from 2003 through today's year; if today's year is before 2003 they stay
    // empty, which onOkClicked checks.
    for (int y = 2003; y <= today.year(); ++y)
        for (QComboBox* b : {startYearCombo_, endYearCombo_}) b->addItem(QString::number(y));
    for (int m = 1; m <= 12; ++m)
        for (QComboBox* b : {startMonthCombo_, endMonthCombo_})
            b->addItem(QStringLiteral("%1").arg(m, 2, 10, QChar(u'0')));
    // The default range runs from January of the latest year to today's month, e.g. 01 to 06 in
    // June.
    startYearCombo_->setCurrentIndex(startYearCombo_->count() - 1);
    endYearCombo_->setCurrentIndex(endYearCombo_->count() - 1);
    startMonthCombo_->setCurrentIndex(0);
    endMonthCombo_->setCurrentIndex(today.month() - 1);
    auto* grid = new QHBoxLayout;
    auto row = [this](const QString& caption, QComboBox* year, QComboBox* month) {
        auto* r = new QHBoxLayout;
        r->addWidget(new QLabel(caption, this));
        r->addWidget(year);
        r->addWidget(new QLabel(QStringLiteral("年"), this));
        r->addWidget(month);
        r->addWidget(new QLabel(QStringLiteral("月"), this));
        return r;
    };
    QPushButton* ok = button(this, "BitBtn1", QStringLiteral("确定(&O)"));
    QPushButton* cancel = button(this, "BitBtn2", QStringLiteral("取消(&C)"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row(QStringLiteral("统计开始时间："), startYearCombo_, startMonthCombo_));
    layout->addLayout(row(QStringLiteral("统计结束时间："), endYearCombo_, endMonthCombo_));
    layout->addLayout(grid);
    layout->addLayout(buttonRow(ok, cancel));
    connect(ok, &QPushButton::clicked, this, &TFm_StatCondition::onOkClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The combo texts are converted to numbers; an empty combo's text converts to 0.
StatisticsRange TFm_StatCondition::range() const {
    return StatisticsRangeOf(
        startYearCombo_->currentText().toInt(), startMonthCombo_->currentText().toInt(),
        endYearCombo_->currentText().toInt(), endMonthCombo_->currentText().toInt());
}

void TFm_StatCondition::onOkClicked() {
    // The dialog is hidden before the statistics are shown.
    hide();
    // Without years there is no range to report, so only the hook call is skipped; the dialog is
    // still accepted.
    if (startYearCombo_->count() > 0) {
        const StatisticsRange r = range();
        // When no statistics window has set the hook, nothing is shown.
        if (ledgerHooks().showMonthRangeStat) ledgerHooks().showMonthRangeStat(r.first, r.following, r.last);
    }
    accept();
}

void ShowStatisticsRange(QWidget* parent) {
    // Runs modally with today taken from the clock seam, so the year list ends at the current
    // year.
    TFm_StatCondition dialog(platform::clock().today(), parent);
    dialog.exec();
}

// ---- TFm_StartMoney

TFm_StartMoney::TFm_StartMoney(int userNum, const QDate& date, std::optional<double> money, QWidget* parent)
    : QDialog(parent, ui::kDialogFlags), userNum_(userNum) {
    setUp(this, "Fm_StartMoney", QStringLiteral("调整初始余额"));
    dateEdit_ = named(new ui::DateEdit(this), "DE_Date");
    // Starts from the opening row's date and amount as given by the caller; an empty amount shows
    // as empty.
    dateEdit_->setDate(date);
    moneyEdit_ = named(new ui::CalcEdit(this), "Edt_Money");
    moneyEdit_->setValue(money);
    QPushButton* autoSum = button(this, "BitBtn3", QStringLiteral("自动计算"));
    QPushButton* ok = button(this, "BitBtn1", QStringLiteral("确定(&O)"));
    QPushButton* cancel = button(this, "BitBtn2", QStringLiteral("取消(&C)"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("发生日期"), dateEdit_);
    auto* moneyRow = new QHBoxLayout;
    moneyRow->addWidget(moneyEdit_);
    moneyRow->addWidget(autoSum);
    form->addRow(QStringLiteral("金额"), moneyRow);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttonRow(ok, cancel));
    connect(autoSum, &QPushButton::clicked, this,
            [this] { moneyEdit_->setValue(SumAccountOpeningAmounts(userNum_)); });
    connect(ok, &QPushButton::clicked, this, &TFm_StartMoney::onOkClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFm_StartMoney::onOkClicked() {
    // ChangeOpeningRow refuses a blank date or a date later than the user's earliest other entry,
    // and tells the user why; the dialog then stays open.
    if (ChangeOpeningRow(userNum_, dateEdit_->date(), moneyEdit_->value(),
                         platform::clock().today()))
        accept();
}

// ---- TFm_RegulateBalance

TFm_RegulateBalance::TFm_RegulateBalance(int userNum, const QDate& today, QWidget* parent)
    : QDialog(parent, ui::kDialogFlags), userNum_(userNum), today_(today) {
    setUp(this, "Fm_RegulateBalance", QStringLiteral("调整余额"));
    auto* hint = named(new QLabel(QStringLiteral("调整余额前，请先检查以前的收支记录是否有误或遗漏，\n"
                                                 "确实无误后再输入对帐日期的实际余额；\n"
                                                 "系统将以二者的差额记一笔调整余额的收支记录。"),
                                  this),
                       "Label1");
    dateEdit_ = named(new ui::DateEdit(this), "DE_Date");
    bookBalanceEdit_ = named(new QLineEdit(this), "Edt_BookBalance");
    bookBalanceEdit_->setReadOnly(true);
    actualBalanceEdit_ = named(new QLineEdit(QStringLiteral("0"), this), "Edt_Actual");
    // Length 0 lets the actual balance be of any length.
    moneyBox(actualBalanceEdit_, 0);
    // The category and remark are only shown and cannot be edited; AdjustBalance writes the row's
    // own category and remark.
    auto* source = named(new QComboBox(this), "CB_Source");
    source->addItem(kAdjustSource);
    source->setEnabled(false);
    auto* remark = named(new QLineEdit(kAdjustSource, this), "Memo_Remark");
    remark->setReadOnly(true);
    accountCombo_ = named(new QComboBox(this), "CB_Account");
    ui::FillComboWithIds(accountCombo_, "AccountManage", "RecordID", "OrderNum", accounts_,
                         "AccountAlias");
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("对帐日期"), dateEdit_);
    form->addRow(QStringLiteral("帐面余额"), bookBalanceEdit_);
    form->addRow(QStringLiteral("实际余额"), actualBalanceEdit_);
    form->addRow(QStringLiteral("收支分类"), source);
    form->addRow(QStringLiteral("说明"), remark);
    form->addRow(QStringLiteral("所属帐户"), accountCombo_);
    QPushButton* ok = button(this, "BitBtn1", QStringLiteral("确定"));
    QPushButton* cancel = button(this, "BitBtn2", QStringLiteral("取消"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addLayout(form);
    layout->addLayout(buttonRow(ok, cancel));
    connect(dateEdit_, &ui::DateEdit::dateChanged, this, &TFm_RegulateBalance::onDateChanged);
    connect(ok, &QPushButton::clicked, this, &TFm_RegulateBalance::onOkClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The explicit call after setDate fills the book balance even when setting the date emits no
    // change signal.
    dateEdit_->setDate(today);
    onDateChanged();
}

TFm_RegulateBalance::~TFm_RegulateBalance() { ui::FreeComboIds(accountCombo_); }

void TFm_RegulateBalance::onDateChanged() {
    const QDate d = dateEdit_->date();
    // A valid date shows that day's book balance to two decimals; an invalid one shows "0".
    bookBalanceEdit_->setText(d.isValid()
                                  ? FormatFloat(QStringLiteral("0.00"), BookBalanceOn(userNum_, d))
                                  : QStringLiteral("0"));
    // Each date change resets the actual balance to "0", so a figure typed for one day is not
    // carried over to another.
    actualBalanceEdit_->setText(QStringLiteral("0"));
}

void TFm_RegulateBalance::onOkClicked() {
    bool okActual = false, okBook = false;
    // Both texts must parse as numbers and the date must be valid; otherwise the user is told and
    // nothing is posted.
    const double actual = actualBalanceEdit_->text().trimmed().toDouble(&okActual);
    bookBalanceEdit_->text().trimmed().toDouble(&okBook);
    if (!okActual || !okBook || !dateEdit_->date().isValid()) {
        platform::prompter().information(QStringLiteral("实际余额输入有误！"));
        return;
    }
    // The difference is posted as income when positive, otherwise as a payout. For example, book
    // 120.00 and actual 100 post a payout of 20. An equal actual balance still posts a payout of
    // 0. With no account chosen, 0 is passed.
    posted_ =
        AdjustBalance(userNum_, dateEdit_->date(), actual, comboIdNumber(accountCombo_), today_);
    // posted_ stays 0 after a failed post, which keeps the dialog open; the caller reads the row's
    // id through postedId().
    if (posted_ > 0) accept();
}

}  // namespace pelmora::ledger
