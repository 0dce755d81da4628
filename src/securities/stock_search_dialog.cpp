#include "securities/stock_search_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "securities/stock_lists.h"
#include "ui/form_parts.h"
#include "ui/named_widgets.h"
#include "ui/data_source.h"
#include "ui/form_style.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"

namespace pelmora::securities {

TFM_StockSearch::TFM_StockSearch(QWidget* parent)
    : QDialog(parent, ui::kSizableDialogFlags),
      DS_StockCode(new ui::DataSource(this)),
      searchEdit(new QLineEdit(this)),
      stockGrid(new ui::TdxDBGrid(this)),
      okButton(ui::NamedButton(this, "BitBtn1", QStringLiteral("确定"))) {
    setObjectName(QStringLiteral("FM_StockSearch"));
    setWindowTitle(QStringLiteral("检索"));
    setFont(ui::FormFont());
    resize(480, 400);

    searchEdit->setObjectName(QStringLiteral("Edit1"));
    stockGrid->setObjectName(QStringLiteral("dxDBGrid1"));
    stockGrid->setDataSource(DS_StockCode);
    stockGrid->addColumn(QStringLiteral("StockCode"), QStringLiteral("股票代码"), 90);
    stockGrid->addColumn(QStringLiteral("StockName"), QStringLiteral("股票名称"), 130);
    stockGrid->addColumn(QStringLiteral("StockType"), QStringLiteral("股票类别"), 100);
    ui::ApplyGridColors(stockGrid);
    DS_StockCode->setDataSet(&CDS_StockCode);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("股票代码或拼音"), this));
    top->addWidget(searchEdit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(stockGrid);
    layout->addLayout(ui::ButtonRow({okButton}));

    connect(searchEdit, &QLineEdit::textChanged, this, &TFM_StockSearch::onSearchChanged);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
}

TFM_StockSearch::~TFM_StockSearch() {
    stockGrid->setDataSource(nullptr);
    DS_StockCode->setDataSet(nullptr);
}

void TFM_StockSearch::onSearchChanged(const QString& text) {
    const QString upper = text.toUpper();
    if (upper != text) {
        searchEdit->setText(upper);  // comes back here with the upper-case text
        return;
    }
    LoadStockList(CDS_StockCode, upper);
}

QString TFM_StockSearch::chosenCode() {
    if (!CDS_StockCode.active() || CDS_StockCode.isEmpty()) return {};
    stockGrid->syncCursor();
    return CDS_StockCode.field("StockCode").asString();
}

QString PickStockCode(QWidget* parent) {
    TFM_StockSearch picker(parent);
    picker.exec();
    return picker.chosenCode();
}

}  // namespace pelmora::securities
