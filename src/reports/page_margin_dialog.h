#pragma once
// The margin dialog TFM_PageMarginSet ("页边距设置") of the report preview: edits the four page
// margin settings (page_margins.h).

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace pelmora::reports {

// Fixed-size dialog, centred on the screen, font "宋体" 9 pt. Four right-aligned boxes that take
// only digits and one decimal point, labelled "上边距", "左边距", "右边距", "下边距" (Edit1 …
// Edit4, Label1 … Label4), and the buttons "确定(&O)" (BitBtn1, default) and "取消(&C)" (BitBtn2,
// also Escape). On showing, each box gets its setting, or "0.15" when the setting is empty.
// "确定(&O)" writes the four texts as they stand (an empty box stores an empty value) to
// PageMarginUp, PageMarginLeft, PageMarginRight and PageMarginDown and accepts; "取消(&C)"
// rejects without writing.
class TFM_PageMarginSet final : public QDialog {
    Q_OBJECT
public:
    explicit TFM_PageMarginSet(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onOkClicked();

    QLineEdit* topEdit_;
    QLineEdit* leftEdit_;
    QLineEdit* rightEdit_;
    QLineEdit* bottomEdit_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};

}  // namespace pelmora::reports
