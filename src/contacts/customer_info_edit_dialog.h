#pragma once
// The contact editor TFm_CustomerInfoEdit "通讯录管理": every field of the address book's
// current row (the window's own list, edited in place), the group drop-down "用户分组", the
// four own fields under the user's captions, the "…" buttons beside "主页" and "EMail" (hint
// "打开该网站"), and "确定(&O)", "取消(&C)", "保存并添加(&A)", "上一条(&P)", "下一条(&N)". Each
// button calls the address book (address_book.h); closing the editor other than by "确定(&O)"
// drops the pending row.

#include <QDialog>

#include "contacts/address_book.h"

class QPushButton;

namespace pelmora::ui {
class DataSource;
class DBEdit;
}  // namespace pelmora::ui

namespace pelmora::contacts {

class TFm_CustomerInfoEdit final : public QDialog {
    Q_OBJECT
public:
    // `contacts` is the window's source of book.contacts(), `groups` of book.groups().
    TFm_CustomerInfoEdit(AddressBook& book, ui::DataSource* contacts, ui::DataSource* groups,
                         QWidget* owner = nullptr);
    ~TFm_CustomerInfoEdit() override;
    void done(int result) override;

private:
    void onOkClicked();
    void onSaveAndAddClicked();
    void onPriorClicked();
    void onNextClicked();

    AddressBook& book_;
    ui::DBEdit* nameEdit_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
    QPushButton* saveAndAddButton_;
    QPushButton* priorButton_;
    QPushButton* nextButton_;
};

}  // namespace pelmora::contacts
