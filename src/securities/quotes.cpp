/*
 * Builds quote URLs on the configured server, asks them one at a time with the HTTP timeout, and
 * reads the price between the first <b> and </b> of the body. A request failure becomes failed
 * with its error; a missing or unusable price becomes 0. Stock codes pick their market by first
 * digit, while any-market codes try Shenzhen then Shanghai.
 */
#include "securities/quotes.h"

#include <QUrl>
#include <cmath>

#include "platform/registry.h"
#include "platform/seams.h"

namespace pelmora::securities {

namespace {

QuoteResult ask(const QString& code, const QString& suffix) {
    return QuoteOfReply(platform::httpClient().get(QuoteUrl(QuoteServer(), code, suffix),
                                                   platform::kHttpTimeoutMs));
}

}  // namespace

QString QuoteServer() {
    QString server = platform::ReadRegSetting(kQuoteServerSetting, kDefaultQuoteServer).trimmed();
    if (server.isEmpty()) server = kDefaultQuoteServer;
    while (server.endsWith(QLatin1Char('/'))) server.chop(1);
    return server;
}

double ParseQuoteReply(const QByteArray& body) {
    const qsizetype open = body.indexOf("<b>");
    if (open < 0) return 0;
    // The search for </b> starts after the opening tag, so a stray earlier </b> is skipped.
    const qsizetype close = body.indexOf("</b>", open + 3);
    if (close < 0) return 0;
    bool ok = false;
    const double price = body.mid(open + 3, close - open - 3).trimmed().toDouble(&ok);
    // A body of "<b> 1.25 </b>" gives 1.25; text, infinity or a value of 0 or less gives 0.
    return ok && std::isfinite(price) && price > 0 ? price : 0;
}

QString QuoteUrl(const QString& server, const QString& code, const QString& suffix) {
    return server + QStringLiteral("/d/quotes.csv?s=") +
           QString::fromLatin1(QUrl::toPercentEncoding(code)) + suffix +
           QStringLiteral("&f=slc1wop");
}

QString StockQuoteSuffix(const QString& code) {
    // Codes starting with '0' go to Shenzhen and those starting with '6' to Shanghai; any other
    // code, including an empty one, gets no market.
    if (code.startsWith(QLatin1Char('0'))) return kShenzhenSuffix;
    if (code.startsWith(QLatin1Char('6'))) return kShanghaiSuffix;
    return {};
}

QuoteResult QuoteOfReply(const platform::HttpReply& reply) {
    QuoteResult result;
    if (!reply.ok()) {
        result.failed = true;
        result.error = reply.error;
        return result;
    }
    result.price = ParseQuoteReply(reply.body);
    return result;
}

QuoteResult FetchStockQuote(const QString& code) {
    const QString suffix = StockQuoteSuffix(code);
    if (suffix.isEmpty()) return {};
    return ask(code, suffix);
}

QuoteResult FetchQuoteAnyMarket(const QString& code) {
    const QuoteResult shenzhen = ask(code, kShenzhenSuffix);
    // A failed Shenzhen request is returned as it is; Shanghai is asked only when Shenzhen
    // answered without a price.
    if (shenzhen.failed || shenzhen.price > 0) return shenzhen;
    return ask(code, kShanghaiSuffix);
}

}  // namespace pelmora::securities
