#pragma once
// The error raised when a text cannot be converted to the value asked for (a date, a number, a
// market code). It reaches the caller unchanged; windows let it fall through to the default
// error box, which shows what().

#include <stdexcept>
#include <string>

namespace pelmora {

class ConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace pelmora
