#pragma once
// Wrapping of report texts into their boxes, independent of any paint device: the caller hands
// in the measuring (TextMeasurer) and gets back the lines to draw.
//
// Font heights follow the classic convention of the report layouts: a negative height is the
// character height in pixels of a 96 dpi screen (9 pt is −12), a positive height the cell
// height; shrinking a font moves its height one unit towards zero. Lengths are millimetres.

#include <QString>
#include <QStringList>
#include <QStringView>

namespace pelmora::reports {

// The height of a font of `points` points (always negative, at least −1 for a visible size).
int fontHeightOfPoints(double points);
// The point size that a font height stands for (either sign).
double pointsOfFontHeight(int height);

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // The advance width of `text` set on one line in the font at `fontHeight`.
    virtual double width(QStringView text, int fontHeight) const = 0;
    // The distance from one line to the next in the font at `fontHeight` (greater than 0).
    virtual double lineHeight(int fontHeight) const = 0;
};

struct WrapResult {
    // The lines that fit the box, trailing blanks removed, in order.
    QStringList lines;
    // The width of the widest of `lines`.
    double widestLine = 0;
    // How much of the text (in UTF-16 units, blanks and line breaks included) those lines hold;
    // equal to the text's length when all of it fits.
    int placed = 0;
    // The font height the lines were measured with.
    int fontHeight = 0;
};

// A box height that never runs out: the text grows the box (auto-size) instead of being cut.
inline constexpr double kGrowingBox = -1;

// Breaks `text` into lines no wider than `boxWidth`, as many as `boxHeight` holds (all of them
// for kGrowingBox). Line breaks in the text ("\n", "\r\n", "\r") end lines; otherwise words
// (runs of non-blanks with the blanks before them) are added to the line while they fit, and
// blanks at the start of a line are dropped. A word that does not fit is handled thus:
//   - It is broken by characters when `charWrap` is on, or when the line is still empty, or
//     when the word alone is wider than the box; otherwise the line ends and the word starts
//     the next one.
//   - Breaking appends the word's characters to the line while the line still fits; the rest,
//     from the first character that did not fit, goes on as the next word. When not even its
//     first character fits, the word goes on whole after a non-empty line, while an empty line
//     takes that one character anyway, so that every line holds at least one character.
//   - A character is never split: a surrogate pair (a double-byte character in the GBK form of
//     the text) stays on one line.
WrapResult WrapText(const QString& text, double boxWidth, double boxHeight, int fontHeight,
                    bool charWrap, const TextMeasurer& measure);

// The shrink-to-fit rule of word-wrapped texts: wraps at `fontHeight` and, while the text does
// not fit the box entirely, again one unit smaller, down to a height of 1 (the last attempt is
// kept even when it still does not fit). The caller's font is not touched; the result tells the
// height to draw with.
WrapResult ShrinkToFit(const QString& text, double boxWidth, double boxHeight, int fontHeight,
                       bool charWrap, const TextMeasurer& measure);

}  // namespace pelmora::reports
