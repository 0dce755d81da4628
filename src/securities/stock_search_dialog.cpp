/*
 * Builds the 检索 picker: a search edit above a grid bound, through a DataSource, to the dialog's
 * own stocks_ dataset. Each text change is forced to upper case, and then LoadStockList reloads
 * stocks_ with a filter on that text. chosenCode reads StockCode of the current row, and
 * PickStockCode runs the dialog modally and returns that code however the dialog was closed.
 */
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
      stocksSource_(new ui::DataSource(this)),
      searchEdit_(new QLineEdit(this)),
      stockGrid_(new ui::TdxDBGrid(this)),
      okButton_(ui::NamedButton(this, "BitBtn1", QStringLiteral("确定"))) {
    setObjectName(QStringLiteral("FM_StockSearch"));
    setWindowTitle(QStringLiteral("检索"));
    setFont(ui::FormFont());
    resize(480, 400);

    searchEdit_->setObjectName(QStringLiteral("Edit1"));
    stockGrid_->setObjectName(QStringLiteral("dxDBGrid1"));
    stockGrid_->setDataSource(stocksSource_);
    stockGrid_->addColumn(QStringLiteral("StockCode"), QStringLiteral("股票代码"), 90);
    stockGrid_->addColumn(QStringLiteral("StockName"), QStringLiteral("股票名称"), 130);
    stockGrid_->addColumn(QStringLiteral("StockType"), QStringLiteral("股票类别"), 100);
    ui::ApplyGridColors(stockGrid_);
    // stocks_ is a member held by value; the source only points at it.
    stocksSource_->setDataSet(&stocks_);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("股票代码或拼音"), this));
    top->addWidget(searchEdit_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(stockGrid_);
    layout->addLayout(ui::ButtonRow({okButton_}));

    connect(searchEdit_, &QLineEdit::textChanged, this, &TFM_StockSearch::onSearchChanged);
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
}

TFM_StockSearch::~TFM_StockSearch() {
    // The grid and the source are child widgets, so they are destroyed after the stocks_ member.
    // Detaching them here keeps them from reaching a dataset that no longer exists.
    stockGrid_->setDataSource(nullptr);
    stocksSource_->setDataSet(nullptr);
}

void TFM_StockSearch::onSearchChanged(const QString& text) {
    const QString upper = text.toUpper();
    if (upper != text) {
        // setText emits textChanged again, this time with text that is already upper case, so "pa"
        // loads the list once, as "PA".
        searchEdit_->setText(upper);  // comes back here with the upper-case text
        return;
    }
    LoadStockList(stocks_, upper);
}

QString TFM_StockSearch::chosenCode() {
    // An inactive or empty list gives empty text, so closing before any search returns no code.
    if (!stocks_.active() || stocks_.isEmpty()) return {};
    stockGrid_->syncCursor();
    return stocks_.field("StockCode").asString();
}

QString PickStockCode(QWidget* parent) {
    TFM_StockSearch picker(parent);
    picker.exec();
    // The code is read whatever exec returned, so closing by the close box also yields the current
    // row's code.
    return picker.chosenCode();
}

}  // namespace pelmora::securities
