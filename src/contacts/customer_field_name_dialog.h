#pragma once
// TFm_CustomerFieldNameSet "自定义字段名称设置": the names of the user's four own contact fields,
// "自定义字段一" to "自定义字段四" bound to FieldName1 … FieldName4 of his CustomerFieldName row
// (appended when he has none). "确定(&O)" saves; "取消(&C)" and closing drop the change.

#include <QDialog>

#include "contacts/address_book.h"

class QPushButton;

namespace pelmora::ui {
class DataSource;
}

namespace pelmora::contacts {

class TFm_CustomerFieldNameSet final : public QDialog {
    Q_OBJECT
public:
    explicit TFm_CustomerFieldNameSet(AddressBook& book, QWidget* owner = nullptr);
    ~TFm_CustomerFieldNameSet() override;
    void done(int result) override;

private:
    void onOkClicked();

    AddressBook& book_;
    ui::DataSource* fieldNamesSource_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};

// Opens the dialog on the user's row; true when the names were saved.
bool ShowCustomerFieldNames(AddressBook& book, QWidget* owner = nullptr);

}  // namespace pelmora::contacts
