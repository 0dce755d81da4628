#pragma once
// Field types and cell values of the table engine.
//
// Strings are held as GBK bytes everywhere inside the engine (sizes are counted in GBK bytes,
// filters match bytes, a scrambled password keeps its exact bytes). Dates and times are held as
// day numbers: whole days since 1899-12-30, the fraction being the time of day, so a date field
// reads the same as a float. Money is an 8-byte float, stored as computed.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace pelmora::engine {

// DO NOT CHANGE the numbers: they are stored in data files (docs/data-file.md).
enum class FieldType : uint8_t {
    String = 1,    // text of at most `size` GBK bytes
    Integer = 2,   // 32-bit signed
    SmallInt = 3,  // 16-bit signed
    AutoInc = 4,   // 32-bit, given by the table when the row is posted
    Currency = 5,  // 8-byte float
    Float = 6,     // 8-byte float
    Date = 7,      // day number without fraction
    DateTime = 8,  // day number with time of day
    Time = 9,      // fraction of a day
    Boolean = 10,
    Blob = 11,  // bytes
    Memo = 12,  // text without size limit
};

bool isValidFieldType(uint8_t code);
// Integer-like types are held as int64 cells.
bool isIntegerType(FieldType t);
// Float-like types (currency, float, date, date-time, time) are held as double cells.
bool isFloatType(FieldType t);
// String, memo and blob are held as byte cells.
bool isBytesType(FieldType t);
const char* fieldTypeName(FieldType t);

// A cell value: null, integer, float, Boolean or bytes (GBK text or blob).
class Value {
public:
    Value() = default;
    Value(int v) : v_(int64_t(v)) {}
    Value(int64_t v) : v_(v) {}
    Value(double v) : v_(v) {}
    Value(bool v) : v_(v) {}
    Value(std::string bytes) : v_(std::move(bytes)) {}
    Value(const char* bytes) : v_(std::string(bytes)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
    bool isInt() const { return std::holds_alternative<int64_t>(v_); }
    bool isFloat() const { return std::holds_alternative<double>(v_); }
    bool isBool() const { return std::holds_alternative<bool>(v_); }
    bool isBytes() const { return std::holds_alternative<std::string>(v_); }

    int64_t intValue() const { return std::get<int64_t>(v_); }
    double floatValue() const { return std::get<double>(v_); }
    bool boolValue() const { return std::get<bool>(v_); }
    const std::string& bytes() const { return std::get<std::string>(v_); }

    bool operator==(const Value& o) const { return v_ == o.v_; }
    bool operator!=(const Value& o) const { return !(v_ == o.v_); }

private:
    std::variant<std::monostate, int64_t, double, bool, std::string> v_;
};

// Day numbers (days since 1899-12-30; platform/dates.h says which are dates).
double encodeDate(int year, int month, int day);
double encodeTime(int hour, int minute, int second, int msec = 0);
// False, with year, month and day 0 (no valid QDate), for a day number that is no date.
bool decodeDate(double dayNumber, int& year, int& month, int& day);
// Parses "yyyy-M-d" with optional " H:m[:s]", blanks around allowed. False on anything else.
bool parseDateText(std::string_view text, double& dayNumber);
// "yyyy-MM-dd", and " HH:mm:ss" when asked for the time of day; empty for no date.
std::string formatDateText(double dayNumber, bool withTime);
// The time of day of a day number, "HH:mm:ss"; empty for NaN and infinite values.
std::string formatTimeText(double dayNumber);

}  // namespace pelmora::engine
