/*
 * Shows the category summary as a modal dialog with a table page and a chart page. compute loads
 * and totals the goods, fills table_ from totals_ and draws the chart. Choosing a basis afterwards
 * recomputes the shares in totals_, writes them into the same table rows and redraws, without
 * reloading the goods. Both pages read the shared totals_ and basis(), and nothing is filled until
 * compute has run.
 */
#include "goods/goods_summary_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/seams.h"
#include "spreadsheets/sheet_export.h"
#include "stats/widgets/stat_chart_page.h"
#include "stats/widgets/stat_controls.h"
#include "ui/data_source.h"
#include "ui/form_parts.h"
#include "ui/form_style.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"
#include "ui/named_widgets.h"

namespace pelmora::goods {

namespace {

const QString kMoneySum = QStringLiteral(",0.00;-,0.00");
const QString kMoneyCell = QStringLiteral("0.00;-0.00");

}  // namespace

// The grid is bound to tableSource_ here, while the source still has no dataset. compute attaches
// table_ to it later.
TFm_GoodsTypeCol::TFm_GoodsTypeCol(QWidget* owner)
    : QDialog(owner, ui::kSizableDialogFlags), tableSource_(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_GoodsTypeCol"));
    setWindowTitle(QStringLiteral("分类汇总"));
    setFont(ui::FormFont());
    resize(860, 600);

    auto* tablePage = ui::Named(new QWidget(this), "TabSheet1");
    grid_ = ui::Named(new ui::TdxDBGrid(tablePage), "dxDBGrid1");
    grid_->setDataSource(tableSource_);
    grid_->addColumn(QStringLiteral("RecordID"), QStringLiteral("序号"), 50);
    grid_->addColumn(QStringLiteral("TypeName"), QStringLiteral("分类名称"), 140);
    grid_->addColumn(QStringLiteral("Amount"), QStringLiteral("数量"), 90)->setFooterSum(QString());
    // The two money columns get the same cell format and the same footer sum. The Amount column
    // above sums with the grid's default format.
    for (const auto& [field, caption] : {std::pair{"Cost", "成本"}, std::pair{"Price", "估值"}}) {
        ui::GridColumn* money =
            grid_->addColumn(QString::fromLatin1(field), QString::fromUtf8(caption), 110);
        money->setDisplayFormat(kMoneyCell);
        money->setFooterSum(kMoneySum);
    }
    grid_->addColumn(QStringLiteral("Percent"), QStringLiteral("百分比"), 90)
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Colours are applied at construction because this dialog is rebuilt each time it is shown.
    ui::ApplyGridColors(grid_);

    auto* basisGroup =
        ui::Named(new QGroupBox(QStringLiteral("计算百分比"), tablePage), "RadioGroup3");
    costRadio_ = ui::Named(new QRadioButton(QStringLiteral("按成本"), basisGroup), "RB_Cost");
    priceRadio_ = ui::Named(new QRadioButton(QStringLiteral("按估值"), basisGroup), "RB_Price");
    costRadio_->setChecked(true);
    auto* basisLayout = new QHBoxLayout(basisGroup);
    basisLayout->addWidget(costRadio_);
    basisLayout->addWidget(priceRadio_);
    auto* exportButton = ui::NamedButton(tablePage, "BitBtn1", QStringLiteral("导出(&E)"));
    auto* closeButton = ui::NamedButton(tablePage, "BitBtn2", QStringLiteral("关闭(&C)"));
    auto* lower = new QHBoxLayout;
    lower->addWidget(basisGroup);
    lower->addStretch();
    lower->addWidget(exportButton);
    lower->addWidget(closeButton);
    auto* tableLayout = new QVBoxLayout(tablePage);
    tableLayout->addWidget(grid_, 1);
    tableLayout->addLayout(lower);

    chartPage_ = new stats::StatChartPage(stats::StatChartPage::Choice::PieOrBar, true, this);
    chartPage_->setExitCaption(QStringLiteral("关闭(&C)"));
    {
        // The blocker keeps this first text from counting as a change of the title box, so the
        // chart's own title stays empty until the user edits it.
        const QSignalBlocker quiet(chartPage_->titleBox());
        chartPage_->titleBox()->setText(QStringLiteral("物品分类汇总"));
    }
    // The chart page calls back into drawChart whenever it redraws, so its values follow the
    // current basis.
    chartPage_->setChartDrawer([this] { drawChart(); });
    pages_ = stats::AddStatPages(this, tablePage, chartPage_);

    // Clicking either radio, even one that is already checked, recomputes and redraws.
    for (QRadioButton* r : {costRadio_, priceRadio_})
        connect(r, &QRadioButton::clicked, this, &TFm_GoodsTypeCol::onBasisChosen);
    connect(exportButton, &QPushButton::clicked, this, &TFm_GoodsTypeCol::exportTable);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
}

// table_ is a member and is destroyed before the child grid and source are. Detaching both first
// keeps them from referring to the table after it is gone.
TFm_GoodsTypeCol::~TFm_GoodsTypeCol() {
    grid_->setDataSource(nullptr);
    tableSource_->setDataSet(nullptr);
}

PercentBasis TFm_GoodsTypeCol::basis() const {
    return priceRadio_->isChecked() ? PercentBasis::Value : PercentBasis::Cost;
}

// The source is detached before table_ is rebuilt, so the grid never shows a table that is half
// built. When loading fails, it stays detached.
bool TFm_GoodsTypeCol::compute(const QString& filter) {
    tableSource_->setDataSet(nullptr);
    if (!LoadGoodsSummary(filter, totals_)) return false;
    // This warns once per compute, before the shares are worked out. ApplyPercentages then leaves
    // every share empty.
    if (AnyOutOfRange(totals_)) platform::prompter().warning(kSummaryOutOfRange);
    ApplyPercentages(totals_, basis());
    FillGoodsSummaryTable(table_, totals_);
    tableSource_->setDataSet(&table_);
    grid_->setFooterVisible(true);
    drawChart();
    // Always opens on the table page, whichever tab was active before.
    pages_->setCurrentIndex(0);
    return true;
}

// Only the shares change. The amounts, costs and values already in the table stay as they are, and
// so does the current row.
void TFm_GoodsTypeCol::onBasisChosen() {
    ApplyPercentages(totals_, basis());
    WriteSummaryPercentages(table_, totals_);
    drawChart();
}

void TFm_GoodsTypeCol::drawChart() {
    chartPage_->drawSummary(SummaryChartPoints(totals_, basis()));
}

// Does nothing until compute has filled the table.
void TFm_GoodsTypeCol::exportTable() {
    if (!table_.active()) return;
    spreadsheets::ExportFileDialog dialog;
    spreadsheets::ShowDirectExport(table_, GoodsSummarySheet(), dialog);
}

// The dialog lives on the stack. When compute fails, it is destroyed without ever being shown.
void ShowGoodsSummary(const QString& filter, QWidget* owner) {
    TFm_GoodsTypeCol dialog(owner);
    if (!dialog.compute(filter)) return;
    dialog.exec();
}

}  // namespace pelmora::goods
