#pragma once
// The password generator's rules: the alphabet of the ticked character kinds and the drawing of
// a password from it with the system's secure random generator.

#include <QString>

namespace pelmora::tools {

// "ABC…Z" when upper case is ticked, then "abc…z" for lower case, then "0123456789" for digits.
QString GeneratorAlphabet(bool upper, bool lower, bool digits);

// `length` characters, each drawn uniformly from the whole alphabet by
// QRandomGenerator::system(). Empty for an empty alphabet or a length below 1.
QString GeneratePassword(const QString& alphabet, int length);

// "生成密码": the password for the ticked kinds; with none ticked, the information
// "大写字母、小写字母、数字三者必须选择一个！" and empty text.
QString GeneratePasswordFor(bool upper, bool lower, bool digits, int length);

}  // namespace pelmora::tools
