/*
 * Shows a read-only balance-sheet window: figures are read once, shortly after the window first
 * shows, and are then filled in further as stock quotes arrive. The constructor builds the grid
 * over an in-memory dataset, the totals row, the note label and a single-shot timer. showEvent
 * starts the timer on the first show only. readFigures builds sheet_ under a progress window,
 * fills items_, shows the totals and the note, then starts a QuoteBatch. Each quoted result
 * updates sheet_ and redraws the securities cell and the totals; allQuoted clears the fetching
 * note and emits completed.
 */
#include "balance_sheet/balance_sheet_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/format.h"
#include "securities/quote_batch.h"
#include "storage/app_state.h"
#include "ui/data_source.h"
#include "ui/form_style.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"
#include "ui/named_widgets.h"
#include "ui/progress_widgets.h"

namespace pelmora::balance_sheet {

using engine::FieldType;

namespace {

const QString kAmountFormat = QStringLiteral("0.00;-0.00");
const QString kTotalFormat = QStringLiteral("0.00");
const QString kCaption = QStringLiteral("资产负债");
const QString kFetchingQuotes = QStringLiteral("正在获取最新行情……");

// A sunken panel showing one total, right-aligned.
QLabel* totalPanel(QWidget* parent, const char* name) {
    auto* panel = ui::Named(new QLabel(parent), name);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    panel->setMinimumWidth(90);
    return panel;
}

}  // namespace

TFm_BalanceSheet::TFm_BalanceSheet(QWidget* owner, int quoteLimitMs)
    : QDialog(owner, ui::kSizableDialogFlags),
      itemsSource_(new ui::DataSource(this)),
      quoteLimitMs_(quoteLimitMs) {
    setObjectName(QStringLiteral("Fm_BalanceSheet"));
    setWindowTitle(kCaption);
    setFont(ui::FormFont());
    resize(480, 360);

    grid_ = ui::Named(new ui::TdxDBGrid(this), "dxDBGrid1");
    grid_->setDataSource(itemsSource_);
    grid_->addColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 40);
    grid_->addColumn(QStringLiteral("ItemName"), QStringLiteral("项目名称"), 130);
    // Only Asset and Liabilities get columns, each with a footer sum; the Balance field that
    // fillTable defines has no column.
    for (auto [field, caption] : {std::pair{"Asset", "资产"}, std::pair{"Liabilities", "负债"}}) {
        ui::GridColumn* column =
            grid_->addColumn(QString::fromLatin1(field), QString::fromUtf8(caption), 120);
        column->setDisplayFormat(kAmountFormat);
        column->setFooterSum(kAmountFormat);
    }

    auto* panel = ui::Named(new QFrame(this), "Panel1");
    auto* totals = new QHBoxLayout(panel);
    totals->setContentsMargins(0, 0, 0, 0);
    totalAssetsPanel_ = totalPanel(panel, "Pnl_TotalAssets");
    totalLiabilitiesPanel_ = totalPanel(panel, "Pnl_TotalLiabilities");
    netAssetsPanel_ = totalPanel(panel, "Pnl_NetAssets");
    for (auto [caption, value] :
         {std::pair{"总资产", totalAssetsPanel_}, std::pair{"总负债", totalLiabilitiesPanel_},
          std::pair{"净资产", netAssetsPanel_}}) {
        totals->addWidget(new QLabel(QString::fromUtf8(caption), panel));
        totals->addWidget(value);
    }
    totals->addStretch();
    closeButton_ = ui::NamedButton(panel, "BitBtn1", QStringLiteral("关闭(&C)"));
    totals->addWidget(closeButton_);

    quoteNote_ = ui::Named(new QLabel(this), "Lbl_QuoteNote");
    quoteNote_->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addWidget(quoteNote_);
    layout->addWidget(panel);

    readTimer_ = ui::Named(new QTimer(this), "Timer1");
    // Single-shot with a 200 ms delay, so readFigures runs after the window has been painted
    // rather than inside the show event.
    readTimer_->setSingleShot(true);
    readTimer_->setInterval(200);
    connect(readTimer_, &QTimer::timeout, this, &TFm_BalanceSheet::readFigures);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
}

TFm_BalanceSheet::~TFm_BalanceSheet() {
    // The quote batch is destroyed first, so no quoted or allQuoted callback reaches this window
    // while it is torn down.
    quotes_.reset();
    // Members such as items_ are destroyed before QDialog deletes its child widgets (the grid and
    // itemsSource_), so both are unbound here to keep them from pointing at a destroyed dataset.
    grid_->setDataSource(nullptr);
    itemsSource_->setDataSet(nullptr);
}

// False before readFigures has run, since sheet_ and quotes_ are still null then.
bool TFm_BalanceSheet::complete() const { return sheet_ && quotes_ && quotes_->allAnswered(); }

