// Speed of documents and notes: opening a document of about 2 MB of RTF in the editor (read
// into the text document, targets 300 ms), writing it back, and the documents window's search
// over 1,000 documents of some kilobytes each (targets 200 ms).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>

#include "bench_support.h"
#include "documents/documents.h"
#include "documents/widgets/rich_editor.h"
#include "engine/dataset.h"
#include "platform/rtf.h"
#include "platform/widgets/qt_seams.h"
#include "storage/catalogue.h"

namespace {

using pelmora::engine::Dataset;
namespace rtf = pelmora::rtf;
namespace tools = pelmora::tools;

// A document of `paragraphs` paragraphs of Chinese and Latin text with a bold and a red run in
// each.
QByteArray sampleRtf(int paragraphs) {
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat plain, bold, red;
    bold.setFontWeight(QFont::Bold);
    red.setForeground(QColor(255, 0, 0));
    for (int i = 0; i < paragraphs; ++i) {
        if (i) c.insertBlock();
        c.insertText(QStringLiteral("第%1段：今天去银行办理了定期存款，").arg(i), plain);
        c.insertText(QStringLiteral("金额 5,000.00 元"), bold);
        c.insertText(QStringLiteral("，期限一年，到期自动转存。"), red);
        c.insertText(QStringLiteral("Plain ASCII words follow here for the mix."), plain);
    }
    return rtf::write(doc);
}

const QByteArray& twoMegabytes() {
    static const QByteArray bytes = [] {
        QByteArray b = sampleRtf(1000);
        return sampleRtf(int(1000.0 * (2 * 1024 * 1024) / b.size()));
    }();
    return bytes;
}

void BM_Documents_Open2MBDocument(benchmark::State& state) {
    const QByteArray& bytes = twoMegabytes();
    // Shown, and laid out to its end each time, as a user opening the document sees it.
    tools::TRichEditor editor;
    editor.resize(800, 600);
    editor.show();
    QApplication::processEvents();
    for (auto _ : state) {
        editor.setContent(bytes);
        benchmark::DoNotOptimize(editor.editor()->document()->documentLayout()->documentSize());
        QApplication::processEvents();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_Documents_Open2MBDocument)->Unit(benchmark::kMillisecond);

// The reading alone, without the editor.
void BM_Documents_Read2MBDocument(benchmark::State& state) {
    for (auto _ : state) {
        QTextDocument doc;
        rtf::read(twoMegabytes(), doc);
    }
}
BENCHMARK(BM_Documents_Read2MBDocument)->Unit(benchmark::kMillisecond);

void BM_Documents_Save2MBDocument(benchmark::State& state) {
    QTextDocument doc;
    rtf::read(twoMegabytes(), doc);
    for (auto _ : state) benchmark::DoNotOptimize(rtf::write(doc));
}
BENCHMARK(BM_Documents_Save2MBDocument)->Unit(benchmark::kMillisecond);

// 1,000 documents of 40 paragraphs (about 6 KB of RTF each); the keyword is in none of them,
// so every document is read to its end.
void BM_Documents_Search1000(benchmark::State& state) {
    Dataset docs, files;
    docs.setFieldDefs(pelmora::storage::tableDef(tools::kDataManageTable).fields);
    docs.createDataSet();
    const std::string content = sampleRtf(40).toStdString();
    for (int i = 0; i < 1000; ++i) {
        docs.append();
        docs.field("Title").setAsString(QStringLiteral("资料%1").arg(i));
        docs.field("UserNum").setAsInteger(1);
        docs.field("Content").setAsBytes(content);
        docs.post();
    }
    tools::DocumentBook book(docs, files, 1);
    for (auto _ : state) benchmark::DoNotOptimize(book.search(QStringLiteral("保险单")));
    state.SetItemsProcessed(state.iterations() * 1000);
    state.counters["kB/doc"] = double(content.size()) / 1024;
}
BENCHMARK(BM_Documents_Search1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return pelmora::bench::runBenchmarks<QApplication>(argc, argv,
                                            &pelmora::platform::installChineseFontSubstitutes);
}
