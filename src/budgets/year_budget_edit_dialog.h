#pragma once
// TFm_YearBudgetEdit "年度预算编辑": the header of a yearly budget (year, title, remark), edited in
// the list's current row, which the list has put into insert or edit state.

#include <QDialog>

class QComboBox;
class QPushButton;

namespace pelmora::ui {
class DataSource;
}

namespace pelmora::budgets {

class YearBudgetList;

class TFm_YearBudgetEdit final : public QDialog {
    Q_OBJECT
public:
    // The year list runs from 2000 to 2100 and opens on the row's year; a new row opens on the
    // current year with its title ("2024年年度预算").
    TFm_YearBudgetEdit(YearBudgetList& list, ui::DataSource* headers, QWidget* owner = nullptr);

    // Closing other than by "确定(&O)" cancels the pending row.
    void done(int result) override;

private:
    // Choosing a year writes it and the title year + "年年度预算".
    void onYearChosen(int index);
    // Stores the header (the year is required); stays open when it is refused or not saved.
    void onOkClicked();

    YearBudgetList& list_;
    QComboBox* yearBox_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};

}  // namespace pelmora::budgets
