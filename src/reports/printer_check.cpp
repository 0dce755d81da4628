/*
 * Answers whether a printer exists through a replaceable probe kept in a function-local static,
 * falling back to the printers seam's list of names.
 */
#include "reports/printer_check.h"

#include "platform/seams.h"
#include "reports/printers.h"

namespace pelmora::reports {
namespace {

std::function<bool()>& probe() {
    static std::function<bool()> installed;
    return installed;
}

}  // namespace

bool PrinterInstalled() {
    // A non-empty probe decides alone; the seam is not asked then.
    if (probe()) return probe()();
    return !printers().names().isEmpty();
}

void installPrinterProbe(std::function<bool()> p) { probe() = std::move(p); }

bool CheckPrinterInstalled() {
    if (PrinterInstalled()) return true;
    platform::prompter().error(QStringLiteral("打印机没有安装。"));
    return false;
}

}  // namespace pelmora::reports