void TFm_BalanceSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // showEvent runs on every show; the flag makes sure the footer setup, the colours and the
    // timer happen only once.
    if (shownOnce_) return;
    shownOnce_ = true;
    grid_->setFooterVisible(true);
    ui::ApplyGridColors(grid_);
    readTimer_->start();
}

void TFm_BalanceSheet::readFigures() {
    readTimer_->stop();
    {
        // The progress window lives only inside this block, so it is gone before the table is
        // filled.
        ui::ProgressWindowSink progress(kCaption);
        sheet_ = std::make_unique<BalanceSheet>(
            ReadSheetInputs(appState().CurrentUserNum, platform::clock().today(), progress));
    }
    fillTable();
    showSecuritiesAndTotals();
    // The fetching message is added only when some holding still lacks a price.
    showNote(sheet_->quotesPending() ? kFetchingQuotes : QString());
    Q_EMIT figuresShown();

    // The batch is created only after figuresShown, so listeners of that signal see the prices
    // that were already known. Its signals are connected before start() so that no result is
    // missed.
    quotes_ = std::make_unique<securities::QuoteBatch>(sheet_->quoteRequests(), quoteLimitMs_);
    connect(quotes_.get(), &securities::QuoteBatch::quoted, this, &TFm_BalanceSheet::onQuoted);
    connect(quotes_.get(), &securities::QuoteBatch::allQuoted, this,
            &TFm_BalanceSheet::onAllQuoted);
    quotes_->start();
}

void TFm_BalanceSheet::fillTable() {
    // The source is detached before the dataset is closed and rebuilt, and attached again only
    // once every row has been posted.
    itemsSource_->setDataSet(nullptr);
    items_.close();
    items_.setFieldDefs({
        {"RecID", FieldType::Integer, 0, false},
        {"ItemName", FieldType::String, 20, false},
        {"Asset", FieldType::Currency, 0, false},
        {"Liabilities", FieldType::Currency, 0, false},
        {"Balance", FieldType::Currency, 0, false},
    });
    items_.createDataSet();
    int position = 0;
    // RecID counts from 1 in the order of kItems.
    for (Item item : kItems) {
        items_.append();
        items_.field("RecID").setAsInteger(++position);
        items_.field("ItemName").setAsString(ItemName(item));
        items_.field("Asset").setAsCurrency(sheet_->asset(item));
        items_.field("Liabilities").setAsCurrency(sheet_->liability(item));
        items_.post();
    }
    items_.first();
    itemsSource_->setDataSet(&items_);
}

void TFm_BalanceSheet::showSecuritiesAndTotals() {
    // The row index is the enum value of Item::Securities, so the rows appended in kItems order
    // must follow the enum order from 0.
    const int securitiesRow = int(Item::Securities);
    items_.setFloatAt(securitiesRow, items_.fieldIndex("Asset"), sheet_->asset(Item::Securities));
    items_.first();
    totalAssetsPanel_->setText(FormatFloat(kTotalFormat, sheet_->totalAssets()));
    totalLiabilitiesPanel_->setText(FormatFloat(kTotalFormat, sheet_->totalLiabilities()));
    netAssetsPanel_->setText(FormatFloat(kTotalFormat, sheet_->netAssets()));
}

void TFm_BalanceSheet::onQuoted(int index, const securities::QuoteResult& result) {
    // Each answer updates only the sheet and the figures on screen; the fetching note stays until
    // onAllQuoted.
    sheet_->applyQuote(index, result);
    showSecuritiesAndTotals();
}

void TFm_BalanceSheet::onAllQuoted() {
    // Drops the fetching line but keeps whatever SheetNote still reports as missing.
    showNote(QString());
    Q_EMIT completed();
}

void TFm_BalanceSheet::showNote(const QString& more) {
    QStringList lines;
    // With a missing-figure note and a non-empty `more`, the text is the note, a newline, then
    // `more`; with both empty the label is blank.
    if (const QString missing = SheetNote(*sheet_); !missing.isEmpty()) lines << missing;
    if (!more.isEmpty()) lines << more;
    quoteNote_->setText(lines.join(QLatin1Char('\n')));
    quoteNote_->setToolTip(SheetNote(*sheet_, int(sheet_->unpriced().size())));
    // The red colour depends only on sheet_->incomplete(), not on whether quotes are still
    // running.
    quoteNote_->setStyleSheet(sheet_->incomplete() ? QStringLiteral("color: #C00000;") : QString());
}

void ShowBalanceSheet(QWidget* owner) {
    // exec() blocks until the window closes; the stack object's destructor then abandons any
    // quotes still running.
    TFm_BalanceSheet window(owner);
    window.exec();
}

}  // namespace pelmora::balance_sheet
