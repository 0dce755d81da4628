#include "engine/row.h"

#include <atomic>
#include <limits>
#include <new>

#include "base/status.h"
#include "engine/schema.h"

namespace pelmora::engine {

namespace {
std::atomic<uint64_t> gNextRowId{1};
}

uint64_t newRowId() { return gNextRowId.fetch_add(1, std::memory_order_relaxed); }

uint64_t reserveRowIds(uint64_t count) {
    uint64_t first = gNextRowId.load(std::memory_order_relaxed);
    do {
        if (count > std::numeric_limits<uint64_t>::max() - first) return 0;
    } while (!gNextRowId.compare_exchange_weak(first, first + count, std::memory_order_relaxed));
    return first;
}

RowWriter::RowWriter(uint32_t nfields, size_t tailBytes, uint64_t rowId) : capacity_(tailBytes) {
    const size_t bitmapBytes = (nfields + 7) / 8;
    const size_t total = sizeof(Row) + bitmapBytes + size_t(nfields) * 8 + tailBytes;
    char* mem = static_cast<char*>(::operator new(total));
    row_ = new (mem) Row();
    row_->rowId_ = rowId;
    row_->nfields_ = nfields;
    row_->tailBytes_ = uint32_t(tailBytes);
    bits_ = reinterpret_cast<unsigned char*>(row_ + 1);
    std::memset(bits_, 0xFF, bitmapBytes);
    slots_ = reinterpret_cast<char*>(bits_ + bitmapBytes);
    std::memset(slots_, 0, size_t(nfields) * 8);
    tail_ = slots_ + size_t(nfields) * 8;
}

RowWriter::~RowWriter() {
    if (row_) Row::destroy(row_);
}

void RowWriter::markPresent(int f) { bits_[f >> 3] &= uint8_t(~(1u << (f & 7))); }

void RowWriter::setInt(int f, int64_t v) {
    std::memcpy(slots_ + size_t(f) * 8, &v, 8);
    markPresent(f);
}

void RowWriter::setFloat(int f, double v) {
    std::memcpy(slots_ + size_t(f) * 8, &v, 8);
    markPresent(f);
}

void RowWriter::setBytes(int f, const char* data, uint32_t len) {
    if (used_ + size_t(len) > capacity_) throw EngineError("row tail overflow");
    if (len) std::memcpy(tail_ + used_, data, len);
    std::memcpy(slots_ + size_t(f) * 8, &used_, 4);
    std::memcpy(slots_ + size_t(f) * 8 + 4, &len, 4);
    used_ += len;
    markPresent(f);
}

RowPtr RowWriter::finish() {
    // Bits of the padding beyond the last field stay set; isNull never reads them.
    Row* r = row_;
    row_ = nullptr;
    return RowPtr(r);
}

RowPtr Row::make(const Schema& schema, const std::vector<Value>& values, uint64_t rowId) {
    const uint32_t n = uint32_t(schema.count());
    if (values.size() != n) throw EngineError("row value count does not match the fields");
    size_t tailBytes = 0;
    for (uint32_t f = 0; f < n; ++f)
        if (values[f].isBytes()) tailBytes += values[f].bytes().size();
    RowWriter w(n, tailBytes, rowId);
    for (uint32_t f = 0; f < n; ++f) {
        const Value& v = values[f];
        if (v.isNull()) continue;
        const FieldType t = schema.at(int(f)).type;
        const std::string& name = schema.at(int(f)).name;
        if (isBytesType(t)) {
            if (!v.isBytes()) throw EngineError("bytes expected for field " + name);
            w.setBytes(int(f), v.bytes().data(), uint32_t(v.bytes().size()));
        } else if (isFloatType(t)) {
            if (v.isFloat()) w.setFloat(int(f), v.floatValue());
            else if (v.isInt()) w.setFloat(int(f), double(v.intValue()));
            else throw EngineError("number expected for field " + name);
        } else {
            if (v.isInt()) w.setInt(int(f), v.intValue());
            else if (v.isBool()) w.setInt(int(f), v.boolValue() ? 1 : 0);
            else throw EngineError("integer expected for field " + name);
        }
    }
    return w.finish();
}

namespace {
Row* copyOf(const Row& row, size_t body) {
    char* mem = static_cast<char*>(::operator new(sizeof(Row) + body));
    Row* copy = new (mem) Row(row);
    std::memcpy(copy + 1, &row + 1, body);
    return copy;
}
}  // namespace

RowPtr Row::withId(const Row& row, uint64_t rowId) {
    Row* copy = copyOf(row, row.bodyBytes());
    copy->rowId_ = rowId;
    copy->refs_ = 0;
    return RowPtr(copy);
}

RowPtr Row::withFloatAt(const Row& row, int f, double v) {
    Row* copy = copyOf(row, row.bodyBytes());
    copy->refs_ = 0;
    auto* bits = reinterpret_cast<unsigned char*>(copy + 1);
    bits[f >> 3] &= uint8_t(~(1u << (f & 7)));
    std::memcpy(const_cast<char*>(copy->slot(f)), &v, 8);
    return RowPtr(copy);
}

RowPtr Row::withBytesAt(const Row& row, const Schema& schema, int f, std::string_view bytes) {
    const uint32_t n = row.nfields_;
    const size_t old = row.isNull(f) ? 0 : row.bytesAt(f).size();
    RowWriter w(n, row.tailBytes_ - old + bytes.size(), row.rowId_);
    for (int i = 0; i < int(n); ++i) {
        if (i == f) {
            if (!bytes.empty()) w.setBytes(i, bytes.data(), uint32_t(bytes.size()));
        } else if (row.isNull(i)) {
            continue;
        } else if (isBytesType(schema.at(i).type)) {
            const std::string_view cell = row.bytesAt(i);
            w.setBytes(i, cell.data(), uint32_t(cell.size()));
        } else {
            w.setInt(i, row.intAt(i));  // the slot's eight bytes, whatever the cell kind
        }
    }
    return w.finish();
}

void Row::destroy(const Row* r) {
    r->~Row();
    ::operator delete(const_cast<Row*>(r));
}

bool Row::sameCells(const Row& other, const Schema& schema) const {
    if (nfields_ != other.nfields_) return false;
    for (int f = 0; f < int(nfields_); ++f) {
        const bool null = isNull(f);
        if (null != other.isNull(f)) return false;
        if (null) continue;
        if (isBytesType(schema.at(f).type)) {
            if (bytesAt(f) != other.bytesAt(f)) return false;
        } else if (std::memcmp(slot(f), other.slot(f), 8) != 0) {
            return false;
        }
    }
    return true;
}

Value Row::valueAt(int f, FieldType t) const {
    if (isNull(f)) return Value();
    if (isBytesType(t)) return Value(std::string(bytesAt(f)));
    if (isFloatType(t)) return Value(floatAt(f));
    if (t == FieldType::Boolean) return Value(boolAt(f));
    return Value(intAt(f));
}

}  // namespace pelmora::engine
