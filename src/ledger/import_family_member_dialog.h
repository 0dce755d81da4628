#pragma once
// The member import TFm_ImportFamilyMember ("导入家庭成员"): the mapped sheet import with the
// entries 称谓, 姓名 and 备注, writing into the member list's own rows, so that they show in the
// list at once. Every imported row carries the user's number; the cells are taken as they are.

#include "ledger/reference_list.h"
#include "spreadsheets/mapped_import_dialog.h"

namespace pelmora::ledger {

// The open dialog's filter of the sheet imports: the kinds of file the sheet reader takes, all
// of them shown at first, each kind also on its own.
inline const QString kSheetFileFilter = QStringLiteral(
    "Excel或CSV文件(*.xls;*.xlsx;*.csv)|*.xls;*.xlsx;*.csv|Excel文件(*.xls;*.xlsx)|*.xls;*.xlsx|"
    "CSV文件(*.csv)|*.csv");

class TFm_ImportFamilyMember final : public spreadsheets::MappedImportDialog {
    Q_OBJECT
public:
    // `members` must be loaded and outlive the dialog. Call openFile() before showing it.
    TFm_ImportFamilyMember(ReferenceList& members, int userNum, QWidget* owner = nullptr);
};

}  // namespace pelmora::ledger
