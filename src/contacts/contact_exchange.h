#pragma once
// Contacts in and out of spreadsheets: the field list that the contact variant of the mapped
// import (spreadsheets/mapped_import.h) and the address book's export share, the import's row
// writer, and what the export writes differently from the general wizard.

#include <QString>
#include <QStringList>
#include <vector>

#include "base/status.h"
#include "engine/dataset.h"
#include "spreadsheets/mapped_import.h"
#include "spreadsheets/sheet_export.h"

namespace pelmora::contacts {

// Entry numbers of the field list (the import's entry 0 is "不导入").
enum ContactEntry {
    kEntryName = 1,   // 姓名
    kEntrySex = 2,    // 性别
    kEntryBirth = 3,  // 生日
};

// Entries 1 to 17: 姓名, 性别, 生日, 地址, 邮编, 单位名称, 单位电话1, 单位电话2, 家庭电话1,
// 家庭电话2, 传真, 手机, EMail, 主页, OICQ, MSN, 备注, each with its contact field.
const std::vector<spreadsheets::ImportField>& ContactSheetFields();
// The same as the export wizard takes them.
QStringList ContactExportFieldNames();
QStringList ContactExportCaptions();

// ---- import
// PersonSex of a 性别 cell: "男", "Male" and "M" give the male code, "女", "Female" and "F" the
// female one (Latin letters in either case, blanks around ignored); anything else, an empty cell
// included, leaves the field empty (false).
bool SexCodeOfText(const QString& text, int& code);
// True when a 生日 cell stands for no birthday: empty, blanks only, or a date written with
// zeros only ("00-0-0", "0/0/00", "0000-00-00"), as other programs export a missing date.
bool IsNoBirthday(const QString& text);

// The row writer of the contact import, for the row being inserted: UserNum and GroupID, then
// each mapped cell (性别 and 生日 by the rules above, every other cell as AssignCellText takes
// it), then the pinyin keys. A row without a name fails ("姓名不能为空"); a cell that does not
// fit its field fails naming the cell ("单元格C5：…"). `sexLeftEmpty`, when given, tells whether
// a mapped 性别 cell was left empty.
Status WriteImportedContact(engine::Dataset& contacts, const spreadsheets::ImportRow& row,
                            int userNum, int groupId, bool* sexLeftEmpty = nullptr);

// The target of the contact import: rows appended to the address book's list and saved to
// CustomerInfo, blank sheet rows left out; the summary says which rows' 性别 was left empty
// (SexLeftEmptyNote).
spreadsheets::ImportTarget ContactImportTarget(engine::Dataset& contacts, int userNum, int groupId);
// "2行的性别不是男、女（Male、Female、M、F），已留空：第4、6行。"
QString SexLeftEmptyNote(const std::vector<int>& rows);

// ---- export
// The export's sheet as the address book writes it: the workbook captioned "地址本" and the
// 性别 column as "男" for 0, "女" for any other code and empty when there is none.
void ShapeContactSheet(spreadsheets::SheetLayout& layout);
QString ExportedSexText(const engine::Value& code);

}  // namespace pelmora::contacts
