// pelmora-reader-probe KIND FILE MEGABYTES: reads FILE with one of the program's readers while
// the process may use at most MEGABYTES of address space beyond what it holds once started, and
// prints what the reader gave. The memory tests of the readers run it (support/reader_probe.h):
// a reader that held more than its limits allow fails an allocation here and the probe ends
// abnormally, instead of the test process.
//
//   rtf    the RTF reader into a text document: "left-out N" (pictures shown as placeholders)
//          and "pictures N" (pictures decoded)
//   sheet  the sheet readers: "code N" (Status::Code), "rows N", "columns N", "message TEXT"
//
// Exit code 0 when the reader returned, 2 for a wrong command line, 3 when the limit cannot be
// set.

#include <sys/resource.h>

#include <QFile>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <cstdio>
#include <cstring>

#include "platform/rtf.h"
#include "platform/sheets/sheet_reader.h"
#include "platform/zip_library.h"

namespace {

// The process's address space now, in bytes; 0 when it cannot be read.
rlim_t addressSpace() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith("VmSize:")) continue;
        return rlim_t(line.mid(7).trimmed().split(' ').value(0).toULongLong()) * 1024;
    }
    return 0;
}

int readRtf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 2;
    const QByteArray bytes = file.readAll();
    QTextDocument document;
    const pelmora::rtf::ReadReport report = pelmora::rtf::read(bytes, document);
    int pictures = 0;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) ++pictures;
    std::printf("left-out %d\npictures %d\n", report.picturesLeftOut, pictures - report.picturesLeftOut);
    return 0;
}

int readSheet(const QString& path) {
    pelmora::sheets::SheetData sheet;
    const pelmora::Status status = pelmora::sheets::readSheet(path, sheet);
    std::printf("code %d\nrows %d\ncolumns %d\nmessage %s\n", int(status.code()), sheet.lastRow(),
                sheet.lastColumn(), status.message().c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 4) return 2;
    const QString path = QFile::decodeName(argv[2]);
    // What the first read of each kind loads once (fonts, image plug-ins, libzip) is loaded
    // before the limit, so that the limit measures the reader.
    QTextDocument warmUp;
    pelmora::rtf::read("{\\rtf1 {\\b x}{\\pict\\pngblip 89504e47}}", warmUp);
    if (!pelmora::platform::Zip(nullptr)) return 3;
    const rlim_t now = addressSpace();
    const rlim_t limit = now + rlim_t(std::strtoull(argv[3], nullptr, 10)) * 1024 * 1024;
    const rlimit address{limit, limit};
    if (now == 0 || setrlimit(RLIMIT_AS, &address) != 0) return 3;
    if (std::strcmp(argv[1], "rtf") == 0) return readRtf(path);
    if (std::strcmp(argv[1], "sheet") == 0) return readSheet(path);
    return 2;
}
