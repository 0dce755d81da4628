/*
 * Two modal dialogs edit the current user's financial plans. TFm_AccountAlert lists AccountPlan
 * rows in a grid. To add or edit, it prepares a row in its own dataset (InitNewPlan or edit()) and
 * runs TFm_AlertEdit on that same dataset. TFm_AlertEdit opens the plan's template row from the
 * finance or transfer plan table by AlertID and fills its controls from both rows. On OK it
 * validates with CheckPlanInput, writes the controls back and saves through SavePlan. Whatever the
 * outcome, the editor cancels the list row's pending change on close, and the list reloads and
 * moves to the plan's id.
 */
#include "ledger/plan_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "ledger/account_balance.h"
#include "ledger/linked_entry_dialog.h"
#include "ledger/plan_schedule.h"
#include "ledger/transfer_dialog.h"
#include "ledger/widgets/category_drop_down.h"
#include "platform/seams.h"
#include "storage/app_state.h"
#include "storage/catalogue.h"
#include "storage/table_access.h"
#include "ui/combo_fill.h"
#include "ui/controls/date_edit.h"
#include "ui/controls/db_edit.h"
#include "ui/controls/number_edit.h"
#include "ui/data_source.h"
#include "ui/form_parts.h"
#include "ui/form_style.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"
#include "ui/named_widgets.h"
#include "ui/table_reports.h"

