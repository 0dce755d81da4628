#pragma once
// The ledger window's dialogs: the category picker TFm_SelectHappenType, the search
// TFm_FinanceSearch, the statistics range TFm_StatCondition, the opening-row dialog
// TFm_StartMoney and the balance adjustment TFm_RegulateBalance (the entry editor is
// quorvex_edit_dialog.h). Each reads its controls and hands them to the ledger's plain
// functions (ledger_book.h, ledger_filter.h); messages go through the prompter seam.

#include <QDate>
#include <QDialog>
#include <vector>

#include "engine/dataset.h"
#include "ledger/ledger_book.h"
#include "ledger/ledger_filter.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace pelmora::ui {
class CalcEdit;
class DateEdit;
}  // namespace pelmora::ui

namespace pelmora::ledger {

// "选择收支分类": the category tree with a check box at every node.
class TFm_SelectHappenType final : public QDialog {
    Q_OBJECT
public:
    explicit TFm_SelectHappenType(int userNum, QWidget* parent = nullptr);
    QTreeWidget* tree() const { return categoryTree_; }
    // After OK: the ticked nodes' ids and texts in tree order, separated by ",".
    QString idList() const { return ids_; }
    QString nameList() const { return names_; }

private:
    void onOkClicked();
    QTreeWidget* categoryTree_;
    QString ids_, names_;
};

// "收支查询": the search; its result is a filter text (empty when cancelled).
class TFm_FinanceSearch final : public QDialog {
    Q_OBJECT
public:
    explicit TFm_FinanceSearch(int userNum, QWidget* parent = nullptr);
    ~TFm_FinanceSearch() override;
    QString filterText() const { return filter_; }

private:
    void onOkClicked();
    int userNum_;
    ui::DateEdit* beginDateEdit_;
    ui::DateEdit* endDateEdit_;
    QComboBox* categoryCombo_;
    QComboBox* memberCombo_;
    QComboBox* accountCombo_;
    QLineEdit* remarkEdit_;
    QLineEdit* moreThanEdit_;
    QLineEdit* lessThanEdit_;
    QLineEdit* customEdit_;
    engine::Dataset accounts_, members_;
    QString filter_;
};

// "统计时间选择": the month range of the monthly statistics.
class TFm_StatCondition final : public QDialog {
    Q_OBJECT
public:
    explicit TFm_StatCondition(const QDate& today, QWidget* parent = nullptr);
    StatisticsRange range() const;

private:
    void onOkClicked();
    QComboBox* startYearCombo_;
    QComboBox* startMonthCombo_;
    QComboBox* endYearCombo_;
    QComboBox* endMonthCombo_;
};
// Opens TFm_StatCondition; on OK, the monthly statistics over the chosen range (through
// LedgerHooks::showMonthRangeStat; nothing while no statistics window is built).
void ShowStatisticsRange(QWidget* parent);

// "调整初始余额": the opening row's date and amount.
class TFm_StartMoney final : public QDialog {
    Q_OBJECT
public:
    TFm_StartMoney(int userNum, const QDate& date, std::optional<double> money, QWidget* parent = nullptr);

private:
    void onOkClicked();
    int userNum_;
    ui::DateEdit* dateEdit_;
    ui::CalcEdit* moneyEdit_;
};

// "调整余额": the balance adjustment.
class TFm_RegulateBalance final : public QDialog {
    Q_OBJECT
public:
    TFm_RegulateBalance(int userNum, const QDate& today, QWidget* parent = nullptr);
    ~TFm_RegulateBalance() override;
    int postedId() const { return posted_; }

private:
    void onDateChanged();
    void onOkClicked();
    int userNum_;
    QDate today_;
    ui::DateEdit* dateEdit_;
    QLineEdit* bookBalanceEdit_;
    QLineEdit* actualBalanceEdit_;
    QComboBox* accountCombo_;
    engine::Dataset accounts_;
    int posted_ = 0;
};

}  // namespace pelmora::ledger
