#pragma once
// Where the cells of a row lie in its memory.
//
// Every table has three layouts, chosen row by row when the row is built:
//   - two compact ones: each cell as wide as its field type needs (Integer and AutoInc 4 bytes,
//     SmallInt 2, Boolean 1, floats 8) and text, memo and blob cells as the end of their bytes
//     in the row's tail, in one byte for a tail of at most 255 bytes (nearly every row), else
//     in two;
//   - wide: 8-byte integers and 4-byte ends, for a row with an integer past its type's range or
//     a tail longer than 65,535 bytes.
// A bytes cell starts where the bytes cell before it ends (cells are written in field order), so
// a null bytes cell ends where the one before it does. Layouts are made once per list of field
// types and live as long as the process; they are shared by every schema with those types.

#include <cstdint>
#include <vector>

#include "engine/value.h"

namespace pelmora::engine {

struct RowLayout {
    enum class Kind : uint8_t { I8, I16, I32, I64, F64, End8, End16, End32 };
    struct Cell {
        uint32_t offset = 0;    // from the start of the slots
        Kind kind = Kind::I64;
        int32_t prevBytes = -1; // bytes cells: the bytes field before this one, -1 for none
        int32_t bytesIndex = -1;  // bytes cells: the position in bytesFields
    };

    std::vector<Cell> cells;              // one per field
    std::vector<uint32_t> bytesFields;    // the bytes fields, in field order
    uint32_t slotBytes = 0;
    uint32_t bitmapBytes = 0;
    bool compact = true;       // integers as wide as their types
    size_t tailLimit = 0;      // the longest tail the ends can address

    int fieldCount() const { return int(cells.size()); }
    // Whether an integer cell of that kind holds v as it is.
    static bool fits(Kind k, int64_t v) {
        switch (k) {
            case Kind::I8: return v >= INT8_MIN && v <= INT8_MAX;
            case Kind::I16: return v >= INT16_MIN && v <= INT16_MAX;
            case Kind::I32: return v >= INT32_MIN && v <= INT32_MAX;
            default: return true;
        }
    }
    // The tails that one-byte and two-byte ends address.
    static constexpr size_t kShortTailLimit = 0xFF;
    static constexpr size_t kCompactTailLimit = 0xFFFF;

    // The shared layout for these field types with ends of endBytes (1, 2 or 4; 4 makes the wide
    // layout); safe to call from several threads.
    static const RowLayout& of(const std::vector<FieldType>& types, int endBytes);
};

}  // namespace pelmora::engine
