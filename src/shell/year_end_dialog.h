#pragma once
// The year-end carry-over dialog TFm_YearEndCarryOver; its work is YearEndCarryOver
// (year_end.h).

#include <QDialog>

class QLabel;
class QPushButton;

namespace pelmora::shell {

// "年终结转": the red bold warning "结转前请先备份数据", the blue three-line note, "确定(&O)" (runs
// the carry-over and closes, accepted when it was done) and "取消(&C)".
class TFm_YearEndCarryOver final : public QDialog {
    Q_OBJECT
public:
    explicit TFm_YearEndCarryOver(QWidget* owner = nullptr);

private:
    void onOkClicked();

    QLabel* warningLabel_;
    QLabel* noteLabel_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};

// Create the dialog, show it modally, free it. True when the carry-over was done.
bool ShowYearEndCarryOverDialog(QWidget* owner);

}  // namespace pelmora::shell
