#pragma once
// The account register TFm_AccountManage ("帐户管理"): a module window (at most one, reached
// through Fm_AccountManage()) listing the user's accounts with their cached balances, the
// commands of the tool bar and the grid menu editMenu_, and the analysis panel analysisPanel_ with the
// six amounts of the current account and the pie "收支比较图".

#include <QWidget>
#include <memory>

#include "ledger/account_register.h"
#include "ui/single_window.h"

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QToolBar;
class QToolButton;

namespace pelmora::chart {
class ChartWidget;
}
namespace pelmora::ui {
class DataSource;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::ledger {

class TFm_AccountManage final : public QWidget, public ui::SingleWindow<TFm_AccountManage> {
    Q_OBJECT
public:
    explicit TFm_AccountManage(QWidget* parent = nullptr);
    ~TFm_AccountManage() override;

    AccountRegister& accounts() { return *accounts_; }
    engine::Dataset& accountRows() { return accounts_->dataSet(); }
    // Reloads every account of the user, recomputes the stale ones and returns to the current one.
    void RefreshAccountList();
    int RecalcAccountBalances();

    // The analysis panel: 1 expanded, 2 collapsed.
    int analyseState() const { return analyseState_; }
    void setAnalyseState(int state);
    // The six amounts of the current account, as last computed.
    const AccountTotals& totals() const { return totals_; }
    chart::ChartWidget* chartWidget() const { return chart_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolBar(QToolBar* toolBar);
    void buildGrid();
    void buildMenu();
    QWidget* buildAnalysisPanel();

    void onAddClicked(const QString& kind);
    void onEditClicked();
    void onDeleteClicked();
    void onTransferClicked();
    void onTransferListClicked();
    void onStatementClicked();
    void onDetailStatisticsClicked();
    void onPrintClicked();
    void onShowAllClicked();
    void onCloseAccountClicked();
    void onReopenClicked();
    void onChangeKindClicked(const QString& kind);
    void onMoveClicked(int step);
    void onCurrentAccountChanged();
    void drawChart();
    QDate today() const;

    std::unique_ptr<AccountRegister> accounts_;
    ui::DataSource* accountSource_;
    ui::TdxDBGrid* grid_;
    QMenu* editMenu_;
    QMenu* addKindMenu_;
    QToolButton* addButton_;
    QWidget* analysisPanel_;
    QWidget* analysisDetails_;
    QWidget* smallTotals_;
    QLabel* analyseLabel_;
    QLabel* detailLabel_;
    QLabel* arrowImage_;
    QLineEdit* monthIncomeBox_;
    QLineEdit* monthPayoutBox_;
    QLineEdit* yearIncomeBox_;
    QLineEdit* yearPayoutBox_;
    QLineEdit* totalIncomeBox_;
    QLineEdit* totalPayoutBox_;
    QLabel* smallTotalLabel_;
    QGroupBox* chartGroup_;
    QRadioButton* monthRadio_;
    QRadioButton* yearRadio_;
    QRadioButton* allRadio_;
    chart::ChartWidget* chart_;
    AccountTotals totals_;
    int analyseState_ = 1;
    int shownAccount_ = -1;  // the account whose totals are shown
    bool shownOnce_ = false;
};

// The open register, or null.
TFm_AccountManage* Fm_AccountManage();
// RefreshAccountList of the open register; nothing when it is not open.
void RefreshAccountList();

}  // namespace pelmora::ledger
