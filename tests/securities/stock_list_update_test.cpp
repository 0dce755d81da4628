/*
 * Checks the stock code list update. UpdateStockList fetches StockCode.Xml from the quote server
 * base held in a registry setting, parses it with ParseStockListDocument and merges the entries
 * into the stock code table. StockListUpdateMessage turns the outcome into the text shown to the
 * user. A local loopback server answers with a good document, a cut one, an error status, a
 * missing path or no connection. Every failure must leave the stored table exactly as it was.
 */
#include "securities/stock_list_update.h"

#include <gtest/gtest.h>

#include "platform/http.h"
#include "platform/registry.h"
#include "securities/quotes.h"
#include "securities/securities_fixture.h"
#include "securities/stock_lists.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"
#include "support/loopback_server.h"

namespace pelmora::securities::test {
namespace {

using pelmora::test::LoopbackServer;

using Rows = std::vector<QString>;

// Every stored stock as "code name py market", in stored order.
Rows storedStocks() {
    Rows out;
    engine::Dataset ds;
    EXPECT_TRUE(ui::LoadTable(ds, kStockCodeTable, QString()));
    // The helper returns a value, so it records failures with EXPECT rather than ASSERT.
    for (ds.first(); !ds.eof(); ds.next())
        out.push_back(QStringList{ds.field("StockCode").asString(), ds.field("StockName").asString(),
                                  ds.field("StockPY").asString(), ds.field("StockType").asString()}
                          .join(QLatin1Char(' ')));
    return out;
}

// The parser drops part of this document. It skips the comment and the Notice element, and ignores
// child order and the extra child. It drops codes of four digits or of letters and the entry with
// an empty name, and it shortens the eight-character name.
const QByteArray kGoodDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<StockList>
  <!-- 每日更新 -->
  <Info><Code>sz000001</Code><Name>平安银行</Name></Info>
  <Notice>维护中</Notice>
  <Info><Code>sh600036</Code><Name>招商银行</Name></Info>
  <Info><Name>中国平安</Name><Code>sh601318</Code><Extra/></Info>
  <Info><Code>sz2000</Code><Name>短代码</Name></Info>
  <Info><Code>shABCDEF</Code><Name>字母代码</Name></Info>
  <Info><Code>sz000002</Code><Name></Name></Info>
  <Info><Code>sh600999</Code><Name>一二三四五六七八</Name></Info>
</StockList>
)";

class StockListUpdateTest : public SecuritiesTest {
protected:
    // Seeds two stored codes before each test: 000001 under an older name and 600036 exactly as
    // the server gives it. The table as it then stands is kept in before for the failure checks.
    void SetUp() override {
        SecuritiesTest::SetUp();
        engine::Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, kStockCodeTable, QString()));
        const char* rows[][4] = {{"000001", "深发展Ａ", "SFZA", "深市股票"},
                                 {"600036", "招商银行", "ZSYX", "沪市股票"}};
        for (const auto& r : rows) {
            ds.append();
            ds.field("StockCode").setAsString(QString::fromUtf8(r[0]));
            ds.field("StockName").setAsString(QString::fromUtf8(r[1]));
            ds.field("StockPY").setAsString(QString::fromUtf8(r[2]));
            ds.field("StockType").setAsString(QString::fromUtf8(r[3]));
            ds.post();
        }
        ASSERT_TRUE(ui::SaveTable(ds, kStockCodeTable));
        before = storedStocks();
    }
    // The update reads its server base from this setting, so each case only has to point it
    // somewhere else.
    void useServer(const QString& base) { platform::WriteRegSetting(kQuoteServerSetting, base); }

    Rows before;
};

TEST_F(StockListUpdateTest, AGoodDocumentUpdatesKnownCodesAndAddsNewOnes) {
    LoopbackServer server({{"/StockCode.Xml", {200, kGoodDocument}}});
    useServer(server.base());
    const StockListUpdate update = UpdateStockList();
    ASSERT_TRUE(update.ok) << update.error.toStdString();
    // 601318 and 600999 are new. Only 000001 counts as changed: its name and StockPY are replaced
    // while its market text stays. 600036 matches and is not counted.
    EXPECT_EQ(update.changes.added, 2);
    EXPECT_EQ(update.changes.changed, 1) << "招商银行 was stored as it is served";
    EXPECT_EQ(storedStocks(), (Rows{QStringLiteral("000001 平安银行 PAYX 深市股票"),
                                    QStringLiteral("600036 招商银行 ZSYX 沪市股票"),
                                    QStringLiteral("601318 中国平安 ZGPA 沪市股票"),
                                    QStringLiteral("600999 一二三四五六 YESSWL 沪市股票")}));
    EXPECT_EQ(StockListUpdateMessage(update), QStringLiteral("股票代码表更新完成：新增2条，修改1条。"));
    EXPECT_EQ(server.requests(), std::vector<std::string>{"/StockCode.Xml"});
}

