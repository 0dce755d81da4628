#pragma once
// An immutable, packed table row.
//
// A row is one allocation: a header, a null bitmap, one 8-byte slot per field and a tail with
// the bytes of string, memo and blob cells (their slot holds offset and length into the tail).
// Rows are never changed once built: an edit builds a new row with the same row id. The store
// and every dataset of a table share row objects, so a loaded table costs one copy of its rows.
// Reference counts are not atomic: rows belong to the one thread that runs the program.

#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/value.h"

namespace pelmora::engine {

class Schema;
class RowPtr;

// A set of field positions of one table.
class FieldSet {
public:
    void add(int f) {
        const size_t word = size_t(f) / 64;
        if (word < 2) {
            low_[word] |= uint64_t(1) << (f % 64);
            return;
        }
        if (more_.size() < word - 1) more_.resize(word - 1, 0);
        more_[word - 2] |= uint64_t(1) << (f % 64);
    }
    bool has(int f) const {
        const size_t word = size_t(f) / 64;
        if (word < 2) return (low_[word] >> (f % 64) & 1) != 0;
        return word - 2 < more_.size() && (more_[word - 2] >> (f % 64) & 1) != 0;
    }
    bool empty() const {
        if (low_[0] || low_[1]) return false;
        for (uint64_t w : more_)
            if (w) return false;
        return true;
    }

private:
    uint64_t low_[2] = {0, 0};    // fields 0 to 127, held without an allocation
    std::vector<uint64_t> more_;  // fields from 128 on
};

class Row {
public:
    // Builds a row from one value per field of the schema (null, or the cell kind of the field's
    // type; the caller converts beforehand). rowId identifies the row across edits.
    static RowPtr make(const Schema& schema, const std::vector<Value>& values, uint64_t rowId);
    // Same row contents under another row id.
    static RowPtr withId(const Row& row, uint64_t rowId);
    // The same row (same id) with the float cell f set to v; the caller checks the field's type.
    static RowPtr withFloatAt(const Row& row, int f, double v);
    // The same row (same id) with the bytes cell f holding `bytes`, null when they are empty;
    // the caller checks the field's type (a string, memo or blob field of `schema`).
    static RowPtr withBytesAt(const Row& row, const Schema& schema, int f, std::string_view bytes);

    uint64_t rowId() const { return rowId_; }
    int fieldCount() const { return int(nfields_); }
    bool isNull(int f) const { return (bitmap()[f >> 3] >> (f & 7) & 1) != 0; }
    int64_t intAt(int f) const {
        int64_t v;
        std::memcpy(&v, slot(f), 8);
        return v;
    }
    double floatAt(int f) const {
        double v;
        std::memcpy(&v, slot(f), 8);
        return v;
    }
    bool boolAt(int f) const { return intAt(f) != 0; }
    std::string_view bytesAt(int f) const {
        uint32_t off, len;
        std::memcpy(&off, slot(f), 4);
        std::memcpy(&len, slot(f) + 4, 4);
        return std::string_view(tail() + off, len);
    }
    // The cell as a Value of the kind that the field type holds (null when null).
    Value valueAt(int f, FieldType t) const;
    // True when both rows (of the same schema) hold the same cells: the same nulls, the same
    // bytes and bit-identical numbers. Row ids are not compared.
    bool sameCells(const Row& other, const Schema& schema) const;
    // The same for the cell of one field.
    bool sameCellAt(const Row& other, int f, const Schema& schema) const;
    // True when both rows hold the same bytes behind their slots (the bytes of their text, memo
    // and blob cells, in field order).
    bool sameTail(const Row& other) const;
    // The fields whose cells differ between two rows of one schema.
    static FieldSet changedFields(const Row& before, const Row& after, const Schema& schema);
    // A row with base's id holding the cells of `from` in the given fields and those of `base`
    // in the others.
    static RowPtr overlay(const Row& base, const Row& from, const FieldSet& fields,
                          const Schema& schema);

    void ref() const { ++refs_; }
    void unref() const {
        if (--refs_ == 0) destroy(this);
    }

private:
    Row() = default;
    static void destroy(const Row* r);
    const unsigned char* bitmap() const { return reinterpret_cast<const unsigned char*>(this + 1); }
    size_t bitmapBytes() const { return (nfields_ + 7) / 8; }
    const char* slot(int f) const {
        return reinterpret_cast<const char*>(this + 1) + bitmapBytes() + size_t(f) * 8;
    }
    size_t bodyBytes() const { return bitmapBytes() + size_t(nfields_) * 8 + tailBytes_; }
    const char* tail() const {
        return reinterpret_cast<const char*>(this + 1) + bitmapBytes() + size_t(nfields_) * 8;
    }

    friend class RowWriter;
    uint64_t rowId_ = 0;
    mutable uint32_t refs_ = 0;
    uint32_t nfields_ = 0;
    uint32_t tailBytes_ = 0;
};

// Builds one row in place: the fast path for decoders. Every field starts null; bytes cells
// must be set in field order and their total must not exceed the tail size given.
class RowWriter {
public:
    RowWriter(uint32_t nfields, size_t tailBytes, uint64_t rowId);
    ~RowWriter();
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;

    void setInt(int f, int64_t v);
    void setFloat(int f, double v);
    void setBytes(int f, const char* data, uint32_t len);
    RowPtr finish();

private:
    void markPresent(int f);
    Row* row_;
    unsigned char* bits_;
    char* slots_;
    char* tail_;
    uint32_t used_ = 0;
    size_t capacity_;
};

// Owning handle of a row (intrusive reference count).
class RowPtr {
public:
    RowPtr() = default;
    explicit RowPtr(const Row* r) : p_(r) {
        if (p_) p_->ref();
    }
    RowPtr(const RowPtr& o) : p_(o.p_) {
        if (p_) p_->ref();
    }
    RowPtr(RowPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    RowPtr& operator=(RowPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~RowPtr() {
        if (p_) p_->unref();
    }
    const Row* get() const { return p_; }
    const Row* operator->() const { return p_; }
    const Row& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const RowPtr& o) const { return p_ == o.p_; }

private:
    const Row* p_ = nullptr;
};

// A fresh row id, unique within the process (safe to call from several threads).
uint64_t newRowId();
// The first of `count` consecutive fresh row ids, for decoders that number rows in advance.
// 0, with nothing reserved, when so many ids do not exist: the process-wide counter never moves
// backwards.
uint64_t reserveRowIds(uint64_t count);

}  // namespace pelmora::engine
