#pragma once
// The securities account editor TFM_StockAcountEdit ("帐户信息编辑"): data-aware controls on
// the account list's current row (a new row after 添加, the row in edit state after 修改). OK
// checks the name and saves through the list's StockAccountBook; cancel, or closing the editor
// any other way, drops the pending row.

#include <QDialog>

#include "engine/dataset.h"

namespace pelmora::ui {
class DBComboBox;
class DataSource;
}  // namespace pelmora::ui

namespace pelmora::securities {

class StockAccountBook;

class TFM_StockAcountEdit final : public QDialog {
    Q_OBJECT
public:
    TFM_StockAcountEdit(StockAccountBook& book, ui::DataSource* source, QWidget* owner = nullptr);

    void done(int result) override;

private:
    void onOkClicked();

    StockAccountBook& book_;
    engine::Dataset banks_;  // the user's bank accounts, closed ones included
    ui::DBComboBox* holderCombo_;
    ui::DBComboBox* brokerCombo_;
};

}  // namespace pelmora::securities
