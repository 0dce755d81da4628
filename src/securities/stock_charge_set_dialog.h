#pragma once
// The trading-fee settings TFm_StockChargeSet "证券交易费用设置": one tab per market row of the
// current user's StockCharge rows, with edits bound to that row, and the stamp-tax switch.

#include <QDialog>

#include "engine/dataset.h"

class QCheckBox;
class QPushButton;
class QTabWidget;

namespace pelmora::ui {
class DataSource;
}

namespace pelmora::securities {

class TFm_StockChargeSet final : public QDialog {
    Q_OBJECT
public:
    // Loads the user's rows (a user without any gets the default rows), makes the first row
    // current, shows the first tab and ticks the box when TaxDanXiang is "1".
    explicit TFm_StockChargeSet(QWidget* parent = nullptr);
    ~TFm_StockChargeSet() override;

    engine::Dataset& charges() { return charges_; }

private:
    // Makes the tab's market row (position + 1) current, posting an edit of the previous row.
    void onTabChanged(int index);
    // "确定(&O)": posts, saves StockCharge, writes TaxDanXiang, closes.
    void onOkClicked();

    engine::Dataset charges_;
    ui::DataSource* chargesSource_;
    QTabWidget* marketTabs_;
    QCheckBox* salesOnlyBox_;
    QPushButton* okButton_;
    QPushButton* closeButton_;
};

// Creates the dialog, shows it modally over `parent` and frees it.
void ShowStockChargeSet(QWidget* parent = nullptr);

}  // namespace pelmora::securities
