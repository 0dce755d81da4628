#pragma once
// Journal rows written straight into StockHistory through the one row writer, as the trades,
// transfers and fund operations write them.

#include <gtest/gtest.h>

#include <QDate>
#include <QString>

#include "securities/stock_accounts.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::securities::test {

// A row of the user's securities account; returns its id.
inline int writeJournalRow(int account, JournalKind kind, double amount, const QDate& date,
                           const QString& stockType = {}, int user = 1, const QString& code = {}) {
    engine::Dataset journal;
    EXPECT_TRUE(LoadJournalForAppend(journal));
    JournalEntry e;
    e.stockAccountId = account;
    e.kind = kind;
    e.amount = amount;
    e.date = date;
    e.stockType = stockType;
    e.stockCode = code;
    const int id = AppendJournalRow(journal, user, e);
    EXPECT_TRUE(ui::SaveTable(journal, kStockHistoryTable));
    return id;
}

}  // namespace pelmora::securities::test
