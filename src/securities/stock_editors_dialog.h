#pragma once
// The three editors of the stock code window, each modal and working on the window's current
// row, which the window has put into insert or edit: TFM_StockCodeEdit "证券代码编辑" (the stock
// list), TFm_CustomStock "自选股维护" (the watch list) and TFM_StockPriceEdit "股票价格维护" (the
// manual prices). OK checks the row, posts and saves it; closing an editor otherwise cancels the
// row's insert or edit. The editors that fill a stock's name from its code read the stock list's
// names once, when they are made: typing or leaving the code reads no table and tells no failure.

#include <QDialog>
#include <QHash>
#include <QString>
#include <string>

class QComboBox;
class QFormLayout;
class QPushButton;

namespace pelmora::ui {
class DataSource;
class DBEdit;
class DBComboBox;
class DateEdit;
class CalcEdit;
}  // namespace pelmora::ui

namespace pelmora::securities {

// What the three editors share: the code and name edits on the window's data source, the
// buttons, and the cancel on close.
class StockRowEditor : public QDialog {
    Q_OBJECT
public:
    StockRowEditor(ui::DataSource* source, QWidget* owner);

protected:
    void done(int result) override;
    // Checks the row (duplicates looked up in `table` among the rows the filter selects when the
    // table is given), shows a refusal and returns false; otherwise sets StockPY from the name,
    // posts and saves `saveTable`, and returns true when it was saved. After a failed save the
    // editor stays open on the row; closing it without OK gives that row up
    // (storage::DiscardUnsaved).
    bool postChecked(const std::string& duplicatesIn, const QString& filter,
                     const std::string& saveTable);
    // Lays `form` out over the OK and cancel buttons; Enter moves to the next control.
    void layOutForm(QFormLayout* form);
    // The form of the code and name edits and `category`, laid out over the buttons.
    void layOutCodeNameCategory(QWidget* category);

    ui::DataSource* source_;
    ui::DBEdit* codeEdit_;
    ui::DBEdit* nameEdit_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;

private:
    // The table a save of the row failed in; empty while there was none.
    std::string unsavedIn_;
};

class TFM_StockCodeEdit final : public StockRowEditor {
    Q_OBJECT
public:
    TFM_StockCodeEdit(ui::DataSource* source, QWidget* owner);

private:
    void onOkClicked();
    ui::DBComboBox* categoryList_;
};

class TFm_CustomStock final : public StockRowEditor {
    Q_OBJECT
public:
    TFm_CustomStock(ui::DataSource* source, QWidget* owner);

private:
    // A code of more than 4 characters typed while the row is edited fills the name.
    void onCodeEdited(const QString& code);
    void onOkClicked();
    ui::DBComboBox* categoryList_;
    QHash<QString, QString> stockNames_;  // the stock list's names by code
};

class TFM_StockPriceEdit final : public StockRowEditor {
    Q_OBJECT
public:
    TFM_StockPriceEdit(ui::DataSource* source, QWidget* owner);

private:
    void fillWatchList();
    void onWatchListPicked(int index);
    // "…": the stock picker; a chosen code goes into the row with its name and onto the watch list.
    void onPickClicked();
    // Leaving the code edit fills an empty name with the code's name in the stock list.
    void onCodeLeft();
    void onOkClicked();

    QComboBox* watchList_;
    QPushButton* pickButton_;
    ui::DateEdit* dateEdit_;
    ui::CalcEdit* priceEdit_;
    QHash<QString, QString> stockNames_;  // the stock list's names by code
};

}  // namespace pelmora::securities
