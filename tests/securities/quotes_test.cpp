/*
 * Tests the one-at-a-time quote functions and their helpers. ParseQuoteReply reads a price from a
 * reply body. FetchStockQuote asks only the market a code belongs to, and FetchQuoteAnyMarket
 * tries Shenzhen and then Shanghai. NetworkErrorText turns connection errors into Chinese text.
 * The installed HttpClient receives the per-request time-out. A loopback server serves a scripted
 * status and body for each path and records the paths asked for, so the tests check both the
 * results and which requests were made.
 */
#include "securities/quotes.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QRegularExpression>

#include "platform/http.h"
#include "platform/registry.h"
#include "securities/securities_fixture.h"
#include "securities/stock_holding_book.h"
#include "support/loopback_server.h"

namespace pelmora::securities::test {
namespace {

using pelmora::test::LoopbackServer;

using Requests = std::vector<std::string>;

std::string quotePath(const char* symbol) {
    return std::string("/d/quotes.csv?s=") + symbol + "&f=slc1wop";
}

// Only a number between an opening and a closing tag counts, and surrounding spaces are allowed. A
// missing tag, N/A, a comma decimal, a negative number, inf or an empty body all give 0. In
// "</b>1<b>2</b>" the stray closing tag before the 1 is skipped and 2 is read.
TEST(ParseQuoteReply, ReadsThePriceBetweenTheTagsOnly) {
    const QLocale saved;
    // The German locale writes decimals with a comma, so this shows parsing ignores the default
    // locale: "12.34" still gives 12.34 and "1,5" still gives 0.
    QLocale::setDefault(QLocale(QLocale::German));  // a comma locale changes nothing
    const struct {
        const char* body;
        double price;
    } cases[] = {
        {"<b>12.34</b>", 12.34},
        {"\"000001.SZ\",\"x\",\"<b>7.5</b>\"", 7.5},
        {"<b> 8 </b>", 8},
        {"12.34", 0},
        {"<b>N/A</b>", 0},
        {"<b>12.34", 0},
        {"12.34</b>", 0},
        {"</b>1<b>2</b>", 2},
        {"<b>1,5</b>", 0},
        {"<b>-3</b>", 0},
        {"<b>inf</b>", 0},
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ParseQuoteReply(c.body), c.price) << c.body;
    // Restores the default locale so that later tests do not parse under the German one.
    QLocale::setDefault(saved);
}

class QuotesTest : public SecuritiesTest {
protected:
    void useServer(const QString& base) { platform::WriteRegSetting(kQuoteServerSetting, base); }
};

TEST_F(QuotesTest, EachServedCaseGivesAPriceNoPriceOrAFailure) {
    LoopbackServer server({
        {quotePath("000001.SZ"), {200, "<b>12.34</b>"}},
        {quotePath("600000.SS"), {200, "<b>N/A</b>"}},
        {quotePath("000002.SZ"), {200, "12.34"}},
        {quotePath("000003.SZ"), {404, "<b>1.00</b>"}},
        {quotePath("600003.SS"), {500, "<b>1.00</b>"}},
    });
    // The trailing slash on the base still yields the same recorded paths as quotePath, so no
    // doubled slash reaches the server.
    useServer(server.base() + QStringLiteral("/"));
    const struct {
        const char* code;
        double price;
        bool failed;
    } cases[] = {
        {"000001", 12.34, false}, {"600000", 0, false}, {"000002", 0, false},
        {"000003", 0, true},      {"600003", 0, true},  {"900901", 0, false},
        {"300750", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const QuoteResult r = FetchStockQuote(QString::fromLatin1(c.code));
        EXPECT_DOUBLE_EQ(r.price, c.price);
        EXPECT_EQ(r.failed, c.failed);
        EXPECT_EQ(r.error.isEmpty(), !c.failed);
    }
    // Only five paths appear: 000-codes go to .SZ and 600-codes to .SS, and the other two codes
    // cause no request at all.
    EXPECT_EQ(server.requests(),
              (Requests{quotePath("000001.SZ"), quotePath("600000.SS"), quotePath("000002.SZ"),
                        quotePath("000003.SZ"), quotePath("600003.SS")}))
        << "codes of other markets are not asked for";
}

TEST_F(QuotesTest, AnyMarketAsksShenzhenFirstThenShanghai) {
    LoopbackServer server({
        {quotePath("510050.SZ"), {200, "<b>N/A</b>"}},
        {quotePath("510050.SS"), {200, "<b>2.5</b>"}},
        {quotePath("159915.SZ"), {200, "<b>1.2</b>"}},
        {quotePath("159915.SS"), {200, "<b>9.9</b>"}},
        {quotePath("500001.SZ"), {500, ""}},
    });
    useServer(server.base());
    // 510050 gets N/A from Shenzhen, so Shanghai is asked and gives 2.5. 159915 answers on
    // Shenzhen, so its Shanghai price of 9.9 is never requested. A failed Shenzhen request for
    // 500001 ends the search without asking Shanghai.
    EXPECT_DOUBLE_EQ(FetchQuoteAnyMarket(QStringLiteral("510050")).price, 2.5);
    EXPECT_DOUBLE_EQ(FetchQuoteAnyMarket(QStringLiteral("159915")).price, 1.2);
    EXPECT_TRUE(FetchQuoteAnyMarket(QStringLiteral("500001")).failed);
    EXPECT_EQ(server.requests(), (Requests{quotePath("510050.SZ"), quotePath("510050.SS"),
                                           quotePath("159915.SZ"), quotePath("500001.SZ")}));
}

TEST_F(QuotesTest, ARefusedConnectionIsAFailure) {
    // refusingBase gives an address with nothing listening, so the connection itself fails rather
    // than returning a status.
    useServer(LoopbackServer::refusingBase());
    const QuoteResult r = FetchQuoteAnyMarket(QStringLiteral("000001"));
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.error, QStringLiteral("无法连接到服务器"))
        << "said in Chinese, not in libcurl's English";
}

// Whatever libcurl answers, the user reads why in Chinese, once: the caller says what failed.
TEST(NetworkErrorTextTest, EveryFailureIsToldInChinese) {
    static const QRegularExpression latinWord(QStringLiteral("[A-Za-z]{2,}"));
    // Checks every libcurl code from 1 to 100. None of the texts may contain the word for failure,
    // because callers put kQuoteFailed in front of them, as the last check shows. None may contain
    // a Latin word of two or more letters.
    for (int code = 1; code <= 100; ++code) {
        const QString text = platform::NetworkErrorText(code);
        EXPECT_FALSE(text.contains(QStringLiteral("失败"))) << code << ": " << text.toStdString();
        EXPECT_FALSE(latinWord.match(text).hasMatch()) << code << ": " << text.toStdString();
    }
    // 28 is libcurl's operation time-out code, the same text the stalled-server test expects.
    EXPECT_EQ(platform::NetworkErrorText(28), QStringLiteral("网络请求超时"));
    EXPECT_EQ(platform::NetworkErrorText(6), QStringLiteral("找不到服务器，请检查服务器地址和网络"));
    EXPECT_EQ(kQuoteFailed + platform::NetworkErrorText(56), QStringLiteral("获取最新股价失败：网络连接中断"));
}

// Hands every request to libcurl with a short time-out and records the time-out asked for.
class ShortTimeoutClient final : public platform::HttpClient {
public:
    // Records the time-out the quote code asked for, but makes the real request with 300 ms so
    // that a 3000 ms stall fails quickly.
    platform::HttpReply get(const QString& url, int timeoutMs) override {
        asked.push_back(timeoutMs);
        return platform::curlHttpClient().get(url, 300);
    }
    // Batches go unchanged to the real libcurl batch.
    std::unique_ptr<platform::HttpBatch> startBatch(int overallMs) override {
        return platform::startCurlBatch(overallMs);
    }
    std::vector<int> asked;
};

TEST_F(QuotesTest, AStalledServerTimesOut) {
    LoopbackServer server({{quotePath("000001.SZ"), {200, "<b>12.34</b>", 3000}}});
    useServer(server.base());
    ShortTimeoutClient client;
    // The client is installed just for this call and removed before the checks, so a failing
    // EXPECT cannot leave it installed for later tests.
    platform::installHttpClient(&client);
    const auto started = std::chrono::steady_clock::now();
    const QuoteResult r = FetchStockQuote(QStringLiteral("000001"));
    const auto waited = std::chrono::steady_clock::now() - started;
    platform::installHttpClient(nullptr);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.error, QStringLiteral("网络请求超时"));
    // Returning in under 2 s shows the 300 ms limit applied rather than the server's 3000 ms
    // delay.
    EXPECT_LT(waited, std::chrono::seconds(2));
    // The quote asked exactly once, with the library's standard per-request time-out.
    EXPECT_EQ(client.asked, std::vector<int>{platform::kHttpTimeoutMs});
}

}  // namespace
}  // namespace pelmora::securities::test
