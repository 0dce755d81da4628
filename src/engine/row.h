#pragma once
// An immutable, packed table row.
//
// A row is one piece of memory: a header, the cells of its fields as its layout places them
// (row_layout.h: each as wide as its type needs, a bytes cell holding where its bytes end), a
// null bitmap and a tail with the bytes of string, memo and blob cells in field order. Rows that
// a decoder builds together share one allocation (RowArena), freed with the last of them.
// Rows are never changed once built: an edit builds a new row with the same row id (the one
// exception, a float cell changed in place by a save, is engine/in_place.h's). The store
// and every dataset of a table share row objects, so a loaded table costs one copy of its rows.
// Reference counts are not atomic: rows belong to the one thread that runs the program.

#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/row_layout.h"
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
    void remove(int f) {
        const size_t word = size_t(f) / 64;
        const uint64_t bit = uint64_t(1) << (f % 64);
        if (word < 2) low_[word] &= ~bit;
        else if (word - 2 < more_.size()) more_[word - 2] &= ~bit;
    }
    // Whether the set holds no field but f.
    bool onlyOf(int f) const {
        FieldSet rest = *this;
        rest.remove(f);
        return rest.empty();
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
    int fieldCount() const { return layout_->fieldCount(); }
    bool isNull(int f) const { return (bitmap()[f >> 3] >> (f & 7) & 1) != 0; }
    // Cells read as the field type holds them; a null cell reads 0 (or empty bytes). intAt of a
    // float cell gives its bits.
    int64_t intAt(int f) const {
        const RowLayout::Cell& c = layout_->cells[size_t(f)];
        const char* p = slots() + c.offset;
        switch (c.kind) {
            case RowLayout::Kind::I8: return int8_t(*p);
            case RowLayout::Kind::I16: return load<int16_t>(p);
            case RowLayout::Kind::I32: return load<int32_t>(p);
            case RowLayout::Kind::End8: return uint8_t(*p);
            case RowLayout::Kind::End16: return load<uint16_t>(p);
            case RowLayout::Kind::End32: return load<uint32_t>(p);
            default: return load<int64_t>(p);
        }
    }
    double floatAt(int f) const {
        const RowLayout::Cell& c = layout_->cells[size_t(f)];
        if (c.kind == RowLayout::Kind::F64) return load<double>(slots() + c.offset);
        return double(intAt(f));
    }
    bool boolAt(int f) const { return intAt(f) != 0; }
    std::string_view bytesAt(int f) const {
        const RowLayout::Cell& c = layout_->cells[size_t(f)];
        if (c.bytesIndex < 0) return {};  // not a bytes field
        const uint32_t end = bytesEnd(c);
        const uint32_t start = c.prevBytes < 0 ? 0 : bytesEnd(layout_->cells[size_t(c.prevBytes)]);
        return std::string_view(tail() + start, end - start);
    }
    // The cell as a Value of the kind that the field type holds (null when null).
    Value valueAt(int f, FieldType t) const;
    // True when both rows (of the same schema) hold the same cells: the same nulls, the same
    // bytes and bit-identical numbers. Row ids are not compared.
    bool sameCells(const Row& other) const;
    // The same for the cell of one field.
    bool sameCellAt(const Row& other, int f) const;
    // True when both rows hold the same bytes behind their slots (the bytes of their text, memo
    // and blob cells, in field order).
    bool sameTail(const Row& other) const;
    // The fields whose cells differ between two rows of one schema.
    static FieldSet changedFields(const Row& before, const Row& after);
    // A row with base's id holding the cells of `from` in the given fields and those of `base`
    // in the others.
    static RowPtr overlay(const Row& base, const Row& from, const FieldSet& fields,
                          const Schema& schema);
    // The layout of this row's memory.
    const RowLayout& layout() const { return *layout_; }
    // The bytes the row takes, header included.
    size_t byteSize() const { return sizeof(Row) + bodyBytes(); }

    void ref() const { ++refs_; }
    void unref() const {
        if (--refs_ == 0) destroy(this);
    }

private:
    Row() = default;
    static void destroy(const Row* r);
    template <typename T>
    static T load(const char* p) {
        T v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    const char* slots() const { return reinterpret_cast<const char*>(this + 1); }
    const unsigned char* bitmap() const {
        return reinterpret_cast<const unsigned char*>(slots() + layout_->slotBytes);
    }
    const char* tail() const { return slots() + layout_->slotBytes + layout_->bitmapBytes; }
    uint32_t bytesEnd(const RowLayout::Cell& c) const {
        const char* p = slots() + c.offset;
        switch (c.kind) {
            case RowLayout::Kind::End8: return uint8_t(*p);
            case RowLayout::Kind::End16: return load<uint16_t>(p);
            default: return load<uint32_t>(p);
        }
    }
    // The tail ends where the last bytes cell ends.
    uint32_t tailBytes() const {
        const auto& bytesFields = layout_->bytesFields;
        return bytesFields.empty() ? 0 : bytesEnd(layout_->cells[bytesFields.back()]);
    }
    size_t bodyBytes() const { return layout_->slotBytes + layout_->bitmapBytes + tailBytes(); }
    // Whether the cell of f reads the same from both rows (neither null).
    bool sameValueAt(const Row& other, int f) const;

    // Rewrites the float cell f where the row lies (null when `null`): only InPlaceCells does,
    // for rows that nobody keeps as they were (engine/in_place.h).
    void writeFloatInPlace(int f, uint64_t bits, bool null) const;
    uint64_t floatBitsAt(int f) const { return load<uint64_t>(slots() + layout_->cells[size_t(f)].offset); }

    friend class RowWriter;
    friend class InPlaceCells;
    uint64_t rowId_ = 0;
    const RowLayout* layout_ = nullptr;
    mutable uint32_t refs_ = 0;
    // How far into its arena block the row starts; 0 for a row allocated on its own.
    uint32_t blockOffset_ = 0;
};

// Places the rows that one decoder builds one after another in shared blocks instead of an
// allocation each; a block is freed with the last of its rows (or with the arena, when none of
// its rows was kept). An arena belongs to one thread while it places rows.
class RowArena {
public:
    RowArena() = default;
    ~RowArena();
    RowArena(const RowArena&) = delete;
    RowArena& operator=(const RowArena&) = delete;

    // The bytes a row of that layout and tail takes in a block.
    static size_t footprint(const RowLayout& layout, size_t tailBytes);
    // Starts a block for rows whose footprints add up to `bytes`. Rows that do not fit into the
    // current block are allocated on their own.
    void reserve(size_t bytes);

private:
    friend class RowWriter;
    // Memory for a row of `bytes` (a footprint) and its offset in the block; null when it does
    // not fit.
    void* place(size_t bytes, uint32_t& offset);
    void release();
    char* block_ = nullptr;
    size_t used_ = 0, size_ = 0;
};

// Builds one row in place: the fast path for decoders. Every field starts null; bytes cells
// must be set in field order and their total must not exceed the tail size given, which the
// layout must be able to address (Schema::rowLayout). Integers must fit the layout's cells.
// With an arena, the row is placed in the arena's current block when it fits there.
class RowWriter {
public:
    RowWriter(const RowLayout& layout, size_t tailBytes, uint64_t rowId, RowArena* arena = nullptr);
    ~RowWriter();
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;

    void setInt(int f, int64_t v);
    void setFloat(int f, double v);
    void setBytes(int f, const char* data, uint32_t len);
    // The cell of field f of `from` (a row of the same table), null or not.
    void copyCell(int f, const Row& from);
    RowPtr finish();

private:
    void markPresent(int f);
    // Ends the bytes cells before the one at bytesIndex that were not set: they are null.
    void endSkippedBytes(int32_t bytesIndex);
    void writeEnd(const RowLayout::Cell& c, uint32_t end);
    const RowLayout& layout_;
    Row* row_;
    unsigned char* bits_;
    char* slots_;
    char* tail_;
    uint32_t used_ = 0;
    int32_t nextBytes_ = 0;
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
