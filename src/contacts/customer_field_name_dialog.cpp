/*
 * Lets the user rename the four custom contact fields. ShowCustomerFieldNames asks the address
 * book to begin the edit, then runs a modal dialog whose four edits write through a DataSource
 * into book.fieldNames(). OK closes only after saveFieldNames succeeds, and every other ending
 * passes through done(), which calls cancelFieldNames, so each successful begin ends in either a
 * save or a cancel.
 */
#include "contacts/customer_field_name_dialog.h"

#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/controls/db_edit.h"
#include "ui/data_source.h"
#include "ui/form_parts.h"
#include "ui/form_style.h"
#include "ui/named_widgets.h"

namespace pelmora::contacts {

TFm_CustomerFieldNameSet::TFm_CustomerFieldNameSet(AddressBook& book, QWidget* owner)
    : QDialog(owner, ui::kDialogFlags), book_(book), fieldNamesSource_(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_CustomerFieldNameSet"));
    setWindowTitle(QStringLiteral("自定义字段名称设置"));
    setFont(ui::FormFont());
    // Bound here and unbound in the destructor, so the edits read and write the book's field-name
    // set directly.
    fieldNamesSource_->setDataSet(&book_.fieldNames());

    auto* form = new QFormLayout;
    const QString captions[] = {QStringLiteral("自定义字段一"), QStringLiteral("自定义字段二"),
                                QStringLiteral("自定义字段三"), QStringLiteral("自定义字段四")};
    for (int n = 1; n <= 4; ++n) {
        // Binds FieldName1 to FieldName4; captions is indexed n - 1 because the loop counts from
        // 1.
        auto* edit = new ui::DBEdit(fieldNamesSource_, "FieldName" + std::to_string(n), this);
        edit->setObjectName(QStringLiteral("Edt_FieldName%1").arg(n));
        form->addRow(captions[n - 1], edit);
    }
    okButton_ = ui::NamedButton(this, "BitBtn1", QStringLiteral("确定(&O)"));
    cancelButton_ = ui::NamedButton(this, "BitBtn2", QStringLiteral("取消(&C)"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(ui::ButtonRow({okButton_, cancelButton_}));

    connect(okButton_, &QPushButton::clicked, this, &TFm_CustomerFieldNameSet::onOkClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

// Unbinds first so the source, which is a child and is destroyed later, no longer points at the
// book's set, which outlives the dialog.
TFm_CustomerFieldNameSet::~TFm_CustomerFieldNameSet() { fieldNamesSource_->setDataSet(nullptr); }

void TFm_CustomerFieldNameSet::onOkClicked() {
    // When the save fails the dialog stays open and keeps the typed names.
    if (book_.saveFieldNames()) accept();
}

void TFm_CustomerFieldNameSet::done(int result) {
    // Cancel, Escape and the close box all end in reject() and so arrive here; an accepted result
    // has already been saved and is not cancelled.
    if (result != QDialog::Accepted) book_.cancelFieldNames();
    QDialog::done(result);
}

bool ShowCustomerFieldNames(AddressBook& book, QWidget* owner) {
    // When the book refuses to begin, no dialog opens and false is returned.
    if (!book.beginFieldNames()) return false;
    TFm_CustomerFieldNameSet dialog(book, owner);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace pelmora::contacts
