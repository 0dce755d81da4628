#pragma once
// Web quotes and the stock-list document, both fetched from one server: its address is the
// registry value QuoteServer (default kDefaultQuoteServer). Requests go through the HTTP seam,
// each with the program's time-out.
//
// Quote: GET <server>/d/quotes.csv?s=<code>.SZ&f=slc1wop (or .SS for Shanghai); the price is the
// text between the reply's first "<b>" and its first "</b>".

#include <QByteArray>
#include <QString>

#include "platform/seams.h"

namespace pelmora::securities {

inline const QString kQuoteServerSetting = QStringLiteral("QuoteServer");
inline const QString kDefaultQuoteServer = QStringLiteral("http://127.0.0.1:8790");
// Told when a fund's quote answered without a net value above 0: the net value is left as it was.
inline const QString kNoFundNetValue =
    QStringLiteral("没有取得该基金的最新净值：行情中没有大于0的净值，净值未作改动。");

// The server address without a trailing "/".
QString QuoteServer();

// The price in a quote reply: the text between the first "<b>" and the first "</b>" after it,
// read as a number with "." as the decimal point whatever the locale. 0 (no price) when either
// tag is missing, the text is not a number ("N/A"), or it is not a finite positive number.
double ParseQuoteReply(const QByteArray& body);

// The address of the quote of a code in a market (".SZ" or ".SS").
QString QuoteUrl(const QString& server, const QString& code, const QString& suffix);

inline const QString kShenzhenSuffix = QStringLiteral(".SZ");
inline const QString kShanghaiSuffix = QStringLiteral(".SS");
// The market a stock's quote is asked in: Shenzhen for codes beginning with "0", Shanghai for
// "6"; empty for every other code, which has no market to ask.
QString StockQuoteSuffix(const QString& code);

struct QuoteResult {
    double price = 0;  // 0: no price
    bool failed = false;  // the request failed (no connection, time-out, an error status)
    QString error;        // why, for the user
};

// The quote an HTTP reply gives: a failure with the reply's error when the request failed,
// otherwise the price of its body (ParseQuoteReply).
QuoteResult QuoteOfReply(const platform::HttpReply& reply);

// The latest price of a stock, asked in the market of StockQuoteSuffix; a code without a market
// gives 0 without a request.
QuoteResult FetchStockQuote(const QString& code);
// Asks ".SZ" first and, when that answer holds no price, ".SS". A failed first request is
// returned as it is, without a second.
QuoteResult FetchQuoteAnyMarket(const QString& code);

}  // namespace pelmora::securities
