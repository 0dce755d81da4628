#pragma once
// The address book's spreadsheet dialogs: the contact import TFm_MapField "映射输入字段" (the
// mapped sheet import, spreadsheets/mapped_import_dialog.h, with the contact field list of
// contact_exchange.h, its grid headed "序号", "文本字段", "通讯录字段(可重新选择)") and the export
// wizard TFm_ExportAddress "导出地址本" (the general wizard over the address book's list, its
// 性别 written as "男"/"女").

#include "contacts/address_book.h"
#include "spreadsheets/export_wizard_dialog.h"
#include "spreadsheets/mapped_import_dialog.h"

namespace pelmora::contacts {

class TFm_MapField final : public spreadsheets::MappedImportDialog {
    Q_OBJECT
public:
    // Imported contacts are appended to the book's list, each in the group `groupId`.
    TFm_MapField(AddressBook& book, int groupId, QWidget* owner = nullptr);
};

// Creates the mapping dialog, reads the file (a file that cannot be read is told and the
// dialog shows with an empty map), shows it modally and frees it. True when contacts were
// imported. The book must have a current group.
bool ShowContactImport(const QString& fileName, AddressBook& book, QWidget* owner = nullptr);

class TFm_ExportAddress final : public spreadsheets::TFm_ExportToExcel {
    Q_OBJECT
public:
    // `contacts`: the address book's list as it shows; it must outlive the wizard.
    explicit TFm_ExportAddress(engine::Dataset& contacts, QWidget* owner = nullptr);

protected:
    void shapeLayout(spreadsheets::SheetLayout& layout) const override;
};

}  // namespace pelmora::contacts
