#pragma once
// TFm_BalanceSheet "资产负债", the read-only modal window of the balance sheet: the eight items
// with their amounts under 资产 and 负债, the totals, and a note while quotes are being fetched
// or when some figure is missing (rows that could not be read, a holding without a price). Its
// rules are in balance_sheet.h.
//
// The figures are read once, 200 ms after the window shows, and shown at once with the prices
// already known; the quotes of the holdings without one are then fetched side by side under one
// time limit and fill the figures in as they come. The window can be closed at any moment: the
// quotes still running are given up with it.

#include <QDialog>
#include <memory>

#include "balance_sheet/balance_sheet.h"
#include "engine/dataset.h"
#include "platform/seams.h"

class QLabel;
class QPushButton;
class QTimer;

namespace pelmora::ui {
class DataSource;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::balance_sheet {

class TFm_BalanceSheet final : public QDialog {
    Q_OBJECT
public:
    // `quoteLimitMs`: the time limit of all quotes together.
    explicit TFm_BalanceSheet(QWidget* owner = nullptr,
                              int quoteLimitMs = platform::kHttpTimeoutMs);
    ~TFm_BalanceSheet() override;

    // One row per item: RecID, ItemName, Asset, Liabilities and Balance (not filled).
    engine::Dataset& items() { return items_; }
    ui::TdxDBGrid* grid() const { return grid_; }
    // The figures; null until they have been read.
    const BalanceSheet* sheet() const { return sheet_.get(); }
    // Whether the figures are final: read, and every quote answered or given up.
    bool complete() const;

Q_SIGNALS:
    // The figures were read and shown with the prices already known.
    void figuresShown();
    // Every quote is answered or given up; the figures are final.
    void completed();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Timer1 fired: reads the figures under the progress window, shows them and starts the quotes.
    void readFigures();
    void onQuoted(int index, const securities::QuoteResult& result);
    void onAllQuoted();
    void fillTable();
    void showSecuritiesAndTotals();
    // The note on what the sheet lacks, followed by `more` (the quotes still running).
    void showNote(const QString& more);

    engine::Dataset items_;
    ui::DataSource* itemsSource_;
    ui::TdxDBGrid* grid_;
    QLabel* totalAssetsPanel_;
    QLabel* totalLiabilitiesPanel_;
    QLabel* netAssetsPanel_;
    QLabel* quoteNote_;
    QPushButton* closeButton_;
    QTimer* readTimer_;
    int quoteLimitMs_;
    bool shownOnce_ = false;
    std::unique_ptr<BalanceSheet> sheet_;
    std::unique_ptr<securities::QuoteBatch> quotes_;
};

// The main window's entry "资产负债": creates the window, shows it modally and frees it.
void ShowBalanceSheet(QWidget* owner);

}  // namespace pelmora::balance_sheet
