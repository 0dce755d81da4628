/*
 * Keeps one process-wide State holding the system seam, an optional installed seam, the lazily
 * made program printer and the name it was pointed at. printers() prefers the installed seam;
 * ProgramPrinter builds the QPrinter on first call and points it at the seam's default name.
 * installPrinters drops both, so the next call starts over on the new seam.
 */
#include "reports/printers.h"

#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <memory>

namespace pelmora::reports {
namespace {

class SystemPrinters final : public Printers {
public:
    QStringList names() override { return QPrinterInfo::availablePrinterNames(); }
    QString defaultName() override { return QPrinterInfo::defaultPrinterName(); }
    void select(QPrinter& printer, const QString& name) override { printer.setPrinterName(name); }
    bool setup(QPrinter& printer, QWidget* parent) override {
        QPageSetupDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }
};

struct State {
    SystemPrinters system;
    Printers* installed = nullptr;
    std::unique_ptr<QPrinter> printer;
    QString current;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

Printers& printers() {
    State& s = state();
    return s.installed ? *s.installed : static_cast<Printers&>(s.system);
}

void installPrinters(Printers* p) {
    State& s = state();
    s.installed = p;
    // Dropping the printer makes ProgramPrinter re-create it and read the new seam's default name.
    s.printer.reset();
    s.current.clear();
}

QPrinter& ProgramPrinter() {
    State& s = state();
    if (!s.printer) {
        s.printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        s.current = printers().defaultName();
        // An empty default name is stored as it is and select is skipped.
        if (!s.current.isEmpty()) printers().select(*s.printer, s.current);
    }
    return *s.printer;
}

QString CurrentPrinterName() {
    // Called only for its effect: the printer and its current name are made first when absent.
    ProgramPrinter();
    return state().current;
}

void SelectPrinter(const QString& name) {
    printers().select(ProgramPrinter(), name);
    state().current = name;
}

}  // namespace pelmora::reports
