#pragma once
// The ledger windows' calls into the spreadsheet exchange: the export wizard and the file filter
// of the sheet imports, in one place.

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "engine/dataset.h"
#include "ledger/reference_list.h"

class QWidget;

namespace pelmora::ledger {

// The open dialog's filter of the category and member imports.
inline const QString kSheetFileFilter = QStringLiteral("Excel文件(*.Xls)|*.xls");

// Lets the user pick columns of `rows` (fields with their captions) and write them to a
// spreadsheet file proposed under `defaultName`.
void ExportThroughWizard(const std::vector<std::string>& fields, const QStringList& captions,
                         engine::Dataset& rows, const QString& defaultName, QWidget* owner);

// The member import of a sheet file (TFm_ImportFamilyMember) into the member list; the list
// shows the imported rows afterwards.
void ImportFamilyMembers(const QString& path, ReferenceList& members, QWidget* owner);

}  // namespace pelmora::ledger
