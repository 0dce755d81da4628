/*
 * Builds the trading-fee settings dialog from a fixed table of tabs, each listing the caption and
 * StockCharge field of its edits. Every edit is bound to one dataset of the current user's fee
 * rows through a shared data source. Switching tabs settles the pending edit and moves the dataset
 * to the row at the tab's position plus one, so the tab order must match the RecordID order that
 * LoadUserStockCharges gives. OK saves the table, then writes the stamp-tax switch, and closes
 * only when both succeed.
 */
#include "securities/stock_charge_set_dialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "securities/stock_charges.h"
#include "ui/form_parts.h"
#include "ui/named_widgets.h"
#include "storage/table_access.h"
#include "ui/controls/db_edit.h"
#include "ui/data_source.h"
#include "ui/form_style.h"
#include "ui/table_reports.h"

namespace pelmora::securities {

namespace {

// One labelled edit on a tab: the caption shown in its form row and the StockCharge field it
// binds, both pointing at string literals.
struct Edit {
    const char* caption;
    const char* field;
};
// A market tab with its edits in display order; its position in tabs() is the market row it edits,
// less one.
struct Tab {
    const char* caption;
    std::vector<Edit> edits;
};

// Built once on first use and shared by every dialog; entry k binds to market row k + 1, so
// reordering entries would bind tabs to the wrong rows.
const std::vector<Tab>& tabs() {
    static const std::vector<Tab> kTabs = {
        {"沪A股",
         {{"印花税率", "StampTaxRate"}, {"佣金费率", "CommisionRate"}, {"最低佣金", "LowCommision"},
          {"过户费率", "TransferRate"}, {"最低过户费", "LowTransfer"}}},
        {"沪B股", {{"印花税率", "StampTaxRate"}, {"佣金费率", "CommisionRate"}, {"结算费率", "BalanceRate"}}},
        {"深A股", {{"印花税率", "StampTaxRate"}, {"佣金费率", "CommisionRate"}, {"最低佣金", "LowCommision"}}},
        {"深B股",
         {{"印花税率", "StampTaxRate"}, {"佣金费率", "CommisionRate"}, {"结算费率", "BalanceRate"},
          {"结算费上限", "HighBalance"}}},
        {"沪基金", {{"佣金费率", "CommisionRate"}, {"最低佣金", "LowCommision"}}},
        {"深基金", {{"佣金费率", "CommisionRate"}}},
        {"开放式基金", {{"认购/申购佣金", "TakeUpCommision"}, {"赎回佣金", "AtoneforCommision"}}},
    };
    return kTabs;
}

}  // namespace

TFm_StockChargeSet::TFm_StockChargeSet(QWidget* parent)
    : QDialog(parent, ui::kDialogFlags),
      chargesSource_(new ui::DataSource(this)),
      marketTabs_(new QTabWidget(this)),
      salesOnlyBox_(new QCheckBox(QStringLiteral("单向征收印花税"), this)),
      okButton_(ui::NamedButton(this, "BitBtn1", QStringLiteral("确定(&O)"))),
      closeButton_(ui::NamedButton(this, "BitBtn2", QStringLiteral("关闭(&C)"))) {
    setObjectName(QStringLiteral("Fm_StockChargeSet"));
    setWindowTitle(QStringLiteral("证券交易费用设置"));
    setFont(ui::FormFont());

    // Loaded before the source is bound, so the edits first show the user's first row; a failed
    // load leaves charges_ closed, which both handlers check through active().
    LoadUserStockCharges(charges_);
    chargesSource_->setDataSet(&charges_);

    marketTabs_->setObjectName(QStringLiteral("PageControl1"));
    marketTabs_->setDocumentMode(true);        // flat tabs
    marketTabs_->setUsesScrollButtons(false);  // every market tab in sight
    // The counters run across all tabs, so edits are numbered in table order: the first tab takes
    // DBEdit1 to DBEdit5, and the second tab's first edit is DBEdit6.
    int editNumber = 0;
    int tabNumber = 0;
    for (const Tab& tab : tabs()) {
        auto* page = new QWidget(marketTabs_);
        page->setObjectName(QStringLiteral("TabSheet%1").arg(++tabNumber));
        auto* form = new QFormLayout(page);
        for (const Edit& e : tab.edits) {
            auto* edit = new ui::DBEdit(chargesSource_, e.field, page);
            edit->setObjectName(QStringLiteral("DBEdit%1").arg(++editNumber));
            edit->setMinimumWidth(140);
            form->addRow(QString::fromUtf8(e.caption) + QStringLiteral("："), edit);
        }
        marketTabs_->addTab(page, QString::fromUtf8(tab.caption));
    }
    salesOnlyBox_->setObjectName(QStringLiteral("CheckBox1"));
    // Shows the switch as stored when the dialog opens; it is written back only by OK.
    salesOnlyBox_->setChecked(StampOnSalesOnly());
    okButton_->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(marketTabs_);
    layout->addWidget(salesOnlyBox_);
    layout->addLayout(ui::ButtonRow({okButton_, closeButton_}));
    ui::EnterMovesFocus(this);

    // Connected after the tabs are added, so the currentChanged emitted while adding the first tab
    // is not handled and the row made current by the load stays.
    connect(marketTabs_, &QTabWidget::currentChanged, this, &TFm_StockChargeSet::onTabChanged);
    connect(okButton_, &QPushButton::clicked, this, &TFm_StockChargeSet::onOkClicked);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
}

// The source is a child of this dialog and lives until QObject deletes it, after the member
// charges_ is gone, so it is detached here first.
TFm_StockChargeSet::~TFm_StockChargeSet() { chargesSource_->setDataSet(nullptr); }

void TFm_StockChargeSet::onTabChanged(int index) {
    // Index 2 (深A股) selects record 3; an index past recordCount leaves the current row unchanged.
    if (!charges_.active()) return;
    charges_.postOrDrop();
    if (index + 1 <= charges_.recordCount()) charges_.setRecNo(index + 1);
}

void TFm_StockChargeSet::onOkClicked() {
    if (charges_.active()) {
        charges_.postOrDrop();
        // On a failed save the dialog stays open and the stamp-tax switch is not written.
        if (!ui::SaveTable(charges_, kStockChargeTable)) return;
    }
    // Also runs when charges_ is closed, so the switch can be saved without any fee rows.
    if (!SetStampOnSalesOnly(salesOnlyBox_->isChecked())) return;
    accept();
}

void ShowStockChargeSet(QWidget* parent) {
    TFm_StockChargeSet dialog(parent);
    dialog.exec();
}

}  // namespace pelmora::securities
