#pragma once
// The diary editor TFm_DiaryDetail "理财日记": edits the current entry of the calendar window's
// diary (being edited or added) through the window's data source, and saves, cancels or
// deletes it through the window's DiaryBook.

#include <QDialog>

class QLabel;
class QPushButton;

namespace pelmora::ui {
class DataSource;
class DateEdit;
class DBMemo;
}  // namespace pelmora::ui

namespace pelmora::tools {

class DiaryBook;

class TFm_DiaryDetail final : public QDialog {
    Q_OBJECT
public:
    // `book` and `source` (the data source of book.dataSet()) must outlive the dialog.
    TFm_DiaryDetail(DiaryBook& book, ui::DataSource* source, QWidget* parent = nullptr);
    ~TFm_DiaryDetail() override;

    // Closing with the window frame or Escape is "取消(&C)".
    void reject() override;

private:
    // "确定(&O)": saves the entry and closes; stays open when the date is missing or taken
    // (after "open the existing entry?" it shows that entry).
    void onOkClicked();
    // "删除(&D)": deletes the entry without a question (an entry being added is dropped).
    void onDeleteClicked();
    void showCounter();

    DiaryBook& book_;
    ui::DateEdit* dateEdit_;
    ui::DBMemo* contentMemo_;
    QLabel* counterLabel_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
    QPushButton* deleteButton_;
};

// Opens the editor modally over `parent` on the book's pending entry and frees it afterwards.
void ShowDiaryDetail(DiaryBook& book, ui::DataSource* source, QWidget* parent);

}  // namespace pelmora::tools
