// Reading hostile and large RTF into a text document: each input is made by a generator here and
// read at two sizes, so that a reader that is not linear shows as a time that grows by more
// than the input (targets: each at most 1 s, and doubling the input at most ~2.2 × the time).
//   - runs: a document of alternating bold and italic runs;
//   - list items: bulleted paragraphs as rich-edit writes them;
//   - font entries: a font table naming many fonts (several entries with the same number and
//     name), each then used by one run;
//   - pictures: PNG pictures of 1000 × 1000 pixels in hex, three to six times as many as the
//     limit on pictures lets the document show, so most become placeholders.

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QTextDocument>

#include "bench_support.h"
#include "platform/rtf.h"

namespace {

namespace rtf = pelmora::rtf;

QByteArray runs(int count) {
    QByteArray out =
        "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\n";
    for (int i = 0; i < count; ++i) {
        out += i % 2 ? "{\\b run " : "{\\i run ";
        out += QByteArray::number(i);
        out += '}';
        if (i % 50 == 49) out += "\\par\n";
    }
    return out + "}";
}

QByteArray listItems(int count) {
    QByteArray out = "{\\rtf1\\ansi\\ansicpg936\n";
    for (int i = 0; i < count; ++i) {
        out +=
            "\\pard{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnindent360{\\pntxtb\\'b7}}\\fi-"
            "360\\li360 item ";
        out += QByteArray::number(i);
        out += "\\par\n";
    }
    return out + "}";
}

QByteArray fontEntries(int count) {
    QByteArray out = "{\\rtf1\\ansi\\ansicpg936{\\fonttbl";
    for (int i = 0; i < count; ++i) {
        // Every fourth entry repeats the number of the one before, with the same name.
        const int number = i % 4 == 3 ? i - 1 : i;
        out += "{\\f" + QByteArray::number(number) + "\\fnil\\fcharset134 Font" +
               QByteArray::number(number % 500) + ";}";
    }
    out += "}\n";
    for (int i = 0; i < count; ++i) out += "{\\f" + QByteArray::number(i) + " text}";
    return out + "}";
}

QByteArray pictures(int count) {
    QImage image(1000, 1000, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QByteArray hex = png.toHex();
    QByteArray out = "{\\rtf1\\ansi\n";
    for (int i = 0; i < count; ++i)
        out += "{\\pict\\pngblip\\picw1000\\pich1000\n" + hex + "}\\par\n";
    return out + "}";
}

void readDocument(benchmark::State& state, QByteArray (*make)(int)) {
    const QByteArray bytes = make(int(state.range(0)));
    for (auto _ : state) {
        QTextDocument doc;
        rtf::read(bytes, doc);
        benchmark::DoNotOptimize(doc.blockCount());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["bytes"] = double(bytes.size());
}

void BM_Rtf_ReadRuns(benchmark::State& state) { readDocument(state, runs); }
void BM_Rtf_ReadListItems(benchmark::State& state) { readDocument(state, listItems); }
void BM_Rtf_ReadFontEntries(benchmark::State& state) { readDocument(state, fontEntries); }
void BM_Rtf_ReadPictures(benchmark::State& state) { readDocument(state, pictures); }

BENCHMARK(BM_Rtf_ReadRuns)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rtf_ReadListItems)->Arg(30000)->Arg(60000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rtf_ReadFontEntries)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rtf_ReadPictures)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return pelmora::bench::runBenchmarks<QGuiApplication>(argc, argv);
}
