#pragma once
// What showing a document costs. Qt lays a paragraph out item by item, one item per run of equal
// format, and before it breaks a line it looks ahead to the next place where a line may break:
// a stretch without one (a long word, a row of digits) is scanned again for every line it
// fills, so laying it out grows with the square of its length. The editor measures a document
// before showing it and wraps such documents anywhere, which is linear.

#include <QtGlobal>

class QTextDocument;

namespace pelmora::tools {

struct RichTextShape {
    qint64 runs = 0;                // runs of equal format, over all paragraphs
    qsizetype longestUnbroken = 0;  // characters of the longest stretch without a line break
                                    // opportunity (Unicode line breaking)
};

// Linear in the document's characters and runs.
RichTextShape MeasureRichText(const QTextDocument& document);

// A stretch longer than this never fits on one line anyway: a document holding one is wrapped
// anywhere instead of at word boundaries.
inline constexpr qsizetype kLongestWordWrappedAtBoundaries = 1000;
// Past this many runs laying a document out takes seconds: the editor offers to show it as
// plain text (read-only, so that its formats are kept).
inline constexpr qint64 kMaxRunsShownQuickly = 200000;

}  // namespace pelmora::tools