TEST_F(StockListUpdateTest, AnyFailureLeavesTheListAsItWas) {
    // Cutting the document before the last entry leaves StockList unclosed, so the whole parse
    // fails even though the entries before the cut read fine.
    const QByteArray malformed = kGoodDocument.left(kGoodDocument.indexOf("<Info><Code>sh600999"));
    LoopbackServer server({{"/StockCode.Xml", {200, malformed}}, {"/x/StockCode.Xml", {500, ""}}});
    const struct {
        const char* what;
        QString base;
    } cases[] = {
        {"malformed document", server.base()},
        {"error status", server.base() + QStringLiteral("/x")},
        {"not found", server.base() + QStringLiteral("/none")},
        {"refused connection", LoopbackServer::refusingBase()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        useServer(c.base);
        const StockListUpdate update = UpdateStockList();
        EXPECT_FALSE(update.ok);
        EXPECT_TRUE(StockListUpdateMessage(update).startsWith(QStringLiteral("股票代码表更新失败：")));
        // Whatever the failure, nothing of the update is stored.
        EXPECT_EQ(storedStocks(), before);
    }
}

TEST(ParseStockListDocument, TakesSixDigitCodesAndCutsNamesToTwelveBytes) {
    const ParsedStockList parsed = ParseStockListDocument(kGoodDocument);
    ASSERT_TRUE(parsed.ok);
    QStringList seen;
    // Entries come out in document order, codes without their two-letter prefix.
    for (const StockListEntry& e : parsed.entries) seen << e.code + QLatin1Char(' ') + e.name;
    EXPECT_EQ(seen, (QStringList{QStringLiteral("000001 平安银行"), QStringLiteral("600036 招商银行"),
                                 QStringLiteral("601318 中国平安"),
                                 QStringLiteral("600999 一二三四五六")}));
    // A document cut off inside an element and an empty document are both refused.
    EXPECT_FALSE(ParseStockListDocument("<StockList><Info>").ok);
    EXPECT_FALSE(ParseStockListDocument("").ok);
}

// Why a document is refused is said in Chinese, never in the XML reader's English, and the
// message says 失败 once.
TEST(ParseStockListDocument, SaysWhyADocumentIsRefusedInChinese) {
    // Entities that expand past the reader's limit.
    QByteArray bomb = "<!DOCTYPE StockList [\n<!ENTITY a0 \"aaaaaaaaaa\">\n";
    for (int i = 1; i <= 6; ++i)
        bomb += "<!ENTITY a" + QByteArray::number(i) + " \"" +
                QByteArray("&a" + QByteArray::number(i - 1) + ";").repeated(10) + "\">\n";
    bomb += "]>\n<StockList><Info><Code>sz000001</Code><Name>&a6;</Name></Info></StockList>\n";
    const struct {
        QByteArray document;
        QString error;
    } cases[] = {
        {"", QStringLiteral("文档为空")},
        {"<StockList><Info>", QStringLiteral("第1行：文档不完整")},
        {"<StockList>\n<Info></Code>\n</StockList>", QStringLiteral("第2行：不是格式正确的XML文档")},
        {bomb, QStringLiteral("第10行：不是格式正确的XML文档")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document.left(40).toStdString());
        const ParsedStockList parsed = ParseStockListDocument(c.document);
        EXPECT_FALSE(parsed.ok);
        EXPECT_EQ(parsed.error, c.error);
    }
    StockListUpdate refused;
    // The failure message puts the network error's text after its fixed prefix, unchanged.
    refused.error = platform::NetworkErrorText(7);
    EXPECT_EQ(StockListUpdateMessage(refused), QStringLiteral("股票代码表更新失败：无法连接到服务器"));
}

}  // namespace
}  // namespace pelmora::securities::test
