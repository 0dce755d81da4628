#pragma once
// The quotes of many securities asked at once: the questions FetchStockQuote and
// FetchQuoteAnyMarket ask one after the other, sent side by side through a batch of the HTTP seam
// (platform/http_batch.h) under one time limit for all of them, so that a window can show its
// figures at once and fill in the prices as they come.

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

#include "securities/quotes.h"

namespace pelmora::platform {
class HttpBatch;
}

namespace pelmora::securities {

// How a security's quote is asked: as FetchStockQuote asks it (in the market of its code) or as
// FetchQuoteAnyMarket does (Shenzhen, and Shanghai when Shenzhen gives no price).
enum class QuoteWay { Stock, AnyMarket };

struct QuoteRequest {
    QString code;
    QuoteWay way = QuoteWay::Stock;
    bool operator==(const QuoteRequest&) const = default;
};

// Each request is answered exactly once through quoted(), with its index and the result the
// one-at-a-time function would have given (a time-out being a failure "网络请求超时"), in the
// order the answers come in, on the thread that made the batch; allQuoted() follows the last
// answer. Destroying the batch or cancel() abandons what is still running: nothing more is
// signalled.
class QuoteBatch final : public QObject {
    Q_OBJECT
public:
    // `overallMs`: the time limit of every request together, counted from start().
    QuoteBatch(std::vector<QuoteRequest> requests, int overallMs, QObject* parent = nullptr);
    ~QuoteBatch() override;

    // Sends the requests to the quote server (QuoteServer). A stock whose code has no market is
    // answered inside this call, without a price and without a request; with no request at
    // all, allQuoted() too comes inside this call. Only the first call does anything.
    void start();
    void cancel();
    bool allAnswered() const { return unanswered_ == 0; }

Q_SIGNALS:
    void quoted(int index, const pelmora::securities::QuoteResult& result);
    void allQuoted();

private:
    void ask(int index, const QString& suffix, int step);
    void onReplied(int tag, const platform::HttpReply& reply);
    void answer(int index, const QuoteResult& result);

    std::vector<QuoteRequest> requests_;
    int overallMs_;
    int unanswered_;
    bool started_ = false;
    bool cancelled_ = false;
    QString server_;
    std::unique_ptr<platform::HttpBatch> http_;
};

}  // namespace pelmora::securities
