/*
 * Maps field types to cell kinds and positions, and caches one layout per list of types and end
 * width. kindOf picks a kind for each field and build links the bytes cells through prevBytes.
 * build then packs slots widest first. RowLayout::of memoizes the result under a mutex, so each
 * returned reference stays valid for the life of the process.
 */
#include "engine/row_layout.h"

#include <map>
#include <memory>
#include <mutex>

namespace pelmora::engine {

namespace {

// endBytes of 1 gives End8, 2 gives End16, and anything else End32. Narrow integer kinds are used
// only in the compact layouts; other integer types get I64.
RowLayout::Kind kindOf(FieldType t, int endBytes) {
    const bool compact = endBytes < 4;
    if (isBytesType(t))
        return endBytes == 1 ? RowLayout::Kind::End8
                             : compact ? RowLayout::Kind::End16 : RowLayout::Kind::End32;
    if (isFloatType(t)) return RowLayout::Kind::F64;
    if (!compact) return RowLayout::Kind::I64;
    switch (t) {
        case FieldType::Boolean: return RowLayout::Kind::I8;
        case FieldType::SmallInt: return RowLayout::Kind::I16;
        case FieldType::Integer:
        case FieldType::AutoInc: return RowLayout::Kind::I32;
        default: return RowLayout::Kind::I64;
    }
}

uint32_t widthOf(RowLayout::Kind k) {
    switch (k) {
        case RowLayout::Kind::I8:
        case RowLayout::Kind::End8: return 1;
        case RowLayout::Kind::I16:
        case RowLayout::Kind::End16: return 2;
        case RowLayout::Kind::I32:
        case RowLayout::Kind::End32: return 4;
        default: return 8;
    }
}

std::unique_ptr<RowLayout> build(const std::vector<FieldType>& types, int endBytes) {
    auto layout = std::make_unique<RowLayout>();
    layout->compact = endBytes < 4;
    layout->tailLimit = endBytes == 1   ? RowLayout::kShortTailLimit
                        : endBytes == 2 ? RowLayout::kCompactTailLimit
                                        : size_t(UINT32_MAX);
    layout->cells.resize(types.size());
    // 9 fields take 2 bitmap bytes.
    layout->bitmapBytes = uint32_t((types.size() + 7) / 8);
    int32_t lastBytes = -1;
    for (size_t f = 0; f < types.size(); ++f) {
        RowLayout::Cell& c = layout->cells[f];
        c.kind = kindOf(types[f], endBytes);
        if (isBytesType(types[f])) {
            // Each bytes cell records the previous bytes field, from which bytesAt reads its
            // start.
            c.prevBytes = lastBytes;
            c.bytesIndex = int32_t(layout->bytesFields.size());
            layout->bytesFields.push_back(uint32_t(f));
            lastBytes = int32_t(f);
        }
    }
    // The widest cells first, so that every cell sits at a multiple of its width.
    for (uint32_t width : {8u, 4u, 2u, 1u})
        for (RowLayout::Cell& c : layout->cells)
            if (widthOf(c.kind) == width) {
                // In a compact layout, fields Boolean, Integer and Double place Double at 0,
                // Integer at 8 and Boolean at 12, for 13 slot bytes.
                c.offset = layout->slotBytes;
                layout->slotBytes += width;
            }
    return layout;
}

}  // namespace

const RowLayout& RowLayout::of(const std::vector<FieldType>& types, int endBytes) {
    static std::mutex guard;
    static std::map<std::pair<std::vector<FieldType>, int>, std::unique_ptr<RowLayout>> made;
    std::lock_guard lock(guard);
    // operator[] inserts an empty pointer on the first request, which is then built. The map node
    // keeps the layout's address stable, and layouts are never freed.
    auto& slot = made[{types, endBytes}];
    if (!slot) slot = build(types, endBytes);
    return *slot;
}

}  // namespace pelmora::engine
