/*
 * Builds, copies, compares and frees packed rows. A RowWriter lays out a Row header, the slots, a
 * null bitmap and the tail, either in its own allocation or in a RowArena block. Its setters fill
 * cells and clear null bits, and finish hands the row to a RowPtr. Row::make chooses the layout
 * from the summed bytes sizes and from whether any integer overflows its compact cell; withBytesAt
 * and overlay rebuild rows through copyCell, while withId and withFloatAt copy memory directly.
 * destroy uses blockOffset_ to tell a row's own allocation (0) from an arena row, whose block
 * header counts the live rows.
 */
#include "engine/row.h"

#include <atomic>
#include <limits>
#include <new>

#include "base/status.h"
#include "engine/schema.h"

namespace pelmora::engine {

namespace {
// Starting at 1 keeps 0, the value reserveRowIds returns on failure, out of the first ids counted
// here.
std::atomic<uint64_t> gNextRowId{1};
}

uint64_t newRowId() { return gNextRowId.fetch_add(1, std::memory_order_relaxed); }

// A failed compare_exchange_weak reloads first with the current counter, so the overflow check
// runs again on the new value. For example, first = max - 2 with count 3 returns 0 and leaves the
// counter as it was. A count of 0 returns the next id without reserving it.
uint64_t reserveRowIds(uint64_t count) {
    uint64_t first = gNextRowId.load(std::memory_order_relaxed);
    do {
        if (count > std::numeric_limits<uint64_t>::max() - first) return 0;
    } while (!gNextRowId.compare_exchange_weak(first, first + count, std::memory_order_relaxed));
    return first;
}

namespace {
// A block of an arena: the number of its rows still alive, plus one while the arena places rows
// into it, then the rows, each at a multiple of 8 bytes.
struct BlockHeader {
    uint64_t live;
};
}  // namespace

// Rounds up to a multiple of 8 so the next row placed after this one stays 8-byte aligned; a total
// of 45 becomes 48. Rows allocated on their own use the unrounded size.
size_t RowArena::footprint(const RowLayout& layout, size_t tailBytes) {
    return (sizeof(Row) + layout.slotBytes + layout.bitmapBytes + tailBytes + 7) & ~size_t(7);
}

void RowArena::release() {
    // Drops the arena's own hold on the block. While placed rows are still alive the block
    // survives, and the last Row::destroy frees it.
    if (block_ && --reinterpret_cast<BlockHeader*>(block_)->live == 0) ::operator delete(block_);
    block_ = nullptr;
    used_ = size_ = 0;
}

RowArena::~RowArena() { release(); }

// The current block is released first. A size of 0, or one whose offsets would not fit in 32 bits,
// leaves the arena with no block, so every later place returns null and each row is allocated
// alone.
void RowArena::reserve(size_t bytes) {
    release();
    // Offsets are 32-bit: a larger run of rows is allocated row by row.
    if (bytes == 0 || bytes > UINT32_MAX - sizeof(BlockHeader)) return;
    size_ = sizeof(BlockHeader) + bytes;
    block_ = static_cast<char*>(::operator new(size_));
    // The count starts at 1 for the arena's own hold, which release drops.
    new (block_) BlockHeader{1};
    used_ = sizeof(BlockHeader);
}

void* RowArena::place(size_t bytes, uint32_t& offset) {
    // Comparing against size_ - used_ avoids overflowing used_ + bytes.
    if (!block_ || size_ - used_ < bytes) return nullptr;
    // The offset is at least sizeof(BlockHeader), never 0, which is how destroy tells an arena row
    // from a row allocated on its own.
    offset = uint32_t(used_);
    used_ += bytes;
    // Each placed row holds one count on its block.
    ++reinterpret_cast<BlockHeader*>(block_)->live;
    return block_ + offset;
}

RowWriter::RowWriter(const RowLayout& layout, size_t tailBytes, uint64_t rowId, RowArena* arena)
    : layout_(layout), capacity_(tailBytes) {
    // Throws before anything is allocated. This bound keeps every end that writeEnd narrows within
    // its cell's width.
    if (tailBytes > layout.tailLimit) throw EngineError("row tail too long for its layout");
    uint32_t offset = 0;
    char* mem = nullptr;
    if (arena)
        mem = static_cast<char*>(arena->place(RowArena::footprint(layout, tailBytes), offset));
    // There is no arena, or the row does not fit in the block: the row gets its own exact-size
    // allocation and offset stays 0.
    if (!mem) {
        const size_t total = sizeof(Row) + layout.slotBytes + layout.bitmapBytes + tailBytes;
        mem = static_cast<char*>(::operator new(total));
    }
    row_ = new (mem) Row();
    row_->rowId_ = rowId;
    row_->layout_ = &layout;
    row_->blockOffset_ = offset;
    slots_ = mem + sizeof(Row);
    // Zeroed slots make null cells read 0.
    std::memset(slots_, 0, layout.slotBytes);
    bits_ = reinterpret_cast<unsigned char*>(slots_ + layout.slotBytes);
    // All bits set means every field, padding bits included, starts null.
    std::memset(bits_, 0xFF, layout.bitmapBytes);
    tail_ = slots_ + layout.slotBytes + layout.bitmapBytes;
}

// Frees a row that was never finished, for example after a setter threw.
RowWriter::~RowWriter() {
    if (row_) Row::destroy(row_);
}

// Field 10 clears bit 2 of bitmap byte 1.
void RowWriter::markPresent(int f) { bits_[f >> 3] &= uint8_t(~(1u << (f & 7))); }

void RowWriter::setInt(int f, int64_t v) {
    const RowLayout::Cell& c = layout_.cells[size_t(f)];
    char* p = slots_ + c.offset;
    // The range is checked before anything is written, so a throw leaves the cell null. fits
    // accepts any value for bytes kinds; the switch below rejects those.
    if (!RowLayout::fits(c.kind, v)) throw EngineError("integer past its cell's range");
    switch (c.kind) {
        case RowLayout::Kind::I8:
            *p = char(int8_t(v));
            break;
        case RowLayout::Kind::I16: {
            const int16_t x = int16_t(v);
            std::memcpy(p, &x, 2);
            break;
        }
        case RowLayout::Kind::I32: {
            const int32_t x = int32_t(v);
            std::memcpy(p, &x, 4);
            break;
        }
        case RowLayout::Kind::I64:
        case RowLayout::Kind::F64:  // the bits of the float, as intAt reads them
            std::memcpy(p, &v, 8);
            break;
        default:
            throw EngineError("integer written into a bytes cell");
    }
    markPresent(f);
}

void RowWriter::setFloat(int f, double v) {
    const RowLayout::Cell& c = layout_.cells[size_t(f)];
    if (c.kind != RowLayout::Kind::F64) throw EngineError("number written into a cell of no float");
    std::memcpy(slots_ + c.offset, &v, 8);
    markPresent(f);
}

// Narrows end to the cell's width. Nothing is lost: used_ never exceeds capacity_, which the
// constructor held within the layout's tailLimit.
void RowWriter::writeEnd(const RowLayout::Cell& c, uint32_t end) {
    if (c.kind == RowLayout::Kind::End8) {
        slots_[c.offset] = char(uint8_t(end));
    } else if (c.kind == RowLayout::Kind::End16) {
        const uint16_t x = uint16_t(end);
        std::memcpy(slots_ + c.offset, &x, 2);
    } else {
        std::memcpy(slots_ + c.offset, &end, 4);
    }
}

// Each skipped cell gets the current end, so it spans zero bytes. With bytes fields A, B, C and
// used_ = 5 after A, setting C writes 5 as B's end.
void RowWriter::endSkippedBytes(int32_t bytesIndex) {
    for (; nextBytes_ < bytesIndex; ++nextBytes_)
        writeEnd(layout_.cells[layout_.bytesFields[size_t(nextBytes_)]], used_);
}

void RowWriter::setBytes(int f, const char* data, uint32_t len) {
    const RowLayout::Cell& c = layout_.cells[size_t(f)];
    // Setting the same bytes cell twice also throws, since nextBytes_ has already moved past it.
    if (c.bytesIndex < nextBytes_) throw EngineError("bytes cells written out of field order");
    // Checked before any write. The size_t sum cannot wrap in 32 bits.
    if (used_ + size_t(len) > capacity_) throw EngineError("row tail overflow");
    endSkippedBytes(c.bytesIndex);
    if (len) std::memcpy(tail_ + used_, data, len);
    used_ += len;
    writeEnd(c, used_);
    nextBytes_ = c.bytesIndex + 1;
    markPresent(f);
}

// Null cells are skipped and stay null. The kind comes from the writer's layout while the value is
// read through from's layout, so cells convert between widths; an integer too large for a compact
// cell throws in setInt.
void RowWriter::copyCell(int f, const Row& from) {
    if (from.isNull(f)) return;
    switch (layout_.cells[size_t(f)].kind) {
        case RowLayout::Kind::End8:
        case RowLayout::Kind::End16:
        case RowLayout::Kind::End32: {
            const std::string_view cell = from.bytesAt(f);
            setBytes(f, cell.data(), uint32_t(cell.size()));
            break;
        }
        case RowLayout::Kind::F64:
            setFloat(f, from.floatAt(f));
            break;
        default:
            setInt(f, from.intAt(f));
            break;
    }
}

// Ends the trailing unset bytes cells so tailBytes() reads a valid end. Clearing row_ keeps the
// destructor from freeing the row, and RowPtr takes the first reference.
RowPtr RowWriter::finish() {
    // Bits of the padding beyond the last field stay set; isNull never reads them.
    endSkippedBytes(int32_t(layout_.bytesFields.size()));
    Row* r = row_;
    row_ = nullptr;
    return RowPtr(r);
}

// Makes two passes. The first sums the bytes and decides whether the layout must be wide; the
// second writes the cells.
RowPtr Row::make(const Schema& schema, const std::vector<Value>& values, uint64_t rowId) {
    const uint32_t n = uint32_t(schema.count());
    if (values.size() != n) throw EngineError("row value count does not match the fields");
    const RowLayout& compact = schema.compactLayout();
    size_t tailBytes = 0;
    bool wide = false;
    for (uint32_t f = 0; f < n; ++f) {
        // A SmallInt value of 40000 does not fit I16, so the whole row takes the wide layout.
        if (values[f].isBytes()) tailBytes += values[f].bytes().size();
        else if (values[f].isInt() && isIntegerType(schema.at(int(f)).type))
            wide = wide || !RowLayout::fits(compact.cells[f].kind, values[f].intValue());
    }
    RowWriter w(schema.rowLayout(tailBytes, wide), tailBytes, rowId);
    for (uint32_t f = 0; f < n; ++f) {
        const Value& v = values[f];
        // Null values leave their fields null.
        if (v.isNull()) continue;
        const FieldType t = schema.at(int(f)).type;
        const std::string& name = schema.at(int(f)).name;
        if (isBytesType(t)) {
            if (!v.isBytes()) throw EngineError("bytes expected for field " + name);
            w.setBytes(int(f), v.bytes().data(), uint32_t(v.bytes().size()));
        } else if (isFloatType(t)) {
            // Integers are accepted for float fields and converted to double.
            if (v.isFloat()) w.setFloat(int(f), v.floatValue());
            else if (v.isInt()) w.setFloat(int(f), double(v.intValue()));
            else throw EngineError("number expected for field " + name);
        } else {
            // Booleans are stored as 1 or 0.
            if (v.isInt()) w.setInt(int(f), v.intValue());
            else if (v.isBool()) w.setInt(int(f), v.boolValue() ? 1 : 0);
            else throw EngineError("integer expected for field " + name);
        }
    }
    return w.finish();
}

namespace {
// Copies the header with Row's copy constructor and the body as raw bytes. The copy inherits refs_
// and blockOffset_, and callers must reset both: it is allocated on its own, and a nonzero offset
// would make destroy free the wrong address.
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
    copy->blockOffset_ = 0;
    return RowPtr(copy);
}

// Same layout and size as the original; the cell's null bit is cleared and its 8 bytes replaced.
RowPtr Row::withFloatAt(const Row& row, int f, double v) {
    const RowLayout::Cell& c = row.layout_->cells[size_t(f)];
    if (c.kind != RowLayout::Kind::F64) throw EngineError("number written into a cell of no float");
    Row* copy = copyOf(row, row.bodyBytes());
    copy->refs_ = 0;
    copy->blockOffset_ = 0;
    char* slots = reinterpret_cast<char*>(copy + 1);
    auto* bits = reinterpret_cast<unsigned char*>(slots + row.layout_->slotBytes);
    bits[f >> 3] &= uint8_t(~(1u << (f & 7)));
    std::memcpy(slots + c.offset, &v, 8);
    return RowPtr(copy);
}

RowPtr Row::withBytesAt(const Row& row, const Schema& schema, int f, std::string_view bytes) {
    const uint32_t n = uint32_t(row.fieldCount());
    const size_t old = row.isNull(f) ? 0 : row.bytesAt(f).size();
    // A tail of 10 bytes with an old cell of 4 and new bytes of 7 gives 13.
    const size_t tailBytes = row.tailBytes() - old + bytes.size();
    // A wide row stays wide, so its copied integers still fit.
    RowWriter w(schema.rowLayout(tailBytes, !row.layout_->compact), tailBytes, row.rowId_);
    for (int i = 0; i < int(n); ++i) {
        if (i != f) w.copyCell(i, row);
        else if (!bytes.empty()) w.setBytes(i, bytes.data(), uint32_t(bytes.size()));
    }
    return w.finish();
}

// A null write still stores the bits; only the bitmap marks the cell null.
void Row::writeFloatInPlace(int f, uint64_t bits, bool null) const {
    const RowLayout::Cell& c = layout_->cells[size_t(f)];
    if (c.kind != RowLayout::Kind::F64) throw EngineError("number written into a cell of no float");
    // The row's memory was allocated writable; rows are const only by convention.
    char* slots = const_cast<char*>(this->slots());
    std::memcpy(slots + c.offset, &bits, 8);
    auto* bits8 = reinterpret_cast<unsigned char*>(slots + layout_->slotBytes);
    if (null) bits8[f >> 3] |= uint8_t(1u << (f & 7));
    else bits8[f >> 3] &= uint8_t(~(1u << (f & 7)));
}

void Row::destroy(const Row* r) {
    // Read before the destructor runs.
    const uint32_t offset = r->blockOffset_;
    r->~Row();
    char* mem = reinterpret_cast<char*>(const_cast<Row*>(r));
    if (offset == 0) {
        ::operator delete(mem);
        return;
    }
    // The block starts offset bytes before the row. The block is freed when this was the last live
    // row and the arena has already dropped its own hold.
    char* block = mem - offset;
    if (--reinterpret_cast<BlockHeader*>(block)->live == 0) ::operator delete(block);
}

// Floats compare bitwise, so a NaN equals the same NaN bits while 0.0 and -0.0 differ. Integers
// compare as int64, so an I16 cell and an I64 cell holding 7 are equal.
bool Row::sameValueAt(const Row& other, int f) const {
    const RowLayout::Cell& c = layout_->cells[size_t(f)];
    switch (c.kind) {
        case RowLayout::Kind::End8:
        case RowLayout::Kind::End16:
        case RowLayout::Kind::End32:
            return bytesAt(f) == other.bytesAt(f);
        case RowLayout::Kind::F64:
            return std::memcmp(slots() + c.offset,
                               other.slots() + other.layout_->cells[size_t(f)].offset, 8) == 0;
        default:
            return intAt(f) == other.intAt(f);
    }
}

bool Row::sameCellAt(const Row& other, int f) const {
    const bool null = isNull(f);
    // Nulls are compared first; two null cells are equal whatever their slots hold.
    if (null != other.isNull(f)) return false;
    return null || sameValueAt(other, f);
}

bool Row::sameTail(const Row& other) const {
    const uint32_t n = tailBytes();
    // Lengths are compared first, so memcmp never reads past the shorter tail.
    return n == other.tailBytes() && std::memcmp(tail(), other.tail(), n) == 0;
}

bool Row::sameCells(const Row& other) const {
    if (fieldCount() != other.fieldCount()) return false;
    // Rows of one layout with the same memory hold the same cells: rows made from one another
    // by an edit mostly do.
    if (layout_ == other.layout_ && tailBytes() == other.tailBytes() &&
        std::memcmp(slots(), other.slots(), bodyBytes()) == 0)
        return true;
    // The field-by-field fallback also works between rows of different layouts.
    for (int f = 0; f < fieldCount(); ++f)
        if (!sameCellAt(other, f)) return false;
    return true;
}

// Iterates over after's fields; a field counts as changed when its null state flips or when both
// values are present and differ.
FieldSet Row::changedFields(const Row& before, const Row& after) {
    FieldSet changed;
    for (int f = 0; f < after.fieldCount(); ++f) {
        const bool null = after.isNull(f);
        if (null != before.isNull(f) || (!null && !after.sameValueAt(before, f))) changed.add(f);
    }
    return changed;
}

RowPtr Row::overlay(const Row& base, const Row& from, const FieldSet& fields,
                    const Schema& schema) {
    const uint32_t n = uint32_t(base.fieldCount());
    // Each field comes from `from` when it is in fields, otherwise from base.
    auto source = [&](int f) -> const Row& { return fields.has(f) ? from : base; };
    size_t tailBytes = 0;
    for (int f = 0; f < int(n); ++f)
        if (isBytesType(schema.at(f).type) && !source(f).isNull(f))
            tailBytes += source(f).bytesAt(f).size();
    // Wide if either source is wide, so copied integers fit their cells.
    const bool wide = !base.layout_->compact || !from.layout_->compact;
    RowWriter w(schema.rowLayout(tailBytes, wide), tailBytes, base.rowId_);
    for (int f = 0; f < int(n); ++f) w.copyCell(f, source(f));
    return w.finish();
}

// Dispatches on the given type, not on the cell kind; Boolean fields read as nonzero.
Value Row::valueAt(int f, FieldType t) const {
    if (isNull(f)) return Value();
    if (isBytesType(t)) return Value(std::string(bytesAt(f)));
    if (isFloatType(t)) return Value(floatAt(f));
    if (t == FieldType::Boolean) return Value(boolAt(f));
    return Value(intAt(f));
}

}  // namespace pelmora::engine