namespace pelmora::ledger {

using engine::Dataset;
using engine::Value;

namespace {

// Weekday captions, Monday first: index i is character i of a weekly Param1 and the checkbox named
// CB_Week(i+1).
const char16_t* const kWeekdays[7] = {u"星期一", u"星期二", u"星期三", u"星期四", u"星期五", u"星期六", u"星期日"};

// Yields no value for text that is not a whole number, instead of a fallback, leaving the default
// to the spin edit that receives it.
std::optional<int> numberOf(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// A null date field becomes an invalid QDate, which the date edits and setDate read as no date.
QDate dateOf(const engine::Field& f) { return f.isNull() ? QDate() : f.asDate(); }

// The reverse of dateOf: an invalid date clears the field, so it is stored as null.
void setDate(engine::Field f, const QDate& d) {
    if (d.isValid()) f.setAsDate(d);
    else f.clear();
}

}  // namespace

// ---------------------------------------------------------------- the editor

TFm_AlertEdit::TFm_AlertEdit(Dataset& plans, bool adding, QWidget* owner)
    : QDialog(owner), plans_(plans), type_(PlanType(plans.field("PlanType").asInteger())) {
    setObjectName(QStringLiteral("Fm_AlertEdit"));
    setWindowTitle(QStringLiteral("帐务提醒"));
    setFont(ui::FormFont());
    // 0 when adding; for an existing plan the id links it to its template rows through AlertID.
    const int planId = adding ? 0 : plans.field("RecordID").asInteger();
    const char* table = type_ == PlanType::Transfer ? kTransferPlanTable : kFinancePlanTable;
    if (type_ == PlanType::Finance || type_ == PlanType::Transfer) {
        // When adding, the filter 1>2 matches no row, so the template opens empty and gets a
        // freshly appended row; reminder plans open no template table at all.
        ui::ShowTable(template_, table,
                           adding ? QStringLiteral(" 1>2 ") : QStringLiteral(" AlertID = %1").arg(planId));
        // A template table that failed to open leaves template_ inactive, and the plan is then
        // shown and saved without template fields.
        if (template_.active()) {
            // A plan whose template went missing gets a new one.
            if (template_.isEmpty()) template_.append();
            else template_.edit();
        }
    }
    // The controls must exist before showPlan fills them from the rows.
    buildControls();
    showPlan();
}

TFm_AlertEdit::~TFm_AlertEdit() {
    // Releases the ids FillComboWithIds attached to each of these combos.
    for (QComboBox* box : {memberCombo_, accountCombo_, sourceCombo_, destCombo_}) ui::FreeComboIds(box);
}

void TFm_AlertEdit::buildControls() {
    auto* caption = ui::Named(new ui::DBEdit(this), "DBEdit_Caption");
    // Caps the caption at the stored width of the AlertCaption column, so typed text fits it.
    caption->setMaxBytes(storage::textFieldSize(kAccountPlanTable, "AlertCaption"));
    captionEdit_ = caption;

    financeGroup_ = ui::Named(new QGroupBox(QStringLiteral("收支计划"), this), "GroupBox_Finance");
    categoryBox_ = ui::Named(new CategoryDropDown(financeGroup_), "DBTreeView_Source");
    memberCombo_ = ui::Named(new QComboBox(financeGroup_), "DBLkCmb_Member");
    moneyEdit_ = ui::Named(new ui::CalcEdit(financeGroup_), "DBEdit_Money");
    accountCombo_ = ui::Named(new QComboBox(financeGroup_), "DBLkCmb_Account");
    auto* remark = ui::Named(new ui::DBEdit(financeGroup_), "DBEdit_Remark");
    remark->setMaxBytes(storage::textFieldSize(kFinancePlanTable, "Remark"));
    remarkEdit_ = remark;
    incomeRadio_ = ui::Named(new QRadioButton(QStringLiteral("收入"), financeGroup_), "RB_Income");
    payoutRadio_ = ui::Named(new QRadioButton(QStringLiteral("支出"), financeGroup_), "RB_Payout");
    // The member and account lists keep their datasets as members; the two account combos below
    // use scratch datasets that end with this function.
    ui::FillComboWithIds(memberCombo_, "FamilyMember", "RecordID", "", members_, "MemberName");
    ui::FillComboWithIds(accountCombo_, kAccountTable, "RecordID", "OrderNum", accounts_, "AccountAlias");
    auto* radios = new QHBoxLayout;
    radios->addWidget(incomeRadio_);
    radios->addWidget(payoutRadio_);
    auto* finance = new QFormLayout(financeGroup_);
    finance->addRow(QString(), radios);
    finance->addRow(QStringLiteral("收支分类"), categoryBox_);
    finance->addRow(QStringLiteral("收支人员"), memberCombo_);
    finance->addRow(QStringLiteral("金额"), moneyEdit_);
    finance->addRow(QStringLiteral("所属帐户"), accountCombo_);
    finance->addRow(QStringLiteral("说明"), remarkEdit_);
    // Switching between income and payout reloads the category tree under the chosen root.
    connect(incomeRadio_, &QRadioButton::clicked, this, &TFm_AlertEdit::fillCategories);
    connect(payoutRadio_, &QRadioButton::clicked, this, &TFm_AlertEdit::fillCategories);
    // Only the hasChildren flag is used here; the chosen id and text are read from categoryBox_
    // when saving.
    connect(categoryBox_, &CategoryDropDown::chosen, this,
            [this](int, const QString&, bool hasChildren) { onCategoryChosen(hasChildren); });

    transferGroup_ = ui::Named(new QGroupBox(QStringLiteral("转帐计划"), this), "GroupBox_Transfer");
    sourceCombo_ = ui::Named(new QComboBox(transferGroup_), "DBLkCmb_Source");
    destCombo_ = ui::Named(new QComboBox(transferGroup_), "DBLkCmb_Dest");
    Dataset work1, work2;
    ui::FillComboWithIds(sourceCombo_, kAccountTable, "RecordID", "OrderNum", work1, "AccountAlias");
    ui::FillComboWithIds(destCombo_, kAccountTable, "RecordID", "OrderNum", work2, "AccountAlias");
    transferMoneyEdit_ = ui::Named(new ui::CalcEdit(transferGroup_), "DBCalc_Money");
    auto* transferRemark = ui::Named(new ui::DBEdit(transferGroup_), "DBEdit_TransferRemark");
    transferRemark->setMaxBytes(storage::textFieldSize(kTransferPlanTable, "Remark"));
    transferRemarkEdit_ = transferRemark;
    auto* transfer = new QFormLayout(transferGroup_);
    transfer->addRow(QStringLiteral("源帐户"), sourceCombo_);
    transfer->addRow(QStringLiteral("目标帐户"), destCombo_);
    transfer->addRow(QStringLiteral("转帐金额"), transferMoneyEdit_);
    transfer->addRow(QStringLiteral("摘要"), transferRemarkEdit_);

    reminderGroup_ = ui::Named(new QGroupBox(QStringLiteral("帐务提醒"), this), "GroupBox_Reminder");
    auto* reminderText = ui::Named(new ui::DBMemo(reminderGroup_), "DBMemo_Remark");
    reminderText->setMaxBytes(storage::textFieldSize(kAccountPlanTable, "Remark"));
    reminderEdit_ = reminderText;
    auto* reminder = new QFormLayout(reminderGroup_);
    reminder->addRow(QStringLiteral("提醒内容"), reminderEdit_);

    autoCheck_ = ui::Named(new QCheckBox(QStringLiteral("到时自动完成计划内容"), this), "DBCheckBox_Auto");

    auto* timeGroup = ui::Named(new QGroupBox(QStringLiteral("计划时间"), this), "GroupBox_Time");
    frequencyCombo_ = ui::Named(new QComboBox(timeGroup), "DBCmb_AlertType");
    // Item order must match the page order added below, because onFrequencyChanged uses the combo
    // index as the page index. The trailing empty item pairs with a blank page and stands for any
    // frequency not in the list.
    frequencyCombo_->addItems({kDaily, kWeekly, kMonthly, kYearly, kOnce, QString()});
    frequencyPages_ = ui::Named(new QStackedWidget(timeGroup), "PageControl1");
    // 每天
    auto* dayPage = new QWidget;
    dayIntervalEdit_ = ui::Named(new ui::SpinEdit(dayPage), "SE_Days");
    // Spin ranges: every 1 to 15 days here, and below every 1 to 12 months on day 1 to 31.
    dayIntervalEdit_->setRange(1, 15);
    auto* dayRow = new QHBoxLayout(dayPage);
    dayRow->addWidget(new QLabel(QStringLiteral("每"), dayPage));
    dayRow->addWidget(dayIntervalEdit_);
    dayRow->addWidget(new QLabel(QStringLiteral("天"), dayPage));
    // 每周
    auto* weekPage = new QWidget;
    auto* weekRow = new QHBoxLayout(weekPage);
    for (int i = 0; i < 7; ++i) {
        weekdayChecks_[i] = new QCheckBox(QString::fromUtf16(kWeekdays[i]), weekPage);
        weekdayChecks_[i]->setObjectName(QStringLiteral("CB_Week%1").arg(i + 1));
        weekRow->addWidget(weekdayChecks_[i]);
    }
    // 每月
    auto* monthPage = new QWidget;
    monthIntervalEdit_ = ui::Named(new ui::SpinEdit(monthPage), "SE_Months");
    monthIntervalEdit_->setRange(1, 12);
    monthDayEdit_ = ui::Named(new ui::SpinEdit(monthPage), "SE_MonthDay");
    monthDayEdit_->setRange(1, 31);
    auto* monthRow = new QHBoxLayout(monthPage);
    monthRow->addWidget(new QLabel(QStringLiteral("每"), monthPage));
    monthRow->addWidget(monthIntervalEdit_);
    monthRow->addWidget(new QLabel(QStringLiteral("个月的"), monthPage));
    monthRow->addWidget(monthDayEdit_);
    monthRow->addWidget(new QLabel(QStringLiteral("号"), monthPage));
    // 每年
    auto* yearPage = new QWidget;
    yearMonthCombo_ = ui::Named(new QComboBox(yearPage), "DBCmb_Month");
    yearDayCombo_ = ui::Named(new QComboBox(yearPage), "DBCmb_Day");
    // A blank first entry lets showPlan fall back to index 0 when a parameter holds no listed
    // number; entry k then reads k, for months and days alike.
    yearMonthCombo_->addItem(QString());
    yearDayCombo_->addItem(QString());
    for (int m = 1; m <= 12; ++m) yearMonthCombo_->addItem(QString::number(m));
    for (int d = 1; d <= 31; ++d) yearDayCombo_->addItem(QString::number(d));
    auto* yearRow = new QHBoxLayout(yearPage);
    yearRow->addWidget(yearMonthCombo_);
    yearRow->addWidget(new QLabel(QStringLiteral("月"), yearPage));
    yearRow->addWidget(yearDayCombo_);
    yearRow->addWidget(new QLabel(QStringLiteral("日"), yearPage));
    // 一次性
    auto* oncePage = new QWidget;
    alertDateEdit_ = ui::Named(new ui::DateEdit(oncePage), "DBDate_AlertDate");
    auto* onceRow = new QFormLayout(oncePage);
    onceRow->addRow(QStringLiteral("计划时间"), alertDateEdit_);
    // Pages are added in the same order as the frequency items, ending with the blank page.
    for (QWidget* page : {dayPage, weekPage, monthPage, yearPage, oncePage, new QWidget})
        frequencyPages_->addWidget(page);
    startDateEdit_ = ui::Named(new ui::DateEdit(timeGroup), "DBDate_StartDate");
    endDateEdit_ = ui::Named(new ui::DateEdit(timeGroup), "DBDate_EndDate");
    auto* time = new QFormLayout(timeGroup);
    time->addRow(QStringLiteral("计划频率"), frequencyCombo_);
    time->addRow(frequencyPages_);
    time->addRow(QStringLiteral("开始时间"), startDateEdit_);
    time->addRow(QStringLiteral("结束时间"), endDateEdit_);
    connect(frequencyCombo_, &QComboBox::currentIndexChanged, this, &TFm_AlertEdit::onFrequencyChanged);

    auto* okButton = ui::NamedButton(this, "BitBtn1", QStringLiteral("确定(&O)"));
    auto* cancelButton = ui::NamedButton(this, "BitBtn2", QStringLiteral("取消(&C)"));
    connect(okButton, &QPushButton::clicked, this, &TFm_AlertEdit::onOkClicked);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* captionRow = new QFormLayout;
    captionRow->addRow(QStringLiteral("计划名称"), captionEdit_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(captionRow);
    layout->addWidget(financeGroup_);
    layout->addWidget(transferGroup_);
    layout->addWidget(reminderGroup_);
    layout->addWidget(autoCheck_);
    layout->addWidget(timeGroup);
    layout->addLayout(ui::ButtonRow({okButton, cancelButton}));
    // All groups are built whatever the type, so input() can read every control. Only the group
    // for this plan type is shown, and reminders hide the auto-complete option.
    financeGroup_->setVisible(type_ == PlanType::Finance);
    transferGroup_->setVisible(type_ == PlanType::Transfer);
    reminderGroup_->setVisible(type_ == PlanType::Reminder);
    autoCheck_->setVisible(type_ != PlanType::Reminder);
    ui::EnterMovesFocus(this);
}

void TFm_AlertEdit::showPlan() {
    Dataset& p = plans_;
    captionEdit_->setText(p.field("AlertCaption").asString());
    reminderEdit_->setPlainText(p.field("Remark").asString());
    // Checked only for a stored 1; null or any other number leaves it unchecked.
    autoCheck_->setChecked(!p.field("IsAutoExec").isNull() && p.field("IsAutoExec").asInteger() == 1);
    const QString kind = p.field("AlertType").asString();
    const int index = frequencyCombo_->findText(kind);
    // An AlertType not in the list, blank included, selects the last, empty item.
    frequencyCombo_->setCurrentIndex(index >= 0 ? index : frequencyCombo_->count() - 1);
    // Called directly so the page follows the item even when setCurrentIndex left the index
    // unchanged and so emitted no signal.
    onFrequencyChanged();
    const QString p1 = p.field("Param1").asString(), p2 = p.field("Param2").asString();
    // Only the page of the stored frequency is loaded from Param1 and Param2; the other pages keep
    // their defaults.
    if (kind == kDaily) dayIntervalEdit_->setValue(numberOf(p1));
    if (kind == kWeekly)
        for (int i = 0; i < 7; ++i) weekdayChecks_[i]->setChecked(i < p1.size() && p1.at(i) == u'1');
    if (kind == kMonthly) {
        monthIntervalEdit_->setValue(numberOf(p1));
        monthDayEdit_->setValue(numberOf(p2));
    }
    // The yearly lists stand for Param1 and Param2 themselves, whatever the frequency shown: a
    // plan switched to "每年" starts from the month and day its parameters hold.
    yearMonthCombo_->setCurrentIndex(std::max(0, yearMonthCombo_->findText(p1.trimmed())));
    // The trimmed text is matched against the list, and no match gives index 0, the blank entry;
    // for example Param2 " 7 " selects index 7.
    yearDayCombo_->setCurrentIndex(std::max(0, yearDayCombo_->findText(p2.trimmed())));
    alertDateEdit_->setDate(dateOf(p.field("AlertDate")));
    startDateEdit_->setDate(dateOf(p.field("StartDate")));
    endDateEdit_->setDate(dateOf(p.field("EndDate")));
    // Reminder plans, and plans whose template could not be opened, have no template fields to
    // show.
    if (!template_.active()) return;
    if (type_ == PlanType::Finance) {
        // A new template starts as an income; a stored one shows "收入" as income, anything else
        // as payout.
        const bool fresh = template_.state() == Dataset::State::Insert && template_.field("Type").isNull();
        (fresh || template_.field("Type").asString() == kIncome ? incomeRadio_ : payoutRadio_)->setChecked(true);
        // Fills the tree for the root just ticked before setChoice selects the stored category in
        // it.
        fillCategories();
        // A null HappenTypeNum is passed as 0 together with the stored Source text.
        categoryBox_->setChoice(template_.field("HappenTypeNum").isNull() ? 0 : template_.field("HappenTypeNum").asInteger(),
                                template_.field("Source").asString());
        if (!template_.field("Money").isNull()) moneyEdit_->setValue(template_.field("Money").asCurrency());
        // Account holds the account id as text (writeTemplate stores it as digits), converted back
        // here to pick the combo entry.
        ui::ChooseComboId(accountCombo_, AccountIdOfText(template_.field("Account").asString()));
        // Null ids are passed as 0, here and for the transfer accounts below.
        ui::ChooseComboId(memberCombo_, template_.field("FamilyMemberNum").isNull() ? 0 : template_.field("FamilyMemberNum").asInteger());
        remarkEdit_->setText(template_.field("Remark").asString());
    } else {
        ui::ChooseComboId(sourceCombo_, template_.field("SourceAccount").isNull() ? 0 : template_.field("SourceAccount").asInteger());
        ui::ChooseComboId(destCombo_, template_.field("DestAccount").isNull() ? 0 : template_.field("DestAccount").asInteger());
        if (!template_.field("Money").isNull()) transferMoneyEdit_->setValue(template_.field("Money").asCurrency());
        transferRemarkEdit_->setText(template_.field("Remark").asString());
    }
}

void TFm_AlertEdit::fillCategories() {
    CategoryTreeOptions options;
    // Only the income or payout root is loaded, as the ticked radio says. Its children become the
    // tree's top level, and a missing root gives an empty tree.
    options.roots = {incomeRadio_->isChecked() ? kIncome : kPayout};
    const std::vector<CategoryNode> roots = LoadCategoryTree(appState().CurrentUserNum, options);
    categoryBox_->setNodes(roots.empty() ? std::vector<CategoryNode>{} : roots.front().children);
}

void TFm_AlertEdit::onCategoryChosen(bool hasChildren) {
    // The choice still stands; the message only advises picking a leaf category.
    if (hasChildren) platform::prompter().information(QStringLiteral("收支分类请尽量选择最末级分类!"));
}

void TFm_AlertEdit::onFrequencyChanged() { frequencyPages_->setCurrentIndex(frequencyCombo_->currentIndex()); }

// Reads every control whatever the plan type and frequency. The end date and reminder text are not
// part of it; writePlan reads them directly.
PlanInput TFm_AlertEdit::input() const {
    PlanInput in;
    in.type = type_;
    in.caption = captionEdit_->text();
    in.amountText = moneyEdit_->text();
    in.source = categoryBox_->categoryText();
    in.sourceAccount = ui::ChosenComboId(sourceCombo_);
    in.destAccount = ui::ChosenComboId(destCombo_);
    in.transferAmountText = transferMoneyEdit_->text();
    in.alertType = frequencyCombo_->currentText();
    in.dayInterval = dayIntervalEdit_->value();
    in.monthInterval = monthIntervalEdit_->value();
    in.monthDay = monthDayEdit_->value();
    in.yearMonth = yearMonthCombo_->currentText();
    in.yearDay = yearDayCombo_->currentText();
    in.alertDate = alertDateEdit_->date();
    in.startDate = startDateEdit_->date();
    return in;
}

// Moves focus to the control behind the field CheckPlanInput reported; None focuses nothing.
void TFm_AlertEdit::focusOn(PlanField field) {
    QWidget* w = nullptr;
    switch (field) {
        case PlanField::Caption: w = captionEdit_; break;
        case PlanField::Amount: w = moneyEdit_; break;
        case PlanField::Source: w = categoryBox_; break;
        case PlanField::SourceAccount: w = sourceCombo_; break;
        case PlanField::DestAccount: w = destCombo_; break;
        case PlanField::TransferAmount: w = transferMoneyEdit_; break;
        case PlanField::DayInterval: w = dayIntervalEdit_; break;
        case PlanField::MonthInterval: w = monthIntervalEdit_; break;
        case PlanField::MonthDay: w = monthDayEdit_; break;
        case PlanField::YearMonth: w = yearMonthCombo_; break;
        case PlanField::YearDay: w = yearDayCombo_; break;
        case PlanField::AlertDate: w = alertDateEdit_; break;
        case PlanField::StartDate: w = startDateEdit_; break;
        case PlanField::None: break;
    }
    if (w) w->setFocus();
}

// Writes only the parameters of the chosen frequency, so the others keep their stored values. For
// example, switching a monthly plan to daily rewrites Param1 and leaves the old day in Param2.
void TFm_AlertEdit::writePlan() {
    Dataset& p = plans_;
    const PlanInput in = input();
    p.field("AlertCaption").setAsString(in.caption);
    p.field("AlertType").setAsString(in.alertType);
    const QString kind = in.alertType.trimmed();
    if (kind == kDaily) p.field("Param1").setAsString(QString::number(*in.dayInterval));
    if (kind == kWeekly) {
        QString days;
        // Seven characters, Monday first; for example Monday and Friday ticked gives "1000100".
        for (QCheckBox* box : weekdayChecks_) days += box->isChecked() ? u'1' : u'0';
        p.field("Param1").setAsString(days);
    }
    if (kind == kMonthly) {
        p.field("Param1").setAsString(QString::number(*in.monthInterval));
        p.field("Param2").setAsString(QString::number(*in.monthDay));
    }
    if (kind == kYearly) {
        p.field("Param1").setAsString(in.yearMonth);
        p.field("Param2").setAsString(in.yearDay);
    }
    // Empty date edits store null through setDate.
    setDate(p.field("AlertDate"), in.alertDate);
    setDate(p.field("StartDate"), in.startDate);
    setDate(p.field("EndDate"), endDateEdit_->date());
    // Reminders keep their text in the plan's Remark and set no IsAutoExec; the other types keep
    // their remark in the template and set IsAutoExec.
    if (type_ == PlanType::Reminder) p.field("Remark").setAsString(reminderEdit_->toPlainText());
    else p.field("IsAutoExec").setAsInteger(autoCheck_->isChecked() ? 1 : 0);
}

void TFm_AlertEdit::writeTemplate() {
    Dataset& t = template_;
    if (type_ == PlanType::Finance) {
        t.field("Type").setAsString(incomeRadio_->isChecked() ? kIncome : kPayout);
        // An empty amount stores null rather than zero. A member id of 0 or less stores null, and
        // an account id of 0 or less stores empty text.
        const std::optional<double> money = moneyEdit_->value();
        if (money) t.field("Money").setAsCurrency(*money);
        else t.field("Money").clear();
        t.field("Source").setAsString(categoryBox_->categoryText());
        t.field("HappenTypeNum").setAsInteger(categoryBox_->categoryId());
        const int member = ui::ChosenComboId(memberCombo_);
        if (member > 0) t.field("FamilyMemberNum").setAsInteger(member);
        else t.field("FamilyMemberNum").clear();
        const int account = ui::ChosenComboId(accountCombo_);
        t.field("Account").setAsString(account > 0 ? QString::number(account) : QString());
        t.field("Remark").setAsString(remarkEdit_->text());
    } else {
        // The template names its user, so that what it posts belongs to him.
        t.field("UserNum").setAsInteger(appState().CurrentUserNum);
        // Transfer accounts are stored exactly as ChosenComboId returns them, with no null written
        // for a missing choice.
        t.field("SourceAccount").setAsInteger(ui::ChosenComboId(sourceCombo_));
        t.field("DestAccount").setAsInteger(ui::ChosenComboId(destCombo_));
        const std::optional<double> money = transferMoneyEdit_->value();
        if (money) t.field("Money").setAsCurrency(*money);
        else t.field("Money").clear();
        t.field("Remark").setAsString(transferRemarkEdit_->text());
    }
}

void TFm_AlertEdit::onOkClicked() {
    // A failed check shows its message as a warning or a plain notice, moves focus to the field
    // and keeps the dialog open without writing anything.
    const PlanProblem problem = CheckPlanInput(input());
    if (problem) {
        if (problem.warning) platform::prompter().warning(problem.message);
        else platform::prompter().information(problem.message);
        focusOn(problem.field);
        return;
    }
    // The plan row is written before the template so that SavePlan receives both filled in. The
    // template is passed only for finance or transfer plans whose table opened.
    writePlan();
    const bool hasTemplate = template_.active() && (type_ == PlanType::Finance || type_ == PlanType::Transfer);
    if (hasTemplate) writeTemplate();
    const char* table = type_ == PlanType::Transfer ? kTransferPlanTable : kFinancePlanTable;
    savedId_ = SavePlan(plans_, hasTemplate ? &template_ : nullptr, table);
    // A non-positive id leaves the dialog open, and savedId_ keeps that value for the list.
    if (savedId_ > 0) accept();
}

// Reached by accept, reject and closing the window alike, since QDialog routes each of them
// through done.
void TFm_AlertEdit::done(int result) {
    // The list's row only showed the plan: saved or not, its pending insert or edit is dropped
    // (the list reloads what was saved).
    if (plans_.state() == Dataset::State::Insert || plans_.state() == Dataset::State::Edit) plans_.cancel();
    QDialog::done(result);
}

// ---------------------------------------------------------------- the list

TFm_AccountAlert::TFm_AccountAlert(QWidget* owner) : QDialog(owner), planSource_(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_AccountAlert"));
    setWindowTitle(QStringLiteral("理财计划"));
    setFont(ui::FormFont());
    resize(640, 400);
    // Calculated fields: RecId is the row's position from recNo, and PlanTypeName is the name of
    // PlanType, with null read as 0.
    plans_.addCalculatedField("RecId", engine::FieldType::Integer);
    plans_.addCalculatedField("PlanTypeName", engine::FieldType::String, 20);
    plans_.setOnCalcFields([](Dataset& ds) {
        ds.field("RecId").setAsInteger(ds.recNo());
        ds.field("PlanTypeName").setAsString(
            PlanTypeName(ds.field("PlanType").isNull() ? 0 : ds.field("PlanType").asInteger()));
    });
    // Loads the rows before the data source is bound to them.
    reload();
    planSource_->setDataSet(&plans_);

    auto* toolBar = ui::Named(new QToolBar(this), "ToolBar1");
    auto* addButton = ui::AddNamedToolButton(toolBar, "TB_Add", QStringLiteral(" 添加(&A) "));
    addMenu_ = ui::Named(new QMenu(this), "PM_Add");
    // Each kind adds one action to the toolbar's add menu and one to the popup's add submenu, both
    // calling addPlan with that type. Popup action names get a P prefix, for example
    // PN_AddFinance.
    const struct {
        const char* name;
        const char16_t* caption;
        const char16_t* popupCaption;
        PlanType type;
    } kinds[] = {{"N_AddFinance", u"添加收支计划", u"收支计划", PlanType::Finance},
                 {"N_AddTransfer", u"添加转帐计划", u"转帐计划", PlanType::Transfer},
                 {"N_AddReminder", u"添加帐务提醒", u"帐务提醒", PlanType::Reminder}};
    popupMenu_ = ui::Named(new QMenu(this), "PopupMenu1");
    QMenu* popupAdd = popupMenu_->addMenu(QStringLiteral("添加(&A)"));
    popupAdd->setObjectName(QStringLiteral("N_PopupAdd"));
    for (const auto& k : kinds) {
        const PlanType type = k.type;
        QAction* a = ui::NamedAction(addMenu_, k.name, QString::fromUtf16(k.caption));
        addMenu_->addAction(a);
        connect(a, &QAction::triggered, this, [this, type] { addPlan(type); });
        QAction* p = ui::NamedAction(popupAdd, (std::string("P") + k.name).c_str(), QString::fromUtf16(k.popupCaption));
        popupAdd->addAction(p);
        connect(p, &QAction::triggered, this, [this, type] { addPlan(type); });
    }
    // The button only drops its menu down; a click on the button itself does nothing.
    addButton->setMenu(addMenu_);
    addButton->setPopupMode(QToolButton::MenuButtonPopup);
    // Adds a toolbar button and connects its click to the given slot of this dialog.
    auto tool = [this, toolBar](const char* name, const QString& text, auto slot) {
        connect(ui::AddNamedToolButton(toolBar, name, text), &QToolButton::clicked, this, slot);
    };
    tool("TB_Edit", QStringLiteral("修改(&E)"), &TFm_AccountAlert::editPlan);
    tool("TB_Delete", QStringLiteral("删除(&D)"), &TFm_AccountAlert::deletePlan);
    tool("TB_Exit", QStringLiteral("退出(&X)"), &QDialog::accept);
    auto item = [this](const char* name, const QString& text, auto slot) {
        QAction* a = ui::NamedAction(popupMenu_, name, text);
        popupMenu_->addAction(a);
        connect(a, &QAction::triggered, this, slot);
    };
    item("N_Edit", QStringLiteral("修改(&E)"), &TFm_AccountAlert::editPlan);
    item("N_Delete", QStringLiteral("删除(&D)"), &TFm_AccountAlert::deletePlan);

    grid_ = ui::Named(new ui::TdxDBGrid(this), "dxDBGrid1");
    grid_->setDataSource(planSource_);
    grid_->addColumn(QStringLiteral("RecId"), QStringLiteral("序号"), 40);
    grid_->addColumn(QStringLiteral("AlertCaption"), QStringLiteral("标题"), 200);
    grid_->addColumn(QStringLiteral("PlanTypeName"), QStringLiteral("计划类型"), 80);
    grid_->addColumn(QStringLiteral("AlertType"), QStringLiteral("计划频率"), 80);
    grid_->addColumn(QStringLiteral("StartDate"), QStringLiteral("计划开始日期"), 100);
    grid_->setDisCount(true);
    grid_->recalcFooter();
    grid_->setUserPopupMenu(popupMenu_);
    ui::ApplyGridColors(grid_);
    // Double-clicking a row edits it, like the Edit button.
    connect(grid_, &ui::TdxDBGrid::rowDoubleClicked, this, &TFm_AccountAlert::editPlan);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addWidget(grid_);
}

// Detaches the grid and source from plans_ first, because grid_ is a child widget deleted by the
// QDialog destructor after plans_ and the other members are already gone.
TFm_AccountAlert::~TFm_AccountAlert() {
    grid_->setDataSource(nullptr);
    planSource_->setDataSet(nullptr);
}

// Reopens plans_ on the current user's AccountPlan rows.
void TFm_AccountAlert::reload() {
    ui::ShowTable(plans_, kAccountPlanTable, storage::UserFilter(appState().CurrentUserNum));
}

// Nothing happens when the plan table is not open. Otherwise the editor works on the row
// InitNewPlan prepared in plans_, and the list moves to the saved plan only when savedId is
// positive.
void TFm_AccountAlert::addPlan(PlanType type) {
    if (!plans_.active()) return;
    InitNewPlan(plans_, appState().CurrentUserNum, type, platform::clock().today());
    TFm_AlertEdit editor(plans_, true, this);
    editor.exec();
    reloadAt(editor.savedId());
}

void TFm_AccountAlert::editPlan() {
    if (!plans_.active() || plans_.isEmpty()) return;
    // The id is taken before edit() and the dialog, so the list returns to this plan whether it
    // was saved or not.
    const int id = plans_.field("RecordID").asInteger();
    plans_.edit();
    TFm_AlertEdit editor(plans_, false, this);
    editor.exec();
    reloadAt(id);
}

void TFm_AccountAlert::reloadAt(int planId) {
    reload();
    // Only a positive id is looked up; otherwise the cursor stays where reload put it.
    if (planId > 0 && plans_.active()) plans_.locate("RecordID", Value(planId));
}

void TFm_AccountAlert::deletePlan() {
    if (!plans_.active() || plans_.isEmpty()) return;
    if (!platform::prompter().confirm(QStringLiteral("您确信要删除当前记录吗？"))) return;
    // The list reloads only when DeletePlan reports success.
    const int id = plans_.field("RecordID").asInteger();
    if (DeletePlan(id)) reload();
}

void ShowPlanList(QWidget* owner) {
    TFm_AccountAlert list(owner);
    list.exec();
}

// Callbacks for running plans interactively, each passing owner to its call. confirmEntry passes
// on ExecuteFinancePlan's result, and confirmTransfer returns nothing.
PlanDialogs ProgramPlanDialogs(QWidget* owner) {
    PlanDialogs dialogs;
    dialogs.confirmEntry = [owner](const TFinanceRecord& r) { return ExecuteFinancePlan(r, owner); };
    dialogs.confirmTransfer = [owner](const TTransferRecord& r) { RunTransferPlanInteractive(r, owner); };
    return dialogs;
}

}  // namespace pelmora::ledger
