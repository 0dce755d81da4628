/*
 * Updates the StockCode table from the quote server's stock list in three steps. UpdateStockList
 * fetches the document, ParseStockListDocument turns it into entries or refuses it as a whole, and
 * ApplyStockList merges the entries into the loaded table. One save follows, made only when a row
 * changed. readInfo and xmlReason serve the parser, and StockListUpdateMessage turns the outcome
 * into text for the user.
 */
#include "securities/stock_list_update.h"

#include <QHash>
#include <QXmlStreamReader>

#include "base/gbk.h"
#include "platform/seams.h"
#include "platform/text.h"
#include "securities/quotes.h"
#include "securities/stock_lists.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::securities {

namespace {

// The text of the current element's child elements by name, the reader left after its end.
void readInfo(QXmlStreamReader& xml, QString& code, QString& name) {
    // A repeated Code or Name keeps its last occurrence; nested children inside them are skipped,
    // and any other child is skipped whole.
    while (xml.readNextStartElement()) {
        if (xml.name() == u"Code")
            code = xml.readElementText(QXmlStreamReader::SkipChildElements);
        else if (xml.name() == u"Name")
            name = xml.readElementText(QXmlStreamReader::SkipChildElements);
        else
            xml.skipCurrentElement();
    }
}

// Why the XML reader stopped, in words for the user (the reader's own texts are English).
QString xmlReason(const QXmlStreamReader& xml) {
    // Not-well-formed, custom and no-error all fall through to the general wording.
    switch (xml.error()) {
        case QXmlStreamReader::PrematureEndOfDocumentError:
            return QStringLiteral("文档不完整");
        case QXmlStreamReader::UnexpectedElementError:
            return QStringLiteral("含有不应出现的元素");
        case QXmlStreamReader::NotWellFormedError:
        case QXmlStreamReader::CustomError:
        case QXmlStreamReader::NoError:
            break;
    }
    return QStringLiteral("不是格式正确的XML文档");
}

}  // namespace

ParsedStockList ParseStockListDocument(const QByteArray& document) {
    ParsedStockList parsed;
    QXmlStreamReader xml(document);
    if (!xml.readNextStartElement()) {
        // With no document element, non-blank input gets the reader's reason; blank or
        // whitespace-only input is reported as empty.
        parsed.error = xml.hasError() && !document.trimmed().isEmpty() ? xmlReason(xml)
                                                                       : QStringLiteral("文档为空");
        return parsed;
    }
    while (xml.readNextStartElement()) {
        if (xml.name() != u"Info") {
            xml.skipCurrentElement();
            continue;
        }
        QString code, name;
        readInfo(xml, code, name);
        // mid(2) drops the market prefix, so " sz000001 " becomes "000001"; a code too short to
        // leave six characters is passed over.
        code = code.trimmed().mid(2);
        // The name is trimmed before the 12-byte cut, so blanks around it do not use up bytes.
        name = gbk::cutText(name.trimmed(), 12);
        if (code.size() == 6 && IsDigits(code) && !name.isEmpty())
            parsed.entries.push_back({code, name});
    }
    // Whatever follows the document element must still be well-formed.
    while (!xml.atEnd()) xml.readNext();
    // An error anywhere, even after good entries, drops every entry, so a partial list is never
    // applied; the message gives the line number.
    if (xml.hasError()) {
        parsed.entries.clear();
        parsed.error = QStringLiteral("第%1行：%2").arg(xml.lineNumber()).arg(xmlReason(xml));
        return parsed;
    }
    parsed.ok = true;
    return parsed;
}

StockListChanges ApplyStockList(engine::Dataset& ds, const std::vector<StockListEntry>& entries) {
    StockListChanges changes;
    // Filter and index order are cleared so the walk sees every stored row.
    ds.setFiltered(false);
    ds.setIndexFieldNames({});
    QHash<QString, int> rowOf;
    // Maps each stored code to its record number; when a code is stored twice, the later row wins.
    for (ds.first(); !ds.eof(); ds.next()) rowOf.insert(ds.field("StockCode").asString(), ds.recNo());
    for (const StockListEntry& e : entries) {
        const QString py = PinyinInitials(e.name);
        const QString market = StockTypeOf(e.code);
        const auto found = rowOf.constFind(e.code);
        if (found == rowOf.constEnd()) {
            ds.append();
            ds.field("StockCode").setAsString(e.code);
            ++changes.added;
        } else {
            ds.setRecNo(*found);
            // An identical row is neither edited nor counted, so a repeated update with the same
            // list reports 0 changed.
            if (ds.field("StockName").asString() == e.name && ds.field("StockPY").asString() == py &&
                ds.field("StockType").asString() == market)
                continue;
            ds.edit();
            ++changes.changed;
        }
        ds.field("StockName").setAsString(e.name);
        ds.field("StockPY").setAsString(py);
        ds.field("StockType").setAsString(market);
        ds.post();
        // A new code is remembered, so a duplicate later in the list updates the appended row
        // instead of appending a second one.
        if (found == rowOf.constEnd()) rowOf.insert(e.code, ds.recNo());
    }
    return changes;
}

StockListUpdate UpdateStockList() {
    StockListUpdate update;
    const platform::HttpReply reply =
        platform::httpClient().get(QuoteServer() + kStockListPath, platform::kHttpTimeoutMs);
    if (!reply.ok()) {
        update.error = reply.error;
        return update;
    }
    const ParsedStockList parsed = ParseStockListDocument(reply.body);
    if (!parsed.ok) {
        update.error = QStringLiteral("股票代码表格式错误（%1）").arg(parsed.error);
        return update;
    }
    engine::Dataset ds;
    // The empty filter loads the whole table.
    if (!ui::LoadTable(ds, kStockCodeTable, QString()) || !ds.active()) {
        update.error = QStringLiteral("无法读取股票代码表");
        return update;
    }
    update.changes = ApplyStockList(ds, parsed.entries);
    // Saves only when a row changed; a failed save reports no changes, because nothing was stored.
    if (ds.hasChanges() && !ui::SaveTable(ds, kStockCodeTable)) {
        update.error = QStringLiteral("无法保存股票代码表");
        update.changes = {};
        return update;
    }
    update.ok = true;
    return update;
}

QString StockListUpdateMessage(const StockListUpdate& update) {
    // The failure text wraps the step's own error, for example the HTTP error or the format
    // reason.
    if (!update.ok) return QStringLiteral("股票代码表更新失败：%1").arg(update.error);
    return QStringLiteral("股票代码表更新完成：新增%1条，修改%2条。")
        .arg(update.changes.added)
        .arg(update.changes.changed);
}

}  // namespace pelmora::securities
