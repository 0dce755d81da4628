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
    QTreeWidget* tree() const { return TV_HappenType; }
    // After OK: the ticked nodes' ids and texts in tree order, separated by ",".
    QString idList() const { return ids_; }
    QString nameList() const { return names_; }

private:
    void onOkClicked();
    QTreeWidget* TV_HappenType;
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
    ui::DateEdit* DE_Begin;
    ui::DateEdit* DE_End;
    QComboBox* CB_HappenType;
    QComboBox* CB_Member;
    QComboBox* CB_Account;
    QLineEdit* Edt_Remark;
    QLineEdit* Edt_MoreThan;
    QLineEdit* Edt_LessThan;
    QLineEdit* Edt_Custom;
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
    QComboBox* CB_StartYear;
    QComboBox* CB_StartMonth;
    QComboBox* CB_EndYear;
    QComboBox* CB_EndMonth;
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
    ui::DateEdit* DE_Date;
    ui::CalcEdit* Edt_Money;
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
    ui::DateEdit* DE_Date;
    QLineEdit* Edt_BookBalance;
    QLineEdit* Edt_Actual;
    QComboBox* CB_Account;
    engine::Dataset accounts_;
    int posted_ = 0;
};

}  // namespace pelmora::ledger
