/*
 * Sends every request at once through one HTTP batch. Each reply's tag maps back to a request
 * index and step, with at most two gets per request. An AnyMarket request whose Shenzhen reply
 * neither failed nor priced is asked again in Shanghai. answer() counts down unanswered_, emits
 * quoted, and emits allQuoted when the count reaches zero, unless the batch was cancelled.
 */
#include "securities/quote_batch.h"

#include "platform/http_batch.h"

namespace pelmora::securities {

namespace {

// A request's tag carries its index and its step: 0 for the first market asked, 1 for the second.
int tagOf(int index, int step) { return index * 2 + step; }

}  // namespace

QuoteBatch::QuoteBatch(std::vector<QuoteRequest> requests, int overallMs, QObject* parent)
    : QObject(parent),
      requests_(std::move(requests)),
      overallMs_(overallMs),
      unanswered_(int(requests_.size())) {}

QuoteBatch::~QuoteBatch() = default;

void QuoteBatch::start() {
    // A second start, or a start after cancel, does nothing.
    if (started_ || cancelled_) return;
    started_ = true;
    if (requests_.empty()) {
        Q_EMIT allQuoted();
        return;
    }
    server_ = QuoteServer();
    http_ = platform::httpClient().startBatch(overallMs_);
    connect(http_.get(), &platform::HttpBatch::replied, this, &QuoteBatch::onReplied);
    for (int i = 0; i < int(requests_.size()); ++i) {
        const QuoteRequest& r = requests_[size_t(i)];
        const QString suffix =
            r.way == QuoteWay::Stock ? StockQuoteSuffix(r.code) : kShenzhenSuffix;
        // A stock code with no market is answered synchronously with an empty result; if no
        // request reaches the network, allQuoted fires inside start.
        if (suffix.isEmpty())
            answer(i, QuoteResult{});
        else
            ask(i, suffix, 0);
    }
}

void QuoteBatch::cancel() {
    cancelled_ = true;
    if (http_) http_->cancel();
}

void QuoteBatch::ask(int index, const QString& suffix, int step) {
    http_->get(tagOf(index, step), QuoteUrl(server_, requests_[size_t(index)].code, suffix));
}

void QuoteBatch::onReplied(int tag, const platform::HttpReply& reply) {
    // Tag 7 gives index 3 and step 1, the Shanghai retry; even tags are first asks.
    const int index = tag / 2;
    if (index < 0 || index >= int(requests_.size())) return;
    const QuoteResult result = QuoteOfReply(reply);
    const bool firstOfAnyMarket =
        requests_[size_t(index)].way == QuoteWay::AnyMarket && tag % 2 == 0;
    if (firstOfAnyMarket && !result.failed && result.price <= 0) {
        ask(index, kShanghaiSuffix, 1);
        return;
    }
    answer(index, result);
}

void QuoteBatch::answer(int index, const QuoteResult& result) {
    // unanswered_ only counts requests, not gets, so a late or extra reply after it reaches zero
    // cannot signal twice.
    if (cancelled_ || unanswered_ == 0) return;
    --unanswered_;
    Q_EMIT quoted(index, result);
    if (unanswered_ == 0 && !cancelled_) Q_EMIT allQuoted();
}

}  // namespace pelmora::securities
