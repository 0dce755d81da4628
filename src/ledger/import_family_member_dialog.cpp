/*
 * Builds the family member import on the mapped sheet import: the sheet entries 称谓, 姓名 and 备注 map
 * to NikeName, MemberName and Remark, and rows go into the member list's own dataset and table. A
 * per-row writer stamps each new row with the given user number and then lets the import write the
 * mapped cells.
 */
#include "ledger/import_family_member_dialog.h"

namespace pelmora::ledger {

TFm_ImportFamilyMember::TFm_ImportFamilyMember(ReferenceList& members, int userNum, QWidget* owner)
    : MappedImportDialog({{QStringLiteral("NikeName"), QStringLiteral("称谓")},
                          {QStringLiteral("MemberName"), QStringLiteral("姓名")},
                          {QStringLiteral("Remark"), QStringLiteral("备注")}},
                         spreadsheets::ImportTarget{&members.dataSet(),
                                                members.table(),
                                                [this, userNum](engine::Dataset& row,
                                                                const spreadsheets::ImportRow& cells) {
                                                    // UserNum is set before the mapped cells, so each
                                                    // row belongs to the user whatever the sheet holds;
                                                    // the writer's result is whatever writeMappedCells
                                                    // returns.
                                                    row.field("UserNum").setAsInteger(userNum);
                                                    return import().writeMappedCells(row, cells);
                                                },
                                                {}},
                         spreadsheets::MappedImportTexts{QStringLiteral("导入家庭成员")}, owner) {
    setObjectName(QStringLiteral("Fm_ImportFamilyMember"));
}

}  // namespace pelmora::ledger
