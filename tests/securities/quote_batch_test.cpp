/*
 * Checks QuoteBatch against the one-at-a-time FetchStockQuote and FetchQuoteAnyMarket. QuoteBatch
 * sends many quote requests side by side, reports each result through quoted(index, result) and
 * reports the end through allQuoted. A loopback server serves a scripted status and body for each
 * path and records every path asked for. The tests show that a batch gives the same answers and
 * sends the same requests as the sequential functions. They also show that a batch with nothing to
 * send finishes inside start, that a stalled reply fails at the batch's limit without delaying the
 * others, and that cancel stops all further signals.
 */
#include "securities/quote_batch.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <algorithm>

#include "platform/registry.h"
#include "securities/securities_fixture.h"
#include "support/loopback_server.h"

namespace pelmora::securities::test {
namespace {

using pelmora::test::LoopbackServer;

// The server matches this exact path. The symbol includes the market suffix, so the recorded paths
// show which market was asked.
std::string quotePath(const char* symbol) {
    return std::string("/d/quotes.csv?s=") + symbol + "&f=slc1wop";
}

class QuoteBatchTest : public SecuritiesTest {
protected:
    // The setting goes into the settings store that SecuritiesTest points at a temporary
    // directory, and the quote functions read their server from there.
    void useServer(const QString& base) { platform::WriteRegSetting(kQuoteServerSetting, base); }

