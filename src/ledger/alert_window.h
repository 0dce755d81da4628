#pragma once
// The reminder viewer TFm_Alert ("帐务提醒"), which shows the reminders a run of the due plans
// collected, and the recent-alerts window TFm_CreditCardAlert ("近日提醒") behind the main
// window's label "近期提醒".

#include <QDialog>
#include <vector>

#include "engine/dataset.h"
#include "ledger/plans.h"
#include "ledger/recent_alerts.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace pelmora::ui {
class DataSource;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::ledger {

class TFm_Alert final : public QDialog {
    Q_OBJECT
public:
    // Shows the last reminder first; "上条" and "下条" step through the others.
    explicit TFm_Alert(std::vector<PlanReminder> reminders, QWidget* owner = nullptr);
    int current() const { return current_; }

private:
    void showReminder(int index);
    void step(int by);

    std::vector<PlanReminder> reminders_;
    int current_ = -1;
    QLineEdit* captionEdit_;
    QPlainTextEdit* remarkEdit_;
    QPushButton* previousButton_;
    QPushButton* nextButton_;
};

class TFm_CreditCardAlert final : public QDialog {
    Q_OBJECT
public:
    explicit TFm_CreditCardAlert(const std::vector<RecentAlert>& alerts, QWidget* owner = nullptr);
    ~TFm_CreditCardAlert() override;
    engine::Dataset& alerts() { return alerts_; }

private:
    engine::Dataset alerts_;
    ui::DataSource* alertSource_;
    ui::TdxDBGrid* grid_;
};

// TFm_Alert over the reminders, modal; nothing when there are none.
void ShowAlertWindow(const std::vector<PlanReminder>& reminders, QWidget* owner = nullptr);
// TFm_CreditCardAlert over the alerts, modal.
void ShowRecentAlertsWindow(const std::vector<RecentAlert>& alerts, QWidget* owner = nullptr);

}  // namespace pelmora::ledger
