/*
 * Stubs for the spreadsheet export and member import: each ignores its arguments and only shows an
 * information message saying the feature is not yet available.
 */
#include "ledger/widgets/exchange_calls.h"

#include "platform/seams.h"

namespace pelmora::ledger {

void ExportThroughWizard(const std::vector<std::string>&, const QStringList&, engine::Dataset&,
                         const QString&, QWidget*) {
    platform::prompter().information(QStringLiteral("导出到Excel尚不可用。"));
}

void ImportFamilyMembers(const QString&, ReferenceList&, QWidget*) {
    platform::prompter().information(QStringLiteral("从Excel导入尚不可用。"));
}

}  // namespace pelmora::ledger