    // Runs the batch to its end; the answers by index, and how often allQuoted came.
    std::vector<std::optional<QuoteResult>> run(QuoteBatch& batch, size_t n, int& finishedCount) {
        std::vector<std::optional<QuoteResult>> answers(n);
        finishedCount = 0;
        // at() throws on an out-of-range index, and the EXPECT catches an index answered twice.
        QObject::connect(&batch, &QuoteBatch::quoted, [&](int index, const QuoteResult& r) {
            EXPECT_FALSE(answers.at(size_t(index))) << "answered twice: " << index;
            answers.at(size_t(index)) = r;
        });
        QObject::connect(&batch, &QuoteBatch::allQuoted, [&] { ++finishedCount; });
        batch.start();
        // Processes events for up to 8000 ms until allQuoted arrives. The answers are returned
        // even on a time-out, so the checks in the test show which ones are missing.
        EXPECT_TRUE(QTest::qWaitFor([&] { return finishedCount > 0; }, 8000));
        return answers;
    }
};

TEST_F(QuoteBatchTest, AsksWhatTheOneAtATimeFunctionsAskAndGivesTheirAnswers) {
    // The 500 reply for 600003 has a body with a price, to show that the status alone makes a
    // failure. 510050 answers N/A on Shenzhen, so the Shanghai path is asked next.
    LoopbackServer server({
        {quotePath("000001.SZ"), {200, "<b>12.34</b>"}},
        {quotePath("600000.SS"), {200, "<b>N/A</b>"}},
        {quotePath("600003.SS"), {500, "<b>1.00</b>"}},
        {quotePath("510050.SZ"), {200, "<b>N/A</b>"}},
        {quotePath("510050.SS"), {200, "<b>2.5</b>"}},
        {quotePath("159915.SZ"), {200, "<b>1.2</b>"}},
        {quotePath("500001.SZ"), {500, ""}},
    });
    useServer(server.base());
    const std::vector<QuoteRequest> requests = {
        {"000001", QuoteWay::Stock},     {"600000", QuoteWay::Stock},
        {"600003", QuoteWay::Stock},     {"900901", QuoteWay::Stock},
        {"510050", QuoteWay::AnyMarket}, {"159915", QuoteWay::AnyMarket},
        {"500001", QuoteWay::AnyMarket},
    };
    QuoteBatch batch(requests, 5000);
    int finished = 0;
    const auto answers = run(batch, requests.size(), finished);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(batch.allAnswered());
    // Snapshot of the paths the batch asked for, taken before the sequential calls below add their
    // own paths to the same log.
    const std::vector<std::string> sideBySide = server.requests();

    for (size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(requests[i].code.toStdString());
        ASSERT_TRUE(answers[i]);
        // Each answer is compared with a fresh call of the function that matches the request's
        // way. 900901 has no market, so both the batch and the function answer it without a
        // request.
        const QuoteResult one = requests[i].way == QuoteWay::Stock
                                    ? FetchStockQuote(requests[i].code)
                                    : FetchQuoteAnyMarket(requests[i].code);
        EXPECT_DOUBLE_EQ(answers[i]->price, one.price);
        EXPECT_EQ(answers[i]->failed, one.failed);
        EXPECT_EQ(answers[i]->error, one.error);
    }
    // The same questions, whatever their order.
    const std::vector<std::string> all = server.requests();
    // The paths after the snapshot are exactly those of the sequential loop. Both lists are sorted
    // because the batch sends its requests in no fixed order.
    std::vector<std::string> oneAtATime(all.begin() + long(sideBySide.size()), all.end());
    std::vector<std::string> batched = sideBySide;
    std::sort(batched.begin(), batched.end());
    std::sort(oneAtATime.begin(), oneAtATime.end());
    EXPECT_EQ(batched, oneAtATime);
}

TEST_F(QuoteBatchTest, WithNothingToAskItFinishesInsideStart) {
    // An empty batch emits allQuoted inside start itself, so the count is 1 with no event loop
    // run.
    QuoteBatch empty({}, 5000);
    QSignalSpy emptyDone(&empty, &QuoteBatch::allQuoted);
    empty.start();
    EXPECT_EQ(emptyDone.count(), 1);

    // Codes whose market is never asked are answered without the network, so both quoted signals
    // and allQuoted arrive before start returns.
    QuoteBatch noMarket({{"300750", QuoteWay::Stock}, {"200002", QuoteWay::Stock}}, 5000);
    QSignalSpy quoted(&noMarket, &QuoteBatch::quoted);
    QSignalSpy done(&noMarket, &QuoteBatch::allQuoted);
    noMarket.start();
    EXPECT_EQ(quoted.count(), 2);
    EXPECT_EQ(done.count(), 1);
}

TEST_F(QuoteBatchTest, AStalledQuoteFailsAtTheLimitWithoutHoldingUpTheOthers) {
    // 000001 replies after a short delay and must still give 7. 000002 and the Shanghai leg of
    // 510050 are expected to fail by the 800 limit.
    LoopbackServer server({
        {quotePath("000001.SZ"), {200, "<b>7</b>", 100}},
        {quotePath("000002.SZ"), {200, "<b>8</b>", 0, true}},
        {quotePath("510050.SZ"), {200, "<b>N/A</b>"}},
        {quotePath("510050.SS"), {200, "<b>9</b>", 0, true}},
    });
    useServer(server.base());
    QuoteBatch batch(
        {{"000001", QuoteWay::Stock}, {"000002", QuoteWay::Stock}, {"510050", QuoteWay::AnyMarket}},
        800);
    int finished = 0;
    const auto answers = run(batch, 3, finished);
    ASSERT_TRUE(answers[0] && answers[1] && answers[2]);
    EXPECT_DOUBLE_EQ(answers[0]->price, 7);
    EXPECT_TRUE(answers[1]->failed);
    EXPECT_EQ(answers[1]->error, "网络请求超时");
    // 510050 first gets N/A from Shenzhen, then asks Shanghai inside the same overall limit rather
    // than with a fresh allowance, so it fails too.
    EXPECT_TRUE(answers[2]->failed) << "the second market is asked within the same limit";
}

TEST_F(QuoteBatchTest, ACancelledBatchSignalsNothingMore) {
    // The reply is delayed so that cancel comes before it. The 400 wait then gives any late signal
    // time to arrive.
    LoopbackServer server({{quotePath("000001.SZ"), {200, "<b>7</b>", 200}}});
    useServer(server.base());
    QuoteBatch batch({{"000001", QuoteWay::Stock}}, 5000);
    QSignalSpy quoted(&batch, &QuoteBatch::quoted);
    QSignalSpy done(&batch, &QuoteBatch::allQuoted);
    batch.start();
    batch.cancel();
    QTest::qWait(400);
    EXPECT_EQ(quoted.count(), 0);
    EXPECT_EQ(done.count(), 0);
}

}  // namespace
}  // namespace pelmora::securities::test
