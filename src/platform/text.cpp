/*
 * Small text helpers over Qt strings: a digit test, splitting that keeps empty pieces, and pinyin
 * initials. PinyinInitials encodes the text as GBK and walks the bytes. Each pair of bytes that
 * are both at least 0xA0 is read as a GB2312 zone and position and mapped through kPinyinZones.
 * Every other byte is copied alone, and the result is trimmed and decoded back from GBK.
 */
#include "platform/text.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "base/gbk.h"

namespace pelmora {
namespace {

struct ZoneRange {
    char letter;
    int from;
    int to;
};

// GB2312 zone codes (zone × 100 + position) of the first-level characters by the initial of
// their pinyin. I, U and V start no syllable and have no range.
constexpr std::array<ZoneRange, 23> kPinyinZones = {{
    {'A', 1601, 1636}, {'B', 1637, 1832}, {'C', 1833, 2077}, {'D', 2078, 2273}, {'E', 2274, 2301},
    {'F', 2302, 2432}, {'G', 2433, 2593}, {'H', 2594, 2786}, {'J', 2787, 3105}, {'K', 3106, 3211},
    {'L', 3212, 3471}, {'M', 3472, 3634}, {'N', 3635, 3722}, {'O', 3723, 3729}, {'P', 3730, 3857},
    {'Q', 3858, 4026}, {'R', 4027, 4085}, {'S', 4086, 4389}, {'T', 4390, 4557}, {'W', 4558, 4683},
    {'X', 4684, 4924}, {'Y', 4925, 5248}, {'Z', 5249, 5589},
}};

// The 23 ranges run on without gaps from 1601 to 5589, so this returns 0 only for codes below or
// above them.
char letterOfZoneCode(int code) {
    for (const ZoneRange& r : kPinyinZones) {
        if (code >= r.from && code <= r.to) return r.letter;
    }
    return 0;
}

}  // namespace

bool IsDigits(const QString& text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QStringList SplitString(const QString& text, QChar delimiter) {
    return text.split(delimiter, Qt::KeepEmptyParts);
}

QString PinyinInitials(const QString& text) {
    QString source = text;
    // Replaced before encoding so that it comes out as Y whatever its GBK bytes map to.
    source.replace(QStringLiteral("闫"), QStringLiteral("Y"));
    const std::string bytes = gbk::fromUnicode(source);

    std::string result;
    result.reserve(bytes.size());
    const size_t n = bytes.size();
    for (size_t i = 0; i < n;) {
        const auto b1 = static_cast<unsigned char>(bytes[i]);
        // Past the last byte reads as 0, so a lone final byte is copied.
        const auto b2 = i + 1 < n ? static_cast<unsigned char>(bytes[i + 1]) : 0u;
        // A byte below 0xA0 is copied on its own, for example 'A' (0x41).
        if (b1 < 0xA0 || b2 < 0xA0) {
            result += bytes[i];
            ++i;
            continue;
        }
        // Bytes 0xB0 0xA1 give 16 × 100 + 1 = 1601, which maps to 'A'. A pair with no letter is
        // dropped but still skips two bytes.
        if (const char letter = letterOfZoneCode((b1 - 0xA0) * 100 + (b2 - 0xA0))) {
            result += letter;
        }
        i += 2;
    }

    // Trims bytes up to 0x20 from both ends. When every byte is blank, first is end and last is
    // begin, so first >= last and the result is empty.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    const auto first = std::find_if_not(result.begin(), result.end(), blank);
    const auto last = std::find_if_not(result.rbegin(), result.rend(), blank).base();
    if (first >= last) return {};
    return gbk::toUnicode(std::string_view(&*first, static_cast<size_t>(last - first)));
}

}  // namespace pelmora
