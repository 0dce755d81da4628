/*
 * Two modal reminder viewers and the functions that open them. TFm_Alert keeps its own copy of the
 * PlanReminder list and shows one reminder at a time in two read-only edits. current_ holds the
 * shown index, and the 上条 and 下条 buttons move it through step(). TFm_CreditCardAlert copies the
 * RecentAlert list into its own dataset and shows it in a grid through a data source.
 * ShowAlertWindow opens nothing for an empty list, while ShowRecentAlertsWindow always opens.
 */
#include "ledger/alert_window.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/data_source.h"
#include "ui/form_parts.h"
#include "ui/form_style.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"
#include "ui/named_widgets.h"

namespace pelmora::ledger {

TFm_Alert::TFm_Alert(std::vector<PlanReminder> reminders, QWidget* owner)
    : QDialog(owner), reminders_(std::move(reminders)) {
    setObjectName(QStringLiteral("Fm_Alert"));
    setWindowTitle(QStringLiteral("帐务提醒"));
    setFont(ui::FormFont());
    resize(420, 280);
    captionEdit_ = ui::Named(new QLineEdit(this), "DBEdit1");
    captionEdit_->setReadOnly(true);
    remarkEdit_ = ui::Named(new QPlainTextEdit(this), "DBMemo1");
    remarkEdit_->setReadOnly(true);
    previousButton_ = ui::NamedButton(this, "BitBtn1", QStringLiteral("上条"));
    nextButton_ = ui::NamedButton(this, "BitBtn2", QStringLiteral("下条"));
    auto* closeButton = ui::NamedButton(this, "BitBtn3", QStringLiteral("关闭"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("标题"), captionEdit_);
    form->addRow(QStringLiteral("内容"), remarkEdit_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(ui::ButtonRow({previousButton_, nextButton_, closeButton}));
    connect(previousButton_, &QPushButton::clicked, this, [this] { step(-1); });
    connect(nextButton_, &QPushButton::clicked, this, [this] { step(1); });
    // 关闭 accepts, so exec() in ShowAlertWindow returns once it is clicked.
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    // Opens on the last reminder: with three reminders it shows index 2. With an empty list the
    // index is -1, showReminder ignores it, and the edits stay blank with current_ at -1.
    showReminder(int(reminders_.size()) - 1);
}

void TFm_Alert::showReminder(int index) {
    // An index outside the list leaves current_ and the shown text unchanged.
    if (index < 0 || index >= int(reminders_.size())) return;
    current_ = index;
    captionEdit_->setText(reminders_[index].caption);
    remarkEdit_->setPlainText(reminders_[index].remark);
}

void TFm_Alert::step(int by) {
    // With three reminders at index 2, 下条 gives target 3: nothing is found, so 下条 is disabled and
    // index 2 stays shown. 上条 then gives 1: the reminder is shown and 下条 is enabled again. Both
    // buttons start enabled, so a button is disabled only after a click that found nothing.
    const int target = current_ + by;
    const bool found = target >= 0 && target < int(reminders_.size());
    // A step that finds no row disables its own button; one that moves enables the other.
    QPushButton* own = by < 0 ? previousButton_ : nextButton_;
    QPushButton* other = by < 0 ? nextButton_ : previousButton_;
    own->setEnabled(found);
    if (!found) return;
    showReminder(target);
    other->setEnabled(true);
}

TFm_CreditCardAlert::TFm_CreditCardAlert(const std::vector<RecentAlert>& alerts, QWidget* owner)
    : QDialog(owner), alertSource_(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_CreditCardAlert"));
    setWindowTitle(QStringLiteral("近日提醒"));
    setFont(ui::FormFont());
    resize(560, 320);
    FillRecentAlertTable(alerts_, alerts);
    alertSource_->setDataSet(&alerts_);
    grid_ = ui::Named(new ui::TdxDBGrid(this), "dxDBGrid1");
    grid_->setDataSource(alertSource_);
    grid_->addColumn(QStringLiteral("RecId"), QStringLiteral("序号"), 40);
    grid_->addColumn(QStringLiteral("AlertType"), QStringLiteral("提醒类型"), 100);
    grid_->addColumn(QStringLiteral("AlertTitle"), QStringLiteral("提醒标题"), 360);
    grid_->setDisCount(true);
    grid_->recalcFooter();
    ui::ApplyGridColors(grid_);
    auto* closeButton = ui::NamedButton(this, "BitBtn1", QStringLiteral("关闭(&C)"));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addLayout(ui::ButtonRow({closeButton}));
}

// Members are destroyed before the QDialog base deletes its child widgets, so alerts_ would be
// gone while the grid and source still point at it. Both are detached first.
TFm_CreditCardAlert::~TFm_CreditCardAlert() {
    grid_->setDataSource(nullptr);
    alertSource_->setDataSet(nullptr);
}

void ShowAlertWindow(const std::vector<PlanReminder>& reminders, QWidget* owner) {
    if (reminders.empty()) return;
    // The dialog's constructor takes the list by value, so the viewer works on its own copy.
    TFm_Alert viewer(reminders, owner);
    viewer.exec();
}

void ShowRecentAlertsWindow(const std::vector<RecentAlert>& alerts, QWidget* owner) {
    TFm_CreditCardAlert window(alerts, owner);
    window.exec();
}

}  // namespace pelmora::ledger
