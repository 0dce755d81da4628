#include "platform/sheets/sheet_data.h"

#include <algorithm>

#include "platform/sheets/sheet_messages.h"

namespace pelmora::sheets {

int SheetData::lastRow() const {
    settle();
    return lastRow_;
}

int SheetData::lastColumn() const {
    settle();
    return lastColumn_;
}

QString SheetData::cell(int row, int column) const {
    if (row < 1 || column < 1) return QString();
    settle();
    const Entry key{row, column, 0, 0};
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), key, before);
    if (it == entries_.end() || it->row != row || it->column != column) return QString();
    return text_.mid(it->offset, it->length);
}

void SheetData::setCell(int row, int column, QStringView text) {
    if (row < 1 || column < 1) return;
    const Entry entry{row, column, quint32(text_.size()), quint32(text.size())};
    if (settled_) {
        // A cell after every other one keeps the entries settled, and emptying a cell that
        // holds no text changes nothing; anything else (a cell set again, emptied, or out of
        // order) waits for the next look-up.
        const bool last = entries_.empty() || before(entries_.back(), entry);
        if (text.isEmpty() &&
            (last || !std::binary_search(entries_.begin(), entries_.end(), entry, before)))
            return;
        if (last) {
            text_.append(text);
            entries_.push_back(entry);
            lastRow_ = row;
            lastColumn_ = std::max(lastColumn_, column);
            return;
        }
    }
    text_.append(text);
    entries_.push_back(entry);
    settled_ = false;
    // Cells set again and again must not pile up: past twice what the last settling kept,
    // the entries are settled again.
    if (entries_.size() > 2 * settledSize_ + 4096) settle();
}

void SheetData::settle() const {
    if (settled_) return;
    std::stable_sort(entries_.begin(), entries_.end(), before);
    // The last setting of each cell wins; emptied cells go.
    size_t kept = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const bool lastOfCell = i + 1 == entries_.size() || before(entries_[i], entries_[i + 1]);
        if (lastOfCell && entries_[i].length > 0) entries_[kept++] = entries_[i];
    }
    entries_.resize(kept);
    settledSize_ = kept;
    qsizetype used = 0;
    lastRow_ = 0;
    lastColumn_ = 0;
    for (const Entry& e : entries_) {
        used += e.length;
        lastRow_ = e.row;
        lastColumn_ = std::max(lastColumn_, e.column);
    }
    // Text of cells set again or emptied stays in the buffer until it is half of it.
    if (used < text_.size() / 2) {
        QString compact;
        compact.reserve(used);
        for (Entry& e : entries_) {
            const auto offset = quint32(compact.size());
            compact.append(QStringView(text_).mid(e.offset, e.length));
            e.offset = offset;
        }
        text_ = std::move(compact);
    }
    settled_ = true;
}

void SheetData::clear() {
    entries_.clear();
    entries_.shrink_to_fit();
    text_.clear();
    text_.squeeze();
    settled_ = true;
    settledSize_ = 0;
    lastRow_ = 0;
    lastColumn_ = 0;
}

qsizetype SheetData::cellCount() const {
    settle();
    return qsizetype(entries_.size());
}

qint64 SheetData::memoryUsage() const {
    return qint64(entries_.capacity() * sizeof(Entry)) +
           qint64(text_.capacity()) * qint64(sizeof(QChar));
}

Status SheetLimiter::admit(int row, int column, qsizetype length) {
    if (length <= 0) return Status::ok();
    if (row > kMaxSheetRows) return Status::tooLarge(messages::tooManyRows(path_, row));
    if (column > kMaxSheetColumns) return Status::tooLarge(messages::tooManyColumns(path_, column));
    const int rows = std::max(lastRow_, row);
    const int columns = std::max(lastColumn_, column);
    if (qint64(rows) * columns > kMaxSheetCells)
        return Status::tooLarge(messages::tooManyCells(path_, rows, columns));
    if (Status s = admitText(length); !s) return s;
    lastRow_ = rows;
    lastColumn_ = columns;
    return Status::ok();
}

Status SheetLimiter::admitText(qsizetype length) {
    if (text_ + length > kMaxSheetText) return Status::tooLarge(messages::tooMuchText(path_));
    text_ += length;
    return Status::ok();
}

}  // namespace pelmora::sheets
