/*
 * Runs the insurance module window: a policy grid above a tabbed payment grid, both fed by
 * DataSources over the datasets of one InsuranceBook. A change of the current policy makes the
 * book follow it in its payment list. Toolbar buttons, popup menus and double-clicks call the add,
 * edit and delete commands. Add and edit first open a row in the book, then hand it to
 * EditUntilSaved with a dialog factory, a save step and a book reload. A file-level pointer lets
 * other code reach the open window through FM_Insurance().
 */
#include "liabilities/insurance_window.h"

#include <QShowEvent>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "liabilities/claims_saving.h"
#include "liabilities/claims_window.h"
#include "liabilities/insurance_edit_dialog.h"
#include "platform/dates.h"
#include "platform/seams.h"
#include "storage/app_state.h"
#include "ui/data_source.h"
#include "ui/form_style.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"
#include "ui/mdi.h"
#include "ui/named_widgets.h"

namespace pelmora::liabilities {

namespace {

// Set by the constructor and cleared by the destructor of that same window.
TFM_Insurance* openInsurance = nullptr;

}  // namespace

TFM_Insurance* FM_Insurance() { return openInsurance; }

TFM_Insurance::TFM_Insurance(QWidget* parent)
    : QWidget(parent),
      book_(appState().CurrentUserNum),
      policySource_(new ui::DataSource(this)),
      paymentSource_(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("FM_Insurance"));
    setWindowTitle(QStringLiteral("商业保险"));
    setFont(ui::FormFont());
    resize(860, 520);
    openInsurance = this;
    SetDateTimeFormats();
    // The book is loaded before the sources are attached to its policy and payment datasets.
    book_.load();
    policySource_->setDataSet(&book_.policies());
    paymentSource_->setDataSet(&book_.payments());

    static const char* const tools[4] = {"TB_Add", "TB_Delete", "TB_Edit", "TB_Exit"};
    const ListCommands policyCommands{[this] { addPolicy(); }, [this] { editPolicy(); },
                                      [this] { deletePolicy(); }};
    // Policy commands are given in add, edit, delete order; closing the window is a separate
    // callback.
    QToolBar* toolBar = ListToolBar(this, tools, policyCommands, [this] { closeWindow(); });

    policyGrid_ = ListGrid(this, "dxDBGrid1", policySource_);
    policyGrid_->addColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 40);
    policyGrid_->addColumn(QStringLiteral("InsuranceName"), QStringLiteral("账户名称"), 110);
    policyGrid_->addColumn(QStringLiteral("InsuranceCompany"), QStringLiteral("保险公司"), 120);
    policyGrid_->addColumn(QStringLiteral("PolicyNumber"), QStringLiteral("保单号"), 90);
    policyGrid_->addColumn(QStringLiteral("PolicyHolder"), QStringLiteral("投保人"), 70);
    policyGrid_->addColumn(QStringLiteral("WayName"), QStringLiteral("缴费方式"), 60);
    policyGrid_->addColumn(QStringLiteral("StartDate"), QStringLiteral("起缴日期"), 80)
        ->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    policyGrid_->addColumn(QStringLiteral("Years"), QStringLiteral("缴费年限"), 60);
    policyGrid_->addColumn(QStringLiteral("EndDay"), QStringLiteral("结束日期"), 80)
        ->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    AmountColumn(policyGrid_, "PreCharge", QStringLiteral("每期保费"));
    policyGrid_->addColumn(QStringLiteral("AccountText"), QStringLiteral("关联帐户"), 100);
    policyGrid_->addColumn(QStringLiteral("Remark"), QStringLiteral("备注"), 150);

    paymentGrid_ = ListGrid(this, "dxDBGrid2", paymentSource_);
    paymentGrid_->addColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 40);
    paymentGrid_->addColumn(QStringLiteral("KindName"), QStringLiteral("类别"), 70);
    // The paid and refund columns each show a footer sum, which becomes visible on first show.
    AmountColumn(paymentGrid_, "PaidMoney", QStringLiteral("支出金额"))
        ->setFooterSum(kAmountFormat);
    AmountColumn(paymentGrid_, "RefundMoney", QStringLiteral("收入金额"))
        ->setFooterSum(kAmountFormat);
    paymentGrid_->addColumn(QStringLiteral("ChargeDate"), QStringLiteral("发生日期"), 80);
    paymentGrid_->addColumn(QStringLiteral("AccountText"), QStringLiteral("所属帐户"), 100);
    paymentGrid_->addColumn(QStringLiteral("Remark"), QStringLiteral("备注"), 200);

    // The popup menus reuse the same command callbacks as the toolbar, so every route runs the
    // same methods.
    ListPopup(this, "PM_Insurance", policyGrid_, policyCommands, true);
    ListPopup(this, "PM_InsuranceDetail", paymentGrid_,
              {[this] { addPayment(); }, [this] { editPayment(); }, [this] { deletePayment(); }},
              true);

    detailTabs_ = ui::Named(new QTabWidget(this), "PageControl1");
    auto* page = ui::Named(new QWidget(detailTabs_), "TabSheet1");
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(paymentGrid_);
    detailTabs_->addTab(page, QStringLiteral("明细记录"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar);
    // The stretch factors give the policies about three fifths of the height and the detail tabs
    // two fifths.
    layout->addWidget(policyGrid_, 3);
    layout->addWidget(detailTabs_, 2);

    // The payments follow the current policy.
    connect(policySource_, &ui::DataSource::recordChanged, this,
            [this] { book_.followCurrentPolicy(); });
    connect(policyGrid_, &ui::TdxDBGrid::rowDoubleClicked, this, &TFM_Insurance::editPolicy);
    connect(paymentGrid_, &ui::TdxDBGrid::rowDoubleClicked, this, &TFM_Insurance::editPayment);
}

