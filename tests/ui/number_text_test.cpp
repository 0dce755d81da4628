// The one rule of typed numbers: what may still become a number, what is one, and why a text
// is refused.

#include "ui/controls/number_text.h"

#include <gtest/gtest.h>

namespace pelmora::ui {
namespace {

TEST(NumberTextTest, TypedTextsAreTakenOrRefusedWithTheReason) {
    const NumberForm any;
    // As the rows show, money refuses a minus, a third decimal and a tenth character, while whole
    // refuses a decimal point but takes a minus.
    const NumberForm money{false, 2, 9};
    const NumberForm whole{true, 0, 0};
    // An empty text, a lone sign or point and a trailing point are taken because more typing can
    // still make a number; 1e is refused as soon as it is typed.
    const struct {
        const char* text;
        NumberForm form;
        const char* refusal;  // "" when the text is taken
    } cases[] = {
        {"", any, ""},
        {"-", any, ""},
        {".", any, ""},
        {"12.", any, ""},
        {" -0.5 ", any, ""},
        {"－５．５", any, ""},  // full-width, as an input method types them
        {"−5", any, ""},
        {"1e", any, "“1e”不是有效的数值。"},
        {"1e5", any, "“1e5”不是有效的数值。"},
        {"a", any, "“a”不是有效的数值。"},
        {"1,000", any, "“1,000”不是有效的数值。"},
        {"1-", any, "“1-”不是有效的数值。"},
        {"1.2.", any, "“1.2.”不是有效的数值。"},
        {"1 2", any, "“1 2”不是有效的数值。"},
        {"-5", money, "此处不能输入负数。"},
        {"−", money, "此处不能输入负数。"},
        {"12.34", money, ""},
        {"12.345", money, "此处最多输入2位小数。"},
        {"123456789", money, ""},
        {"1234567890", money, "此处最多可输入9个字符。"},
        {"-12", whole, ""},
        {"12.", whole, "此处只能输入整数。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NumberTypingRefusal(QString::fromUtf8(c.text), c.form), QString::fromUtf8(c.refusal));
    }
}

// Unlike the typing check, only a complete number converts. A lone sign or point gives nothing,
// full-width digits and the ideographic full stop as decimal point are read, and exponent, hex and
// inf give nothing.
TEST(NumberTextTest, OnlyWholeTextsByTheRuleAreNumbers) {
    const struct {
        const char* text;
        std::optional<double> number;
    } cases[] = {
        {"12.5", 12.5}, {" -3 ", -3.0}, {"12.", 12.0},      {".5", 0.5},
        {"−5", -5.0},   {"１２３", 123.0}, {"0。25", 0.25},   {"", std::nullopt},
        {"-", std::nullopt}, {".", std::nullopt}, {"1e5", std::nullopt}, {"abc12.5x", std::nullopt},
        {"inf", std::nullopt}, {"0x10", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NumberOfText(QString::fromUtf8(c.text)), c.number);
    }
    // The full-width sign, digits and point become ASCII while other characters such as 元 stay as
    // they are.
    EXPECT_EQ(AsciiNumberText(QStringLiteral("－１２．５元")), QStringLiteral("-12.5元"));
}

}  // namespace
}  // namespace pelmora::ui
