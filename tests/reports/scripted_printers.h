#pragma once
// Printers for tests: a fixed list, each printing into a PDF file named after it in a folder
// the test gives; the setup dialog is recorded and may turn the paper.

#include <QDir>
#include <QPageLayout>
#include <QPrinter>
#include <optional>

#include "reports/printers.h"

namespace pelmora::reports::test {

class ScriptedPrinters final : public Printers {
public:
    QStringList names() override { return installed; }
    QString defaultName() override { return defaultPrinter; }
    void select(QPrinter& printer, const QString& name) override {
        selected << name;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QDir(folder).filePath(name + QStringLiteral(".pdf")));
        printer.setPageSize(QPageSize(QPageSize::A4));
    }
    bool setup(QPrinter& printer, QWidget*) override {
        ++setups;
        if (setupTurnsTo) printer.setPageOrientation(*setupTurnsTo);
        return true;
    }

    QStringList installed{QStringLiteral("财务室打印机"), QStringLiteral("书房打印机")};
    QString defaultPrinter = QStringLiteral("书房打印机");
    QString folder;
    QStringList selected;
    int setups = 0;
    std::optional<QPageLayout::Orientation> setupTurnsTo;
};

// Installs ScriptedPrinters for its lifetime, printing into `folder`.
class ScopedPrinters {
public:
    explicit ScopedPrinters(const QString& folder) {
        printers.folder = folder;
        installPrinters(&printers);
    }
    ~ScopedPrinters() { installPrinters(nullptr); }
    ScopedPrinters(const ScopedPrinters&) = delete;
    ScopedPrinters& operator=(const ScopedPrinters&) = delete;

    ScriptedPrinters printers;
};

}  // namespace pelmora::reports::test
