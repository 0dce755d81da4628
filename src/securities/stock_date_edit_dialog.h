#pragma once
// The journal's date dialog TFm_StockDateEdit ("调整交易日期"): one date edit, 交易日期, on the
// journal window's current row, which StockJournal::beginDateEdit put in edit state. OK saves
// through the journal (StockJournal::acceptDateEdit: a transfer's row takes the transfer and
// its bank side along; a holding movement keeps its date); cancel, or closing the dialog any
// other way, drops the edit.

#include <QDialog>

namespace pelmora::ui {
class DataSource;
}

namespace pelmora::securities {

class StockJournal;

class TFm_StockDateEdit final : public QDialog {
    Q_OBJECT
public:
    TFm_StockDateEdit(StockJournal& journal, ui::DataSource* source, QWidget* owner = nullptr);
    void done(int result) override;

private:
    void onOkClicked();

    StockJournal& journal_;
};

}  // namespace pelmora::securities
