#pragma once
// The insurance window TFM_Insurance "商业保险" (a module window, one at a time): the user's
// policies above and, on the tab "明细记录", the payments and refunds of the current policy, which
// follow the current policy. A new payment asks "是否要同时增加一条收支记录?" and on Yes proposes
// its ledger entry through the linked-entry dialog, which saves the payment with the entry.

#include <QWidget>

#include "liabilities/insurance_book.h"

class QMenu;
class QTabWidget;

namespace pelmora::ui {
class DataSource;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::liabilities {

class TFM_Insurance final : public QWidget {
    Q_OBJECT
public:
    // Loads the logged-in user's policies and accounts.
    explicit TFM_Insurance(QWidget* parent = nullptr);
    ~TFM_Insurance() override;

    InsuranceBook& book() { return book_; }
    ui::TdxDBGrid* policyGrid() const { return policyGrid_; }
    ui::TdxDBGrid* paymentGrid() const { return paymentGrid_; }

    void addPolicy();
    void editPolicy();
    void deletePolicy();
    void addPayment();
    void editPayment();
    void deletePayment();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool editUntilSaved(engine::Dataset& rows, bool policy, const std::function<bool()>& save);
    void closeWindow();

    InsuranceBook book_;
    ui::DataSource* policySource_;
    ui::DataSource* paymentSource_;
    ui::TdxDBGrid* policyGrid_;
    ui::TdxDBGrid* paymentGrid_;
    QTabWidget* detailTabs_;
    bool shown_ = false;
};

// The open window, or null.
TFM_Insurance* FM_Insurance();

}  // namespace pelmora::liabilities
