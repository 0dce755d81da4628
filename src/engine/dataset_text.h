#pragma once
// Text rules that the dataset's source files share.

#include <string>
#include <string_view>

namespace pelmora::engine {

// The text without the blanks and tabs at either end.
std::string trimBlanks(std::string_view s);

}  // namespace pelmora::engine
