/*
 * Edits the twelve monthly amounts of one yearly budget in a tree grid over tree_, a dataset
 * refilled from detail_'s stored rows after every save. Edits are caught through the data source's
 * state changes. Entering Edit or Insert records the row's DetailID. Leaving that state queues
 * applyEdit, which reads the row's month fields, stores them through detail_.setAmounts and
 * refills the tree on the same row. The applying_ flag keeps the refill's own state changes from
 * starting another round.
 */
#include "budgets/budget_detail_dialog.h"

#include <QAbstractItemDelegate>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <string>

#include "budgets/widgets/budget_tree_grid.h"
#include "platform/seams.h"
#include "storage/app_state.h"
#include "ui/data_source.h"
#include "ui/form_parts.h"
#include "ui/form_style.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"
#include "ui/named_widgets.h"

namespace pelmora::budgets {

namespace {

// Month 1 gives "BudgetValue1" and month 12 gives "BudgetValue12"; the grid columns and applyEdit
// both name their fields through this, so they always agree.
std::string amountField(int month) { return "BudgetValue" + std::to_string(month); }

bool editing(const engine::Dataset& ds) {
    return ds.state() == engine::Dataset::State::Edit || ds.state() == engine::Dataset::State::Insert;
}

}  // namespace

TFm_BudgetDetail::TFm_BudgetDetail(int budgetId, const QString& title, QWidget* owner)
    : QDialog(owner, ui::kSizableDialogFlags),
      detail_(appState().CurrentUserNum, budgetId),
      treeSource_(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_BudgetDetail"));
    setWindowTitle(QStringLiteral("预算明细"));
    setFont(ui::FormFont());
    resize(1000, 480);

    titleLabel_ = ui::Named(new QLabel(title, this), "Label1");
    QFont bold = titleLabel_->font();
    bold.setBold(true);
    titleLabel_->setFont(bold);
    syncButton_ = ui::NamedButton(this, "BitBtn1", QStringLiteral("同步分类"));
    closeButton_ = ui::NamedButton(this, "BitBtn2", QStringLiteral("关闭"));

    treeGrid_ = ui::Named(new ui::TdxDBGrid(this), "dxDBGrid1");
    treeGrid_->setDataSource(treeSource_);
    treeGrid_->addColumn(QStringLiteral("HappenTypeName"), QStringLiteral("分类名称"), 140)
        ->setReadOnly(true);
    for (int m = 1; m <= 12; ++m) {
        ui::GridColumn* c = treeGrid_->addColumn(QString::fromStdString(amountField(m)),
                                                 MonthCaptions()[size_t(m - 1)], 70);
        c->setDisplayFormat(QStringLiteral(",0.00;-,0.00"));
    }
    treeGrid_->setEditable(true);
    treeGrid_->setAllowGrouping(false);
    // A row is editable only when its Type field holds an integer that IsEditableBudgetRow
    // accepts; a missing Type field or a null Type makes the whole row read-only.
    treeGrid_->setCellEditableHook([this](int row, int) {
        const int f = tree_.fieldIndex("Type");
        const engine::Value type = f < 0 ? engine::Value() : tree_.valueAt(row, f);
        return type.isInt() && IsEditableBudgetRow(int(type.intValue()));
    });
    ShowBudgetTree(treeGrid_, tree_);
    ui::ApplyGridColors(treeGrid_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titleLabel_);
    layout->addWidget(treeGrid_, 1);
    layout->addLayout(ui::ButtonRow({syncButton_, closeButton_}));

    connect(syncButton_, &QPushButton::clicked, this, &TFm_BudgetDetail::onSyncClicked);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(treeSource_, &ui::DataSource::stateChanged, this, &TFm_BudgetDetail::onStateChanged);

    detail_.load();
    showRows(0);
}

// Detaches grid and source before the tree_ member is destroyed, which happens before the base
// class deletes the child widgets that still point at it.
TFm_BudgetDetail::~TFm_BudgetDetail() {
    treeGrid_->setDataSource(nullptr);
    treeSource_->setDataSet(nullptr);
}

void TFm_BudgetDetail::showRows(int detailId) {
    // Detached while tree_ is refilled and the row located, so the grid picks up the finished tree
    // in one step.
    treeSource_->setDataSet(nullptr);
    FillBudgetTreeTable(tree_, BudgetTree(detail_.rows()));
    if (detailId) tree_.locate("DetailID", engine::Value(detailId));
    treeSource_->setDataSet(&tree_);
}

void TFm_BudgetDetail::onStateChanged() {
    if (applying_ || !tree_.active()) return;
    if (editing(tree_)) {
        // Only the id is kept here; the values are read after the post, once the state has left
        // Edit.
        editedDetailId_ = tree_.field("DetailID").asInteger();
        return;
    }
    if (editedDetailId_ == 0) return;
    // Not while the dataset is still inside its post.
    QMetaObject::invokeMethod(this, &TFm_BudgetDetail::applyEdit, Qt::QueuedConnection);
}

void TFm_BudgetDetail::applyEdit() {
    // Taken and cleared first, so a second call finds 0 and returns: onSyncClicked applies
    // directly, and the apply its post queued then does nothing.
    const int detailId = editedDetailId_;
    editedDetailId_ = 0;
    // If the row was opened again before this queued call ran, nothing is saved now; the next post
    // queues another apply.
    if (!detailId || !tree_.active() || editing(tree_)) return;
    applying_ = true;
    if (tree_.locate("DetailID", engine::Value(detailId))) {
        MonthAmounts amounts;
        for (int m = 1; m <= 12; ++m) {
            const engine::Field f = tree_.field(amountField(m));
            if (!f.isNull()) amounts[size_t(m - 1)] = f.asFloat();
        }
        detail_.setAmounts(detailId, amounts);
    }
    showRows(detailId);
    applying_ = false;
}

void TFm_BudgetDetail::onSyncClicked() {
    // A cell still being typed is posted here, so its amounts reach the store before the
    // categories are synced.
    if (editing(tree_)) tree_.post();
    applyEdit();
    if (!detail_.syncCategories()) return;
    showRows(0);
    platform::prompter().warning(QStringLiteral("同步完成"));
}

}  // namespace pelmora::budgets
