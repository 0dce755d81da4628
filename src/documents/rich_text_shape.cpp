/*
 * Measures a document in one pass over its blocks: it counts format runs and finds the longest
 * stretch between line-break opportunities.
 */
#include "documents/rich_text_shape.h"

#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <algorithm>

namespace pelmora::tools {

RichTextShape MeasureRichText(const QTextDocument& document) {
    RichTextShape shape;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto run = block.begin(); !run.atEnd(); ++run) ++shape.runs;
        const QString text = block.text();
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
        qsizetype from = 0;
        // Each stretch is the distance between two consecutive boundaries: in "ab cd" they fall at
        // 3 and 5, which gives 3 and then 2.
        for (qsizetype at = breaks.toNextBoundary(); at != -1; at = breaks.toNextBoundary()) {
            shape.longestUnbroken = std::max(shape.longestUnbroken, at - from);
            from = at;
        }
    }
    return shape;
}

}  // namespace pelmora::tools
