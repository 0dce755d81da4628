#pragma once
// The online update of the shared stock list: the stock-list document <server>/StockCode.Xml is
// read as a whole first and applied to the StockCode table in one save, so an update that fails
// anywhere leaves the table as it was. Every outcome is reported to the caller.
//
// The document: a document element whose "Info" children each hold a "Code" (two characters of
// market prefix, then the code: "sz000001") and a "Name"; anything else in it (comments, other
// elements) is passed over.

#include <QByteArray>
#include <QString>
#include <vector>

#include "engine/dataset.h"

namespace pelmora::securities {

inline const QString kStockListPath = QStringLiteral("/StockCode.Xml");

struct StockListEntry {
    QString code;  // six digits
    QString name;  // at most 12 GBK bytes, cut on a character boundary
};

struct ParsedStockList {
    bool ok = false;
    QString error;  // why the document was refused
    std::vector<StockListEntry> entries;
};

// Reads the document (UTF-8 unless its declaration says otherwise). Entries whose code is not six
// digits after the prefix, or whose name is empty, are passed over; a document that is not
// well-formed XML is refused as a whole.
ParsedStockList ParseStockListDocument(const QByteArray& document);

struct StockListChanges {
    int added = 0;
    int changed = 0;  // rows whose name, pinyin initials or market were different
};

// Applies the entries to the whole stock list held in ds (its filter is switched off): a code the
// list holds gets the name, PinyinInitials(name) and StockTypeOf(code); a new code is appended
// with the same. Posts every row; saves nothing.
StockListChanges ApplyStockList(engine::Dataset& ds, const std::vector<StockListEntry>& entries);

struct StockListUpdate {
    bool ok = false;
    QString error;
    StockListChanges changes;
};

// Fetches the document from the quote server, applies it to the stored StockCode table and saves
// it in one go. Nothing is changed when any step fails.
StockListUpdate UpdateStockList();

// The message for the user: what was added and changed, or why the update failed.
QString StockListUpdateMessage(const StockListUpdate& update);

}  // namespace pelmora::securities
