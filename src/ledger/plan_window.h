#pragma once
// The plan list TFm_AccountAlert ("理财计划") and the plan editor TFm_AlertEdit ("帐务提醒"). The
// list shows the current user's plans; the editor edits the list's current plan row and the
// plan's template (FinancePlan or TransferPlan) and saves both together (plans.h).

#include <QDialog>

#include "engine/dataset.h"
#include "ledger/plans.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;

namespace pelmora::ui {
class CalcEdit;
class DataSource;
class DateEdit;
class SpinEdit;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::ledger {

class CategoryDropDown;

class TFm_AlertEdit final : public QDialog {
    Q_OBJECT
public:
    // Edits the current row of `plans`, which is being inserted (`adding`) or edited.
    TFm_AlertEdit(engine::Dataset& plans, bool adding, QWidget* owner = nullptr);
    ~TFm_AlertEdit() override;

    CategoryDropDown* categoryBox() const { return categoryBox_; }
    // The saved plan's RecordID; 0 until it was saved.
    int savedId() const { return savedId_; }

    void done(int result) override;

private:
    void buildControls();
    void showPlan();
    void fillCategories();
    void onCategoryChosen(bool hasChildren);
    void onFrequencyChanged();
    void onOkClicked();
    PlanInput input() const;
    void focusOn(PlanField field);
    void writePlan();
    void writeTemplate();

    engine::Dataset& plans_;
    engine::Dataset template_;
    engine::Dataset accounts_, members_;
    PlanType type_;
    int savedId_ = 0;
    QLineEdit* captionEdit_;
    QGroupBox* financeGroup_;
    CategoryDropDown* categoryBox_;
    QComboBox* memberCombo_;
    ui::CalcEdit* moneyEdit_;
    QComboBox* accountCombo_;
    QLineEdit* remarkEdit_;
    QRadioButton* incomeRadio_;
    QRadioButton* payoutRadio_;
    QGroupBox* transferGroup_;
    QComboBox* sourceCombo_;
    QComboBox* destCombo_;
    ui::CalcEdit* transferMoneyEdit_;
    QLineEdit* transferRemarkEdit_;
    QGroupBox* reminderGroup_;
    QPlainTextEdit* reminderEdit_;
    QCheckBox* autoCheck_;
    QComboBox* frequencyCombo_;
    QStackedWidget* frequencyPages_;
    ui::SpinEdit* dayIntervalEdit_;
    QCheckBox* weekdayChecks_[7];
    ui::SpinEdit* monthIntervalEdit_;
    ui::SpinEdit* monthDayEdit_;
    QComboBox* yearMonthCombo_;
    QComboBox* yearDayCombo_;
    ui::DateEdit* alertDateEdit_;
    ui::DateEdit* startDateEdit_;
    ui::DateEdit* endDateEdit_;
};

class TFm_AccountAlert final : public QDialog {
    Q_OBJECT
public:
    explicit TFm_AccountAlert(QWidget* owner = nullptr);
    ~TFm_AccountAlert() override;
    engine::Dataset& plans() { return plans_; }

    void addPlan(PlanType type);
    void editPlan();
    void deletePlan();

private:
    void reload();
    void reloadAt(int planId);

    engine::Dataset plans_;
    ui::DataSource* planSource_;
    ui::TdxDBGrid* grid_;
    QMenu* addMenu_;
    QMenu* popupMenu_;
};

// The main menu's "理财计划": TFm_AccountAlert, modal.
void ShowPlanList(QWidget* owner = nullptr);

// The program's dialogs for occurrences that ask first: the entry dialog (ExecuteFinancePlan)
// and the transfer dialog (RunTransferPlanInteractive), owned by `owner`.
PlanDialogs ProgramPlanDialogs(QWidget* owner);

}  // namespace pelmora::ledger
