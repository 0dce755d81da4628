#pragma once
// Filter texts of the table engine: a condition such as
//   "RecordDate >= '2024-03-01' And RecordDate <= '2024-03-31' And UserNum=1"
// compiled once against a schema and then tested against rows.
//
// The language: comparisons (=, <>, !=, <, <=, >, >=) of a field with a constant, of a constant
// with a field or of two constants; "is [not] null"; "[not] like" with % (any run of bytes) and
// _ (one byte) matched byte-wise on the GBK text, ASCII letters without regard to case; And, Or,
// Not in any letter case (And binds tighter than Or) and parentheses. Constants are numbers
// without exponent, single-quoted GBK texts ('' stands for a quote) and True/False. Field names
// are matched without regard to letter case and may be written in square brackets.
//
// Typing is settled at compile time: date fields take quoted date texts ("2009-3-1",
// "2024-03-01 08:30") or day numbers; numeric fields take numbers or quoted numbers; text
// fields compare byte-wise with quoted texts, and with a number only when their own text reads
// as a number. An empty (null) field makes "<>" true and every other comparison and like false.

#include <memory>
#include <string_view>

#include "base/status.h"

namespace pelmora::engine {

class Schema;
class Row;

class Filter {
public:
    // Compiles gbkText against the fields of schema. On success `out` holds the filter; a
    // blank text gives a filter that matches every row. Any text that cannot be compiled gives
    // Status::invalid naming the problem and its byte position, and leaves `out` unchanged.
    static Status compile(std::string_view gbkText, const Schema& schema,
                          std::unique_ptr<Filter>& out);

    // Tests a row built with the schema the filter was compiled against. Does not allocate.
    bool matches(const Row& row) const;

    ~Filter();
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    // The compiled condition; defined in filter.cpp.
    struct Program;

private:
    explicit Filter(std::unique_ptr<Program> program);
    std::unique_ptr<Program> program_;
};

}  // namespace pelmora::engine
