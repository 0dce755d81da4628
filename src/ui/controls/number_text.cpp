/*
 * Implements the typed-number rule in two steps. NumberTypingRefusal judges a text still being
 * typed against a NumberForm and gives the first reason it can never become a number. NumberOfText
 * accepts only a complete number and converts it. Both first map full-width forms to ASCII through
 * AsciiNumberText.
 */
#include "ui/controls/number_text.h"

#include <QRegularExpression>

namespace pelmora::ui {

QString AsciiNumberText(const QString& text) {
    QString out = text;
    // Each character is replaced one for one, so the length and caret positions stay the same; for
    // example "１２。５" becomes "12.5".
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u >= u'０' && u <= u'９')
            c = QChar(u'0' + (u - u'０'));
        else if (u == u'．' || u == u'。')
            c = QLatin1Char('.');
        else if (u == u'－' || u == u'−')
            c = QLatin1Char('-');
    }
    return out;
}

QString NotANumberMessage(const QString& text) {
    return QStringLiteral("“%1”不是有效的数值。").arg(text);
}

QString NumberTypingRefusal(const QString& text, const NumberForm& form) {
    // The length check comes first and counts the text as typed, blanks included.
    if (form.maxLength > 0 && text.size() > form.maxLength)
        return QStringLiteral("此处最多可输入%1个字符。").arg(form.maxLength);
    // Matches every prefix of a number: "", "-", "." and "12." all match, while "1e" does not.
    static const QRegularExpression partial(QStringLiteral("^-?[0-9]*(\\.[0-9]*)?$"));
    const QString t = AsciiNumberText(text).trimmed();
    if (!partial.match(t).hasMatch()) return NotANumberMessage(text.trimmed());
    if (t.startsWith(QLatin1Char('-')) && !form.negative) return QStringLiteral("此处不能输入负数。");
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    if (point >= 0 && form.decimals == 0) return QStringLiteral("此处只能输入整数。");
    // Counts the digits after the point. For "3.145" with decimals 2 the count is 5 - 1 - 1 = 3,
    // which is more than 2, so the text is refused.
    if (point >= 0 && form.decimals > 0 && t.size() - point - 1 > form.decimals)
        return QStringLiteral("此处最多输入%1位小数。").arg(form.decimals);
    return {};
}

std::optional<double> NumberOfText(const QString& text) {
    // Unlike the partial pattern, this one needs at least one digit: "5." and ".5" pass, while "-"
    // and "." do not.
    static const QRegularExpression whole(QStringLiteral("^-?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    const QString t = AsciiNumberText(text).trimmed();
    if (!whole.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

}  // namespace pelmora::ui
