/*
 * Moves the cursor over view_, the positions of rows_ left visible by filter and order. Each move
 * requires an active dataset and first leaves Edit or Insert through checkBrowseMode, which posts
 * a modified buffer and cancels an untouched one. setCursor clamps the position and sends
 * CurrentChanged. locate and lookup scan the view from the top through valueAt.
 */
#include "engine/dataset.h"

#include "base/gbk.h"

namespace pelmora::engine {

// ---------------------------------------------------------------- navigation

void Dataset::setCursor(int pos) {
    // An empty view leaves no current row (-1) with both ends set. Otherwise the position is
    // clamped, so setRecNo(0) lands on the first row and setRecNo(100) on the last of 5.
    if (view_.empty()) {
        cur_ = -1;
        eof_ = bof_ = true;
    } else {
        cur_ = std::clamp(pos, 0, int(view_.size()) - 1);
        eof_ = bof_ = false;
    }
    notify(DatasetEvent::Kind::CurrentChanged, cur_);
}

const Row* Dataset::currentRow() const {
    return cur_ >= 0 && cur_ < int(view_.size()) ? rows_[view_[size_t(cur_)]].get() : nullptr;
}

void Dataset::checkBrowseMode() {
    if (state_ == State::Edit || state_ == State::Insert) {
        if (modified_) post();
        else cancel();
    }
}

void Dataset::first() {
    requireActive();
    checkBrowseMode();
    setCursor(0);
    bof_ = true;
}

void Dataset::last() {
    requireActive();
    checkBrowseMode();
    setCursor(int(view_.size()) - 1);
    eof_ = true;
}

void Dataset::next() {
    requireActive();
    checkBrowseMode();
    // At the last row eof_ is set and the cursor stays where it is, with no CurrentChanged notice.
    if (view_.empty() || cur_ >= int(view_.size()) - 1) {
        eof_ = true;
        return;
    }
    setCursor(cur_ + 1);
}

void Dataset::prior() {
    requireActive();
    checkBrowseMode();
    if (view_.empty() || cur_ <= 0) {
        bof_ = true;
        return;
    }
    setCursor(cur_ - 1);
}

int Dataset::recordCount() const {
    if (state_ == State::Inactive) return 0;
    return int(view_.size());
}

int Dataset::recNo() const {
    if (peekRow_) return peekPos_ + 1;
    // Positions are one-based. A peeked row reports its view position, which is 0 inside a filter
    // callback. An insert reports its hint, or one past the last row.
    if (state_ == State::Insert) return insertHint_ >= 0 ? insertHint_ + 1 : int(view_.size()) + 1;
    return cur_ + 1;
}

void Dataset::setRecNo(int n) {
    requireActive();
    checkBrowseMode();
    setCursor(n - 1);
}

bool Dataset::locate(std::string_view fieldName, const Value& v) {
    requireActive();
    checkBrowseMode();
    int f = fieldIndex(fieldName);
    if (f < 0) throw EngineError("Field '" + std::string(fieldName) + "' not found");
    // The key is converted to the field's type with no size limit, so text is not cut.
    // Unconvertible text throws EngineError here, whereas lookup returns null instead.
    Value want = coerce(v, defOf(f).type, 0);
    for (size_t i = 0; i < view_.size(); ++i) {
        if (valueAt(int(i), f) == want) {
            setCursor(int(i));
            return true;
        }
    }
    return false;
}

bool Dataset::locate(std::string_view fieldName, const QString& text) {
    return locate(fieldName, Value(gbk::fromUnicode(text)));
}

Value Dataset::lookup(std::string_view keyField, const Value& v, std::string_view resultField) {
    if (!active()) return Value();
    int kf = fieldIndex(keyField), rf = fieldIndex(resultField);
    if (kf < 0 || rf < 0) throw EngineError("lookup field not found");
    Value want;
    try {
        want = coerce(v, defOf(kf).type, 0);
    } catch (const EngineError&) {
        return Value();
    }
    // The first matching row wins; the result is null when none matches.
    for (size_t i = 0; i < view_.size(); ++i)
        if (valueAt(int(i), kf) == want) return valueAt(int(i), rf);
    return Value();
}

}  // namespace pelmora::engine
