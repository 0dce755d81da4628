#pragma once
// A reader of data files written from docs/data-file.md alone, with SQLite and zlib and none of
// the program's own decoding code: what someone rescuing their data would write. Tests compare
// what it reads with what the program loads.

#include <sqlite3.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora::test::independent {

struct Cell {
    bool null = true;
    int64_t integer = 0;  // integer types and Booleans
    double number = 0;    // currency, float, date, date-time, time
    std::string bytes;    // string, blob, memo
};

struct FieldInfo {
    std::string name;
    int type = 0;
    uint64_t size = 0;
    bool required = false;
};

struct Table {
    std::string name;
    bool compressed = false;
    std::vector<FieldInfo> fields;
    std::vector<std::vector<std::string>> indexes;  // name, fields, descending fields
    int64_t counter = 0;
    std::vector<std::vector<Cell>> rows;
};

class Reader {
public:
    explicit Reader(std::string_view bytes) : in_(bytes) {}
    bool empty() const { return in_.empty(); }
    bool byte(uint8_t& b) {
        if (in_.empty()) return false;
        b = uint8_t(in_[0]);
        in_.remove_prefix(1);
        return true;
    }
    bool varint(uint64_t& v) {
        v = 0;
        for (int i = 0; i < 10; ++i) {
            uint8_t b;
            if (!byte(b)) return false;
            v |= uint64_t(b & 0x7F) << (7 * i);
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    bool fixed32(uint32_t& v) {
        std::string b;
        if (!raw(4, b)) return false;
        v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(b[size_t(i)]);
        return true;
    }
    bool zigzag(int64_t& v) {
        uint64_t u;
        if (!varint(u)) return false;
        v = int64_t(u >> 1) ^ -int64_t(u & 1);
        return true;
    }
    bool raw(size_t n, std::string& out) {
        if (in_.size() < n) return false;
        out.assign(in_.substr(0, n));
        in_.remove_prefix(n);
        return true;
    }
    bool text(std::string& out) {
        uint64_t n;
        return varint(n) && raw(size_t(n), out);
    }
    bool dbl(double& d) {
        std::string b;
        if (!raw(8, b)) return false;
        uint64_t bits = 0;
        for (int i = 7; i >= 0; --i) bits = (bits << 8) | uint8_t(b[size_t(i)]);
        std::memcpy(&d, &bits, 8);
        return true;
    }

private:
    std::string_view in_;
};

inline uint32_t crcOf(const std::string& bytes) {
    return uint32_t(crc32(crc32(0, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()),
                          uInt(bytes.size())));
}

// A part of a stored table: a zlib stream when its first byte is 0x78, the bytes themselves when
// the table is stored plain.
inline bool partBytes(const std::string& stored, bool compressed, uint64_t rawLength,
                      std::string& out) {
    if (!compressed) {
        out = stored;
        return out.size() == rawLength;
    }
    // One spare byte shows a stream longer than recorded.
    std::string room(size_t(rawLength) + 1, '\0');
    uLongf len = uLongf(room.size());
    if (uncompress(reinterpret_cast<Bytef*>(room.data()), &len,
                   reinterpret_cast<const Bytef*>(stored.data()), uLong(stored.size())) != Z_OK)
        return false;
    if (len != rawLength) return false;
    out = room.substr(0, size_t(len));
    return true;
}

// With goneRows, the packet holds that many rows more than its header counts.
inline bool parsePacket(std::string_view packet, Table& t, uint64_t goneRows = 0) {
    Reader in(packet);
    std::string magic;
    if (!in.raw(4, magic) || magic != "PLMT") return false;
    std::string version;
    if (!in.raw(2, version) || version != std::string("\x01\x00", 2)) return false;
    uint64_t fieldCount;
    if (!in.varint(fieldCount)) return false;
    for (uint64_t i = 0; i < fieldCount; ++i) {
        FieldInfo f;
        uint8_t type, flags;
        if (!in.text(f.name) || !in.byte(type) || !in.varint(f.size) || !in.byte(flags)) return false;
        if (type < 1 || type > 12 || flags > 1) return false;
        f.type = type;
        f.required = flags == 1;
        t.fields.push_back(f);
    }
    uint64_t indexCount;
    if (!in.varint(indexCount)) return false;
    for (uint64_t i = 0; i < indexCount; ++i) {
        std::vector<std::string> ix(3);
        if (!in.text(ix[0]) || !in.text(ix[1]) || !in.text(ix[2])) return false;
        t.indexes.push_back(ix);
    }
    uint64_t rowCount;
    if (!in.zigzag(t.counter) || !in.varint(rowCount)) return false;
    rowCount += goneRows;
    const size_t bitmapBytes = (t.fields.size() + 7) / 8;
    for (uint64_t r = 0; r < rowCount; ++r) {
        std::string bitmap;
        if (!in.raw(bitmapBytes, bitmap)) return false;
        std::vector<Cell> row(t.fields.size());
        for (size_t f = 0; f < t.fields.size(); ++f) {
            Cell& c = row[f];
            c.null = (uint8_t(bitmap[f / 8]) >> (f % 8)) & 1;
            if (c.null) continue;
            switch (t.fields[f].type) {
                case 1: case 11: case 12:
                    if (!in.text(c.bytes)) return false;
                    break;
                case 2: case 3: case 4: case 10:
                    if (!in.zigzag(c.integer)) return false;
                    break;
                default:
                    if (!in.dbl(c.number)) return false;
            }
        }
        t.rows.push_back(std::move(row));
    }
    return in.empty();
}

// Every table of the data file, in container order; false when anything cannot be read.
inline bool readDataFile(const std::string& path, std::vector<Table>& tables) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    bool ok = true;
    auto blob = [](sqlite3_stmt* st, int i) {
        const void* p = sqlite3_column_blob(st, i);
        return p ? std::string(static_cast<const char*>(p), size_t(sqlite3_column_bytes(st, i)))
                 : std::string();
    };
    sqlite3_stmt* rows = nullptr;
    sqlite3_stmt* seg = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT FileType, FileContent, SegmentMap, FileVersion, FileTitle, Remark "
                       "FROM CDS_PDAData ORDER BY RecordID",
                       -1, &rows, nullptr);
    sqlite3_prepare_v2(db, "SELECT Content FROM CDS_Segment WHERE SegmentID=?", -1, &seg, nullptr);
    while (ok && sqlite3_step(rows) == SQLITE_ROW) {
        Table t;
        t.name = blob(rows, 0);
        const std::string header = blob(rows, 1), map = blob(rows, 2);
        t.compressed = !header.empty() && uint8_t(header[0]) == 0x78;
        // Versions 3 to 5 end with a CRC-32 and record the CRC-32 of every part as stored;
        // version 2 has no checksums. Version 3's covers the map's other bytes; version 4's and
        // 5's cover them followed by the row's name, version, title and remark, each as a varint
        // length and its bytes. Version 5 names a field stored apart (its number + 1, 0 for none)
        // and then gives every entry the key, length and CRC-32 of its apart part. Version 6
        // ends every entry with the key of its gone part (0 for none) and, when there is one, the
        // number of rows it lists and its CRC-32: the part is a bit a row of the segment, set for
        // the rows that are no longer in the table, never compressed.
        const uint8_t first = map.empty() ? 0 : uint8_t(map[0]);
        const bool checksums = first >= 3 && first <= 6;
        Reader m(checksums && map.size() >= 4 ? std::string_view(map).substr(0, map.size() - 4)
                                              : std::string_view(map));
        uint32_t crc = 0;
        if (checksums && map.size() >= 4) {
            std::string covered = map.substr(0, map.size() - 4);
            if (first >= 4)
                for (int column : {0, 3, 4, 5}) {
                    const std::string text = blob(rows, column);
                    for (uint64_t v = text.size();; v >>= 7) {
                        covered.push_back(char((v & 0x7F) | (v >= 0x80 ? 0x80 : 0)));
                        if (v < 0x80) break;
                    }
                    covered += text;
                }
            Reader trailer(std::string_view(map).substr(map.size() - 4));
            ok = trailer.fixed32(crc) && crc == crcOf(covered);
        }
        uint8_t mapVersion = 0;
        uint64_t headerLength, n, apartField = 0;
        ok = ok && m.byte(mapVersion) && mapVersion >= 2 && mapVersion <= 6 &&
             (mapVersion < 5 || m.varint(apartField)) && m.varint(headerLength);
        if (ok && checksums) ok = m.fixed32(crc) && crc == crcOf(header);
        ok = ok && m.varint(n);
        std::string packet;
        ok = ok && partBytes(header, t.compressed, headerLength, packet);
        // A part's bytes by its key, length and CRC-32.
        auto readPart = [&](uint64_t key, uint64_t length, uint32_t partCrc, std::string& part) {
            sqlite3_reset(seg);
            sqlite3_bind_int64(seg, 1, int64_t(key));
            if (sqlite3_step(seg) != SQLITE_ROW) return false;
            const std::string content = blob(seg, 0);
            return (!checksums || partCrc == crcOf(content)) &&
                   partBytes(content, t.compressed, length, part);
        };
        // The cells stored apart, of every row of the segments in order: a null bit a row, then a
        // double for each that is not null. Whether each row of the segments is gone.
        std::vector<Cell> apart;
        std::vector<bool> gone;
        uint64_t goneTotal = 0;
        for (uint64_t i = 0; ok && i < n; ++i) {
            uint64_t key, count, length;
            ok = m.varint(key) && m.varint(count) && m.varint(length);
            if (ok && checksums) ok = m.fixed32(crc);
            std::string part;
            ok = ok && readPart(key, length, crc, part);
            packet += part;
            // The entry's gone part follows its apart part; the segment's rows are needed first.
            uint64_t apartKey = 0, apartLength = 0, goneKey = 0, goneCount = 0;
            uint32_t apartCrc = 0, goneCrc = 0;
            if (ok && apartField != 0) ok = m.varint(apartKey) && m.varint(apartLength) && m.fixed32(apartCrc);
            if (ok && mapVersion >= 6) {
                ok = m.varint(goneKey) && (goneKey == 0 || (m.varint(goneCount) && goneCount >= 1 && m.fixed32(goneCrc)));
                if (ok && goneKey != 0) {
                    sqlite3_reset(seg);
                    sqlite3_bind_int64(seg, 1, int64_t(goneKey));
                    ok = sqlite3_step(seg) == SQLITE_ROW;
                    const std::string bits = ok ? blob(seg, 0) : std::string();
                    ok = ok && crcOf(bits) == goneCrc && bits.size() == (count + goneCount + 7) / 8;
                    uint64_t set = 0;
                    for (uint64_t r = 0; ok && r < bits.size() * 8; ++r) {
                        const bool isGone = (uint8_t(bits[r / 8]) >> (r % 8)) & 1;
                        if (r >= count + goneCount) ok = !isGone;
                        else gone.push_back(isGone);
                        set += isGone;
                    }
                    ok = ok && set == goneCount;
                }
            }
            const uint64_t segmentRows = count + goneCount;
            goneTotal += goneCount;
            if (goneKey == 0) gone.insert(gone.end(), size_t(segmentRows), false);
            if (!ok || apartField == 0) continue;
            ok = readPart(apartKey, apartLength, apartCrc, part) && part.size() >= (segmentRows + 7) / 8;
            Reader cells(std::string_view(part).substr(std::min<size_t>(part.size(), (segmentRows + 7) / 8)));
            for (uint64_t r = 0; ok && r < segmentRows; ++r) {
                Cell c;
                c.null = (uint8_t(part[r / 8]) >> (r % 8)) & 1;
                if (!c.null) ok = cells.dbl(c.number);
                apart.push_back(c);
            }
            ok = ok && cells.empty();
        }
        ok = ok && m.empty() && parsePacket(packet, t, goneTotal) && gone.size() == t.rows.size();
        if (ok && apartField > 0) {
            ok = apartField <= t.fields.size() && apart.size() == t.rows.size();
            for (size_t r = 0; ok && r < t.rows.size(); ++r) {
                Cell& c = t.rows[r][size_t(apartField - 1)];
                ok = c.null;  // the rows leave the cell out
                c = apart[r];
            }
        }
        if (ok) {
            std::vector<std::vector<Cell>> live;
            for (size_t r = 0; r < t.rows.size(); ++r)
                if (!gone[r]) live.push_back(std::move(t.rows[r]));
            t.rows = std::move(live);
        }
        tables.push_back(std::move(t));
    }
    sqlite3_finalize(rows);
    sqlite3_finalize(seg);
    sqlite3_close(db);
    return ok;
}

}  // namespace pelmora::test::independent