// Members are destroyed before QWidget deletes the child grids and sources. Detaching them here
// keeps those children from holding book_'s datasets past book_'s lifetime.
TFM_Insurance::~TFM_Insurance() {
    // The pointer is cleared only if it still names this window.
    if (openInsurance == this) openInsurance = nullptr;
    policyGrid_->setDataSource(nullptr);
    paymentGrid_->setDataSource(nullptr);
    policySource_->setDataSet(nullptr);
    paymentSource_->setDataSet(nullptr);
}

void TFM_Insurance::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous shows, such as a restore by the window system, and every show after the first
    // leave the grids as they are.
    if (event->spontaneous() || shown_) return;
    shown_ = true;
    ui::ApplyGridColors(policyGrid_);
    ui::ApplyGridColors(paymentGrid_);
    policyGrid_->setFooterVisible(true);
    paymentGrid_->setFooterVisible(true);
    detailTabs_->setCurrentIndex(0);
}

// The policy flag picks the dialog. A fresh dialog is built on each call, its exec() result is
// handed back, and a book reload is the fallback EditUntilSaved receives.
bool TFM_Insurance::editUntilSaved(engine::Dataset& rows, bool policy,
                                   const std::function<bool()>& save) {
    return EditUntilSaved(
        rows,
        [this, policy] {
            if (policy) return TFM_InsuranceEdit(book_, this).exec();
            return TFM_InsuranceDetailEdit(book_, this).exec();
        },
        save, [this] { book_.reload(); });
}

void TFM_Insurance::addPolicy() {
    // When the book cannot open a new policy row, no dialog is shown.
    if (!book_.appendPolicy()) return;
    editUntilSaved(book_.policies(), true, [this] { return book_.savePolicy(); });
}

void TFM_Insurance::editPolicy() {
    if (!book_.editPolicy()) return;
    editUntilSaved(book_.policies(), true, [this] { return book_.savePolicy(); });
}

void TFM_Insurance::deletePolicy() { book_.deletePolicy(); }

void TFM_Insurance::addPayment() {
    // A new payment is dated today by the platform clock. Only a new payment is saved with true
    // and a linked-entry helper; an edited payment is saved with false and none.
    if (!book_.appendPayment(platform::clock().today())) return;
    editUntilSaved(book_.payments(), false,
                   [this] { return book_.savePayment(true, WithLinkedEntry(this)); });
}

void TFM_Insurance::editPayment() {
    if (!book_.editPayment()) return;
    editUntilSaved(book_.payments(), false, [this] { return book_.savePayment(false); });
}

void TFM_Insurance::deletePayment() { book_.deletePayment(); }

// Closing goes through the module-window helper rather than close(), so the MDI side handles it.
void TFM_Insurance::closeWindow() { ui::CloseModuleWindow(this); }

}  // namespace pelmora::liabilities
