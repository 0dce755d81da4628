#pragma once
// The one rule of every number the user types, in an edit, a spin box or a grid's cell: digits
// with at most one decimal point and, where negative numbers are taken, a leading minus sign;
// blanks around them are ignored. Nothing else is part of a number: no exponent ("1e5"), no
// thousands separator, no letters. Full-width digits, the full-width point "．" and the
// ideographic full stop "。", and the minus signs "－" and "−" that input methods give count as
// their ASCII forms.

#include <QString>
#include <optional>

namespace pelmora::ui {

// What a number input takes.
struct NumberForm {
    bool negative = true;  // a leading minus sign
    int decimals = -1;     // digits after the point: -1 any number, 0 whole numbers only
    int maxLength = 0;     // characters, blanks included; 0 for no limit
};

// The text with full-width digits, points and minus signs in their ASCII forms; every other
// character as it is, so positions in the text stay.
QString AsciiNumberText(const QString& text);

// Why `text`, typed so far, can become no number of the form; empty when it is one or may still
// become one ("", "-", ".", "12."). The reasons: "“1e”不是有效的数值。", "此处不能输入负数。",
// "此处只能输入整数。", "此处最多输入2位小数。", "此处最多可输入9个字符。".
QString NumberTypingRefusal(const QString& text, const NumberForm& form = {});

// The number a whole text stands for by the rule (ASCII forms taken as above); nullopt for an
// empty or partial text and for anything that is no number ("-", "1e5", "abc").
std::optional<double> NumberOfText(const QString& text);

// "“abc”不是有效的数值。"
QString NotANumberMessage(const QString& text);

}  // namespace pelmora::ui
