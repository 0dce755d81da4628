#pragma once
// The table packet: our own versioned binary form of a whole table (field definitions, stored
// index definitions, the auto-increment counter and every row). The layout is described byte by
// byte in docs/data-file.md, "The table packet".

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "engine/row.h"
#include "engine/schema.h"

namespace pelmora::engine {

// DO NOT CHANGE: stored in data files (docs/data-file.md, "The table packet").
inline constexpr char kPacketMagic[4] = {'P', 'L', 'M', 'T'};
// DO NOT CHANGE: stored in data files. A new layout gets a new number; readers keep reading the
// old ones.
inline constexpr uint16_t kPacketVersion = 1;

struct TableContent {
    SchemaPtr schema;
    std::vector<IndexDef> indexes;
    int64_t autoIncCounter = 0;  // the highest auto-increment value ever handed out
    std::vector<RowPtr> rows;
};

// Header bytes for the given definitions, counter and row count. Throws EngineError for a field
// size below zero and for rows in a table without fields, neither of which could be read back.
std::string encodePacketHeader(const Schema& schema, const std::vector<IndexDef>& indexes,
                               int64_t autoIncCounter, uint64_t rowCount);
// Appends the encoding of the rows (each row's fields in schema order) to out. Throws EngineError,
// leaving out as it was, for a row with another field count than the schema or an integer cell
// outside its field type's range (which no reader would accept). Boolean cells are written as 0/1.
// The cells of field `apartField` (when not -1) are written as null: they are stored apart, by
// encodeApartCells.
void encodePacketRows(const Schema& schema, const std::vector<RowPtr>& rows, std::string& out,
                      int apartField = -1);

// The cells of one number field of some rows, stored apart from their rows so that a change of
// that field alone (the running balance after a back-dated ledger entry) rewrites only them: a
// null bitmap of the rows (bit r % 8 of byte r / 8 set: row r's cell is null; bits beyond the
// last row 0), then the cell of every row that is not null, as the packet writes a double.
// Only fields of the types whose cells are doubles can be stored apart. With `gone` (ascending
// positions among the packet's rows), the cells are those of a packet that still holds rows no
// longer in the table: each position listed is a null cell, and `rows` fill the others in order.
bool canStoreApart(FieldType t);
void encodeApartCells(const std::vector<RowPtr>& rows, int field, std::string& out,
                      const std::vector<uint32_t>& gone = {});
// The apart cells of the rows that decodePacketRows reads: the field and the bytes that
// encodeApartCells wrote for exactly those rows.
struct ApartCells {
    int field = -1;
    std::string_view bytes;
};
// Header and rows. t.schema must be set.
std::string encodePacket(const TableContent& t);

// Decodes a whole packet. Rows get fresh, strictly ascending row ids from newRowId() in packet
// order and all share one schema object. Damage of any kind gives Status::corrupt and leaves out
// unchanged; the decoder never reads outside bytes.
Status decodePacket(std::string_view bytes, TableContent& out);
// Decodes only the header at the start of bytes (which may go on with rows): fills the schema,
// indexes and counter of out and empties its rows; rowCount gets the header's row count and
// headerLength the header's byte length. On failure out is left unchanged.
Status decodePacketHeader(std::string_view bytes, TableContent& out, uint64_t& rowCount,
                          size_t& headerLength);
// Decodes exactly rowCount rows from bytes, which must hold exactly them, appending them to out
// (with fresh row ids as decodePacket gives, or firstRowId, firstRowId + 1 ... when it is not 0,
// for ids reserved with reserveRowIds). On failure out keeps only the rows it had before. Safe
// to run for different outputs on several threads at once. With `apart`, the rows hold that
// field's cells apart: each row's own cell of it must be null, and it gets the apart one. The
// rows at the ascending positions `skip` (rows no longer in the table) are read and checked as
// the others but not appended; they still take their ids.
Status decodePacketRows(std::string_view bytes, const Schema& schema, uint64_t rowCount,
                        std::vector<RowPtr>& out, uint64_t firstRowId = 0,
                        const ApartCells* apart = nullptr,
                        const std::vector<uint32_t>* skip = nullptr);
// Checks exactly as decodePacketRows would, without making any row: Ok when decodePacketRows
// would accept the bytes. Safe to run on several threads at once.
Status checkPacketRows(std::string_view bytes, const Schema& schema, uint64_t rowCount,
                       const ApartCells* apart = nullptr);

}  // namespace pelmora::engine
