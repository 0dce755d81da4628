#include "reports/engine/text_wrap.h"

#include <QtMath>
#include <algorithm>
#include <cstdlib>
#include <limits>

namespace pelmora::reports {
namespace {

// Widths are compared with this much slack, so that a line measured as exactly the box width
// (up to rounding in the measuring) still fits.
constexpr double kSlack = 1e-9;

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

qsizetype charLength(const QString& s, qsizetype i) {
    return s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate() ? 2 : 1;
}

class Wrapper {
public:
    Wrapper(const QString& text, double boxWidth, double boxHeight, int fontHeight, bool charWrap,
            const TextMeasurer& measure)
        : text_(text), boxWidth_(boxWidth), fontHeight_(fontHeight), charWrap_(charWrap),
          measure_(measure) {
        result_.fontHeight = fontHeight;
        if (boxHeight < 0) {
            maxLines_ = std::numeric_limits<qsizetype>::max();
        } else {
            const double lineHeight = measure.lineHeight(fontHeight);
            maxLines_ = lineHeight > 0 ? qsizetype(std::floor(boxHeight / lineHeight + kSlack)) : 0;
        }
    }

    WrapResult run() {
        const qsizetype n = text_.size();
        qsizetype pos = 0;
        while (pos < n) {
            qsizetype end = pos;
            while (end < n && text_.at(end) != u'\n' && text_.at(end) != u'\r') ++end;
            if (!paragraph(pos, end)) return result_;
            qsizetype next = end;
            if (next < n) next += text_.at(next) == u'\r' && next + 1 < n && text_.at(next + 1) == u'\n' ? 2 : 1;
            consumed_ = next;
            if (!finishLine()) return result_;
            pos = next;
        }
        return result_;
    }

private:
    bool fits(QStringView s) const { return measure_.width(s, fontHeight_) <= boxWidth_ + kSlack; }
    bool fitsAppended(QStringView tail) const {
        QString candidate = line_;
        candidate += tail;
        return fits(candidate);
    }

    // Adds the line to the result; false when the box has no room for it.
    bool finishLine() {
        if (result_.lines.size() >= maxLines_) return false;
        qsizetype keep = line_.size();
        while (keep > 0 && isBlank(line_.at(keep - 1))) --keep;
        line_.truncate(keep);
        result_.widestLine = std::max(result_.widestLine, measure_.width(line_, fontHeight_));
        result_.lines.append(line_);
        result_.placed = int(consumed_);
        line_.clear();
        return true;
    }

    qsizetype skipBlanks(qsizetype from, qsizetype to) const {
        while (from < to && isBlank(text_.at(from))) ++from;
        return from;
    }

    // Lays out the text between `from` and `to` (no line breaks inside) except for finishing
    // its last line; false when the box filled up.
    bool paragraph(qsizetype from, qsizetype to) {
        qsizetype i = from;
        while (i < to) {
            const qsizetype wordStart = i;
            while (i < to && isBlank(text_.at(i))) ++i;
            while (i < to && !isBlank(text_.at(i))) ++i;
            if (!word(wordStart, i)) return false;
        }
        return true;
    }

    bool word(qsizetype from, qsizetype to) {
        if (line_.isEmpty()) from = consumed_ = skipBlanks(from, to);
        while (from < to) {
            const QStringView w = QStringView(text_).mid(from, to - from);
            if (fitsAppended(w)) {
                line_ += w;
                consumed_ = to;
                return true;
            }
            const qsizetype bare = skipBlanks(from, to);
            const bool breakWord = charWrap_ || line_.isEmpty() ||
                                   !fits(QStringView(text_).mid(bare, to - bare));
            if (!breakWord) {
                if (!finishLine()) return false;
                from = consumed_ = bare;
                continue;
            }
            qsizetype k = from;
            while (k < to) {
                const qsizetype len = charLength(text_, k);
                const QStringView c = QStringView(text_).mid(k, len);
                if (!fitsAppended(c)) break;
                line_ += c;
                k += len;
            }
            if (k == to) {  // measured piece by piece, the whole word fitted after all
                consumed_ = to;
                return true;
            }
            if (k == from && line_.isEmpty()) {
                // Not even one character fits: the line takes it anyway.
                const qsizetype len = charLength(text_, k);
                line_ += QStringView(text_).mid(k, len);
                k += len;
            }
            consumed_ = k;
            if (k == to) return true;  // used up by the forced character; the line stays open
            if (!finishLine()) return false;
            from = consumed_ = skipBlanks(k, to);
        }
        return true;
    }

    const QString& text_;
    const double boxWidth_;
    const int fontHeight_;
    const bool charWrap_;
    const TextMeasurer& measure_;
    qsizetype maxLines_ = 0;
    QString line_;
    // Where the text placed so far (the finished lines and the current one) ends.
    qsizetype consumed_ = 0;
    WrapResult result_;
};

}  // namespace

int fontHeightOfPoints(double points) {
    return -std::max(1, int(qRound(std::abs(points) * 96.0 / 72.0)));
}

double pointsOfFontHeight(int height) { return std::abs(height) * 72.0 / 96.0; }

WrapResult WrapText(const QString& text, double boxWidth, double boxHeight, int fontHeight,
                    bool charWrap, const TextMeasurer& measure) {
    return Wrapper(text, boxWidth, boxHeight, fontHeight, charWrap, measure).run();
}

WrapResult ShrinkToFit(const QString& text, double boxWidth, double boxHeight, int fontHeight,
                       bool charWrap, const TextMeasurer& measure) {
    int height = fontHeight;
    for (;;) {
        WrapResult result = WrapText(text, boxWidth, boxHeight, height, charWrap, measure);
        if (result.placed >= text.size() || std::abs(height) <= 1) return result;
        height += height < 0 ? 1 : -1;
    }
}

}  // namespace pelmora::reports
