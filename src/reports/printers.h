#pragma once
// The printers the program knows and the one it prints on. The program's printer keeps the
// user's choice of printer and orientation for the whole run. The list, the choice and the
// system's setup dialog go through an installable seam: the program uses the system's
// printers, tests install scripted ones that print into PDF files.

#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;

namespace pelmora::reports {

class Printers {
public:
    virtual ~Printers() = default;
    // The installed printers, by name.
    virtual QStringList names() = 0;
    // The system's default printer; empty when there is none.
    virtual QString defaultName() = 0;
    // Makes `printer` print on the named printer.
    virtual void select(QPrinter& printer, const QString& name) = 0;
    // The system's printer setup dialog for `printer`; true when the user confirmed it.
    virtual bool setup(QPrinter& printer, QWidget* parent) = 0;
};

// The installed seam (the system's printers unless something else is installed).
Printers& printers();
// Installs a seam (nullptr: the system's again) and starts the program's printer afresh. The
// caller keeps ownership and keeps it alive while installed.
void installPrinters(Printers* p);

// The program's printer, created on first use on the default printer.
QPrinter& ProgramPrinter();
// The name of the printer ProgramPrinter prints on.
QString CurrentPrinterName();
// Makes the named printer the program's current one.
void SelectPrinter(const QString& name);

}  // namespace pelmora::reports
