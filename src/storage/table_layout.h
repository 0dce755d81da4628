#pragma once
// How one table is laid out in the data file (docs/data-file.md, "The stored table"): a header
// part with the packet header, a segment map, and one segment per chunk of rows, each part
// zlib-compressed or plain as the table's writer chose. Pure functions, no SQLite: the data file
// reads and writes the parts, these turn them into a table state and back.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "engine/table_state.h"

namespace pelmora::storage {

// One entry of a segment map: which stored segment holds the next rows, how many and how long
// their packet bytes are.
struct SegmentRef {
    int64_t key = 0;  // SegmentID of the segment's row in CDS_Segment (at least 1)
    uint64_t rowCount = 0;
    uint64_t rawLength = 0;
    uint32_t checksum = 0;  // PartChecksum of the segment as stored; maps of version 3 only
    // The part with the rows' cells of the field stored apart (SegmentMap::apartField), maps of
    // version 5 of a table that stores one only: its SegmentID, the length of its bytes
    // (inflated) and its checksum as stored.
    int64_t apartKey = 0;
    uint64_t apartRawLength = 0;
    uint32_t apartChecksum = 0;
    // Maps of version 6: the part that lists the segment's rows deleted since it was written (a
    // bit a row of the segment), its SegmentID (0: none is gone), how many rows it lists and its
    // checksum. The segment holds rowCount + goneCount rows; rowCount of them are the table's.
    int64_t goneKey = 0;
    uint64_t goneCount = 0;
    uint32_t goneChecksum = 0;
    uint64_t segmentRows() const { return rowCount + goneCount; }
};

// Map versions. DO NOT CHANGE: stored in data files (docs/data-file.md, "The segment map").
// 2: no checksums; 3: a checksum of every part and of the map itself; 4: as 3, the map's own
// checksum covering the texts of its container row too; 5: as 4, with a field that may be stored
// apart; 6: as 5, with segments that may hold rows deleted since. Versions 2 to 4 are read and
// converted, version 5 is read as it stands.
inline constexpr uint8_t kSegmentMapVersionWithoutChecksums = 2;
inline constexpr uint8_t kSegmentMapVersionOfMapOnly = 3;
inline constexpr uint8_t kSegmentMapVersionCoveringRow = 4;
inline constexpr uint8_t kSegmentMapVersionWithApart = 5;
inline constexpr uint8_t kSegmentMapVersion = 6;

struct SegmentMap {
    uint8_t version = kSegmentMapVersion;
    // The field whose cells every segment's rows leave out, stored in a part of their own;
    // -1 for none (always so before version 5).
    int apartField = -1;
    uint64_t headerRawLength = 0;
    uint32_t headerChecksum = 0;  // PartChecksum of the header part as stored; version 3 only
    std::vector<SegmentRef> segments;
    bool hasChecksums() const { return version >= kSegmentMapVersionOfMapOnly; }
    bool coversRow() const { return version >= kSegmentMapVersionCoveringRow; }
};

// The texts of a table's container row besides its parts, as SQLite holds them (UTF-8): a map of
// version 4 covers them with its own checksum, so that a changed name, version or title is found.
struct RowTexts {
    std::string fileType;
    std::string fileVersion;
    std::string fileTitle;
    std::string remark;
};

// The checksum of a part as stored (compressed or not): CRC-32 as zlib, zip and PNG compute it.
uint32_t PartChecksum(std::string_view stored);

// The unsigned LEB128 numbers of the segment map: seven bits a byte, low bits first. GetVarint
// consumes one from the front of `in`; false when it is cut short or exceeds 64 bits.
void PutVarint(std::string& out, uint64_t v);
bool GetVarint(std::string_view& in, uint64_t& v);

// Always writes the current version, with the checksums the map holds and its own checksum
// over the map and the texts of the row that holds it.
std::string encodeSegmentMap(const SegmentMap& map, const RowTexts& row);
// False for anything but a complete map of version 2 to 6 (keys at least 1, nothing after the
// last entry or, from version 3, after the map's own checksum, which must match: from version 4
// the checksum of the map and of `row`, the texts of the container row the map was read from).
bool decodeSegmentMap(std::string_view bytes, const RowTexts& row, SegmentMap& out);

// A table as the data file holds it: the texts of its container row, the header part, the map
// and the segments' contents in map order, with their apart parts when the map has them.
struct StoredTable {
    RowTexts row;
    std::string header;
    std::string map;
    std::vector<std::string> segments;
    std::vector<std::string> apartParts;
    // Of each segment in map order, its gone part, empty for a segment that lists none.
    std::vector<std::string> goneParts;
};

// Decodes a stored table read with the given compression choice. Every part is checked (lengths,
// checksums, counts against the bytes that hold them) before any row id is handed out; segments
// are inflated and decoded on all cores. Each chunk gets the key of its segment. Corrupt, with
// the reason in words for the user, for any damage; out is then unchanged. Never throws for
// damaged input.
Status decodeStoredTable(const StoredTable& stored, bool inflate, engine::TableState& out);

// ---- the file check: every part read as a load would read it, without making any row.
struct CheckedHeader {
    bool compressed = true;
    engine::SchemaPtr schema;
    uint64_t rowCount = 0;
};
// The header part and the map's counts (and the field it stores apart): the compression is taken
// from the part's first byte (a packet starts with "P", a zlib stream of ours with 0x78).
Status checkHeaderPart(std::string_view header, const SegmentMap& map, CheckedHeader& out);
// One segment of a table whose header passed. With a map of version 3, its checksum as stored:
// the bytes are then those the writer wrote, and it wrote only what a reader accepts. With a map
// of version 2 (no checksums), it is read as a load would: its inflated length and zlib
// checksum (compressed tables) and every one of its rows. Safe to run for different segments on
// several threads at once.
Status checkSegment(std::string_view content, const SegmentRef& ref, const SegmentMap& map,
                    const CheckedHeader& header);
// An apart part of a segment (maps of version 5, which have checksums): its checksum as stored.
Status checkApartPart(std::string_view content, const SegmentRef& ref);
// A gone part of a segment (maps of version 6): its checksum as stored.
Status checkGonePart(std::string_view content, const SegmentRef& ref);

// The header part of a state: its packet header, compressed when deflate is on.
std::string encodeHeaderPart(const engine::TableState& st, bool deflate);
// The raw length of a state's packet header.
uint64_t headerRawLength(const engine::TableState& st);
// A segment's content for some rows: their packet bytes (with the cells of apartField, when not
// -1, left out), compressed when deflate is on. rawLength receives the length of the packet bytes.
std::string encodeSegment(const engine::Schema& schema, const std::vector<engine::RowPtr>& rows,
                          bool deflate, uint64_t& rawLength, int apartField = -1);
// The apart part of a segment: the rows' cells of the field stored apart, compressed when deflate
// is on. rawLength receives the length of the cells' bytes.
std::string encodeApartPart(const std::vector<engine::RowPtr>& rows, int field, bool deflate,
                            uint64_t& rawLength, const std::vector<uint32_t>& gone = {});
// The gone part of a segment that holds rows.size() + gone.size() rows: a bit a row (bit p % 8 of
// byte p / 8 set: row p is gone; bits beyond the last row 0), never compressed.
std::string encodeGonePart(size_t segmentRows, const std::vector<uint32_t>& gone);

// Runs work(0) ... work(count - 1) on up to as many threads as the machine has cores. Each call
// must touch only its own slot of shared data.
void parallelFor(size_t count, const std::function<void(size_t)>& work);

}  // namespace pelmora::storage
