/*
 * Tests the curl-backed HttpBatch against a local LoopbackServer. Each test starts a batch with a
 * time limit in milliseconds and collects its answers through Answers, which listens to the
 * batch's replied signal. It then issues GETs, each tagged with a number, and turns the Qt event
 * loop until the expected count arrives. Answers reach the test only while the event loop turns,
 * so waits use QTest. Plain sleeps appear only where a test wants delivery held back.
 */
#include "platform/http_batch.h"

#include <gtest/gtest.h>

#include <QTest>
#include <chrono>
#include <map>
#include <thread>

#include "platform/http.h"
#include "support/loopback_server.h"

namespace pelmora::platform {
namespace {

using pelmora::test::LoopbackServer;

// Every answer a batch delivered, by tag.
struct Answers {
    // With the batch as context object, the connection ends with the batch. Replies go into a
    // multimap, so a second answer for one tag shows as an extra entry instead of overwriting the
    // first.
    explicit Answers(HttpBatch& batch) {
        QObject::connect(
            &batch, &HttpBatch::replied, &batch,
            [this](int tag, const HttpReply& reply) { byTag.emplace(tag, reply), ++count; });
    }
    // Turns the event loop until at least n answers came or ms passed, and returns false on
    // timeout so callers can assert on it.
    bool waitFor(int n, int ms) {
        return QTest::qWaitFor([&] { return count >= n; }, ms);
    }
    std::multimap<int, HttpReply> byTag;
    int count = 0;
};

// Builds the address that the route key path(n) serves, for example tag 3 gives base + "/r3".
QString url(const LoopbackServer& server, int n) {
    return server.base() + QStringLiteral("/r%1").arg(n);
}
std::string path(int n) { return "/r" + std::to_string(n); }

// `n` addresses that each answer their own number after `delayMs`.
std::map<std::string, LoopbackServer::Response> DelayedRoutes(int n, int delayMs) {
    std::map<std::string, LoopbackServer::Response> routes;
    // Each route answers 200 with its own tag as body after delayMs, so a test can match every
    // body against its tag.
    for (int tag = 0; tag < n; ++tag) routes[path(tag)] = {200, QByteArray::number(tag), delayMs};
    return routes;
}

// Asks for every address of DelayedRoutes(n, …), tagged with its number.
void AskAll(HttpBatch& batch, const LoopbackServer& server, int n) {
    for (int tag = 0; tag < n; ++tag) batch.get(tag, url(server, tag));
}

// Tags 1 to 3 have routes and tag 4 has none, which the server answers with 404. Tag 5 goes to an
// address that refuses connections, so five answers are expected.
TEST(CurlBatch, AnswersEveryRequestOnceWithItsOwnReply) {
    LoopbackServer server({{path(1), {200, "one"}}, {path(2), {500, "two"}}, {path(3), {200, ""}}});
    std::unique_ptr<HttpBatch> batch = startCurlBatch(5000);
    Answers answers(*batch);
    for (int n : {1, 2, 3, 4}) batch->get(n, url(server, n));
    batch->get(5, LoopbackServer::refusingBase() + QStringLiteral("/r5"));
    ASSERT_TRUE(answers.waitFor(5, 5000));
    // One more short turn of the loop lets any duplicate answer arrive before the count is
    // checked.
    QTest::qWait(20);
    ASSERT_EQ(answers.count, 5);
    for (int tag = 1; tag <= 5; ++tag) ASSERT_EQ(answers.byTag.count(tag), 1u) << tag;
    const HttpReply& one = answers.byTag.find(1)->second;
    EXPECT_TRUE(one.ok());
    EXPECT_EQ(one.body, "one");
    const HttpReply& two = answers.byTag.find(2)->second;
    // A 500 reply counts as received but not ok, and its error text names the status.
    EXPECT_TRUE(two.received);
    EXPECT_FALSE(two.ok());
    EXPECT_EQ(two.error, "服务器返回错误 500");
    EXPECT_EQ(answers.byTag.find(4)->second.status, 404);
    const HttpReply& refused = answers.byTag.find(5)->second;
    EXPECT_FALSE(refused.received);
    EXPECT_EQ(refused.error, "无法连接到服务器")
        << "told in Chinese, as a single GET";
}

TEST(CurlBatch, RequestsRunSideBySide) {
    // Twelve answers held back 400 ms each would take 4.8 s one after the other: side by side
    // all of them come well inside the batch's 3 s.
    LoopbackServer server(DelayedRoutes(12, 400));
    std::unique_ptr<HttpBatch> batch = startCurlBatch(3000);
    Answers answers(*batch);
    AskAll(*batch, server, 12);
    ASSERT_TRUE(answers.waitFor(12, 6000));
    for (const auto& [tag, reply] : answers.byTag) {
        EXPECT_TRUE(reply.ok()) << tag << " " << reply.error.toStdString();
        EXPECT_EQ(reply.body, QByteArray::number(tag));
    }
}

TEST(CurlBatch, ManyRequestsShareAFewConnectionsToTheirServer) {
    // Forty answers held back 100 ms each: never more than sixteen connections at once, and
    // all of them answered well inside the batch's time.
    LoopbackServer server(DelayedRoutes(40, 100));
    std::unique_ptr<HttpBatch> batch = startCurlBatch(5000);
    Answers answers(*batch);
    AskAll(*batch, server, 40);
    ASSERT_TRUE(answers.waitFor(40, 8000));
    for (const auto& [tag, reply] : answers.byTag)
        EXPECT_TRUE(reply.ok()) << tag << " " << reply.error.toStdString();
    EXPECT_GT(server.peakConnections(), 1);
    EXPECT_LE(server.peakConnections(), 16);
}

TEST(CurlBatch, TheTimeLimitGivesUpWhatIsStillRunningAndWhatComesAfter) {
    LoopbackServer server({{path(1), {200, "fast"}}, {path(2), {200, "never", 0, true}}});
    // The 400 ms limit covers the whole batch: route 1 answers at once, while route 2's reply
    // never comes and ends as kHttpTimedOut.
    std::unique_ptr<HttpBatch> batch = startCurlBatch(400);
    Answers answers(*batch);
    batch->get(1, url(server, 1));
    batch->get(2, url(server, 2));
    ASSERT_TRUE(answers.waitFor(2, 5000));
    EXPECT_TRUE(answers.byTag.find(1)->second.ok());
    const HttpReply& stalled = answers.byTag.find(2)->second;
    EXPECT_FALSE(stalled.received);
    EXPECT_EQ(stalled.error, kHttpTimedOut);

    // The limit is already spent, so this request is answered as timed out without being sent, as
    // the server's count of two shows.
    batch->get(3, url(server, 1));
    ASSERT_TRUE(answers.waitFor(3, 5000));
    EXPECT_EQ(answers.byTag.find(3)->second.error, kHttpTimedOut);
    EXPECT_EQ(server.requests().size(), 2u) << "nothing is sent once the time is up";
}

TEST(CurlBatch, ACancelledBatchAnswersNothingMore) {
    LoopbackServer server({{path(1), {200, "slow", 300}}, {path(2), {200, "never", 0, true}}});
    std::unique_ptr<HttpBatch> batch = startCurlBatch(5000);
    Answers answers(*batch);
    batch->get(1, url(server, 1));
    batch->get(2, url(server, 2));
    // Waiting until the server has seen both requests makes cancel hit requests already in flight.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 2; }, 5000));
    batch->cancel();
    batch->get(3, url(server, 1));
    // 500 ms is longer than the slow route's 300 ms delay, so any answer not stopped by cancel
    // would have arrived by now.
    QTest::qWait(500);
    EXPECT_EQ(answers.count, 0);
}

TEST(CurlBatch, ABatchDestroyedWithRequestsRunningDeliversNothing) {
    LoopbackServer server({{path(1), {200, "soon"}}, {path(2), {200, "never", 0, true}}});
    int delivered = 0;
    {
        std::unique_ptr<HttpBatch> batch = startCurlBatch(5000);
        // This connection has no context object, so the count stays reachable after the batch is
        // gone.
        QObject::connect(batch.get(), &HttpBatch::replied, [&delivered] { ++delivered; });
        batch->get(1, url(server, 1));
        batch->get(2, url(server, 2));
        // Without a turn of the event loop, the first answer waits in the batch's queue, not
        // yet delivered, when the batch goes.
        for (int waited = 0; server.requests().size() < 2 && waited < 5000; waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(server.requests().size(), 2u);
        // Route 1 answers without delay, so its reply can reach the batch's queue during this
        // pause while the loop stays still.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The loop turns only after the batch is destroyed, so a queued reply would be delivered now
    // if destruction had not dropped it.
    QTest::qWait(100);
    EXPECT_EQ(delivered, 0);
}

}  // namespace
}  // namespace pelmora::platform
