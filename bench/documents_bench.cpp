// Speed of documents and notes: opening a document of about 2 MB of RTF in the editor (read
// into the text document, targets 300 ms), writing it back, and the documents window's search
// over 1,000 documents of some kilobytes each (targets 200 ms). A heavy document, one paragraph
// of 100,000 runs of digits alternately bold and italic (1.1 MB, no place to break a line in
// it): shown in the editor (target 1 s), and stored as the first document of "资料管理" and as a
// note of the note editor, the window opening (first painted, target 0.2 s) and the document
// shown in it (target 1 s).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QTextCursor>
#include <QTextDocument>

#include "bench_support.h"
#include "documents/data_manage_window.h"
#include "documents/documents.h"
#include "documents/note_dialogs.h"
#include "documents/notes.h"
#include "documents/widgets/rich_editor.h"
#include "engine/dataset.h"
#include "platform/rtf.h"
#include "platform/widgets/qt_seams.h"
#include "storage/app_state.h"
#include "storage/catalogue.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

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

// One paragraph of `count` runs of digits (the run's number), alternately bold and italic.
QByteArray oneParagraphOfRuns(int count) {
    QByteArray out = "{\\rtf1\\ansi\\ansicpg936\n";
    for (int i = 0; i < count; ++i) {
        out += i % 2 ? "{\\b " : "{\\i ";
        out += QByteArray::number(i);
        out += '}';
    }
    return out + "}";
}

// Each heavy-document benchmark is one run, repeated five times; the median is the figure.
void medianOfFive(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
}

const QByteArray& heavyDocument() {
    static const QByteArray bytes = oneParagraphOfRuns(100000);
    return bytes;
}

void BM_Documents_ShowHeavyDocument(benchmark::State& state) {
    tools::TRichEditor editor;
    editor.resize(800, 600);
    editor.show();
    QApplication::processEvents();
    for (auto _ : state) {
        editor.setContent(heavyDocument());
        QApplication::processEvents();
        benchmark::DoNotOptimize(editor.editor()->document()->documentLayout()->documentSize());
        state.PauseTiming();
        editor.setContent(QByteArray());
        state.ResumeTiming();
    }
    state.counters["bytes"] = double(heavyDocument().size());
}
BENCHMARK(BM_Documents_ShowHeavyDocument)->Apply(medianOfFive);

// Notes the first time the widget is painted.
class FirstPaint final : public QObject {
public:
    qint64 at = -1;
    QElapsedTimer clock;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && at < 0) at = clock.nsecsElapsed();
        return false;
    }
};

// A data file holding the heavy document as the user's first document and as a note.
class HeavyDocumentData {
public:
    HeavyDocumentData() {
        pelmora::bench::openNewDataFile(dir_.filePath(QStringLiteral("FinanceData.FDB")),
                                        {tools::kDataManageTable, tools::kAccessoriesTable,
                                         tools::kNoteTypeTable, tools::kNoteTable,
                                         tools::kNotePassTable});
        pelmora::appState().CurrentUserNum = 1;
        pelmora::appState().SysCfgPath = dir_.path() + QStringLiteral("/");
        const std::string content = heavyDocument().toStdString();
        pelmora::bench::appendRows(tools::kDataManageTable, 1, 1, [&](Dataset& ds, int) {
            ds.field("Title").setAsString(QStringLiteral("很长的资料"));
            ds.field("ParentNodeID").setAsInteger(0);
            ds.field("Content").setAsBytes(content);
        });
        // The notes are stored uncompressed, as the table check leaves them.
        Dataset empty;
        empty.setFieldDefs(pelmora::storage::tableDef(tools::kNoteTable).fields);
        empty.createDataSet();
        pelmora::bench::check(pelmora::ui::SaveTable(empty, tools::kNoteTable), "notes table");
        Dataset categories, notes;
        tools::NoteBook book(categories, notes, 1);
        pelmora::bench::check(book.openCategories(), "note categories");
        pelmora::bench::check(book.loadNotes(book.currentCategory()), "notes of the category");
        tools::NoteFields note{QStringLiteral("很长的记事"), QDate(2026, 12, 1), QString(),
                               book.currentCategory(), heavyDocument()};
        pelmora::bench::check(book.saveNote(noteId, note), "note");
    }
    ~HeavyDocumentData() { pelmora::storage::releaseContainerDataSet(); }

    int noteId = 0;

private:
    QTemporaryDir dir_;
};

// Times a window made by `open` until it is first painted (manual time) and until its document
// is shown (counter "document_ms").
template <class Open>
void timeWindowWithHeavyDocument(benchmark::State& state, Open open) {
    double documentMs = 0;
    for (auto _ : state) {
        FirstPaint paint;
        paint.clock.start();
        auto window = open();
        window->installEventFilter(&paint);
        window->show();
        while (paint.at < 0) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.SetIterationTime(double(paint.at) / 1e9);
        auto* editor = window->template findChild<tools::TRichEditor*>();
        benchmark::DoNotOptimize(editor->editor()->document()->documentLayout()->documentSize());
        QApplication::processEvents();
        documentMs = double(paint.clock.nsecsElapsed()) / 1e6;
        pelmora::bench::check(editor->plainText().size() > 400000, "the document shown");
        window->close();
    }
    state.counters["document_ms"] = documentMs;
}

void BM_Documents_WindowWithHeavyDocumentOpens(benchmark::State& state) {
    HeavyDocumentData data;
    timeWindowWithHeavyDocument(state, [] { return std::make_unique<tools::TFm_DataManage>(); });
}
BENCHMARK(BM_Documents_WindowWithHeavyDocumentOpens)->Apply(medianOfFive)->UseManualTime();

void BM_Documents_NoteEditorWithHeavyNoteOpens(benchmark::State& state) {
    HeavyDocumentData data;
    Dataset categories, notes;
    tools::NoteBook book(categories, notes, 1);
    pelmora::bench::check(book.openCategories() && book.loadNotes(book.currentCategory()), "notes");
    timeWindowWithHeavyDocument(state, [&] {
        return std::make_unique<tools::TFm_AddNote>(book, data.noteId, book.currentCategory());
    });
}
BENCHMARK(BM_Documents_NoteEditorWithHeavyNoteOpens)->Apply(medianOfFive)->UseManualTime();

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
