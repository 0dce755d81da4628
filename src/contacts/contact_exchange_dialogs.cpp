/*
 * Binds the address book to the general spreadsheet dialogs. The import dialog gets the contact
 * field list and a target that writes into the book's list. The export wizard gets the field names
 * and captions in the same order, plus a layout hook.
 */
#include "contacts/contact_exchange_dialogs.h"

#include "contacts/contact_exchange.h"

namespace pelmora::contacts {

TFm_MapField::TFm_MapField(AddressBook& book, int groupId, QWidget* owner)
    : MappedImportDialog(
          ContactSheetFields(), ContactImportTarget(book.contacts(), book.userNum(), groupId),
          spreadsheets::MappedImportTexts{QStringLiteral("映射输入字段"), QStringLiteral("序号"),
                                      QStringLiteral("文本字段"),
                                      QStringLiteral("通讯录字段(可重新选择)")},
          owner) {
    setObjectName(QStringLiteral("Fm_MapField"));
}

bool ShowContactImport(const QString& fileName, AddressBook& book, QWidget* owner) {
    // The group is read once, when the dialog is made, so every imported row goes to the group
    // current at that moment.
    TFm_MapField dialog(book, book.currentGroupId(), owner);
    dialog.openFile(fileName);
    // A cancelled dialog, or one that imported no rows, gives false.
    return dialog.exec() == QDialog::Accepted && dialog.importResult().rowsImported > 0;
}

TFm_ExportAddress::TFm_ExportAddress(engine::Dataset& contacts, QWidget* owner)
    : TFm_ExportToExcel(ContactExportFieldNames(), ContactExportCaptions(), contacts, QString(),
                        owner) {
    setObjectName(QStringLiteral("Fm_ExportAddress"));
    setWindowTitle(QStringLiteral("导出地址本"));
}

void TFm_ExportAddress::shapeLayout(spreadsheets::SheetLayout& layout) const {
    ShapeContactSheet(layout);
}

}  // namespace pelmora::contacts
