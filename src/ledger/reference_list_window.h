#pragma once
// The two reference lists of a user and their editors: the family members (TFM_FamilyMember,
// "家庭成员", with TFm_FamilyMemberEdit) and the banks (TFm_BankInfo, "银行机构", with
// TFM_BankInfoEdit). Both lists work the same way (ReferenceList); the member list adds the
// spreadsheet import and export.

#include <QDialog>
#include <memory>
#include <vector>

#include "ledger/reference_list.h"

class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace pelmora::ui {
class DataSource;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::ledger {

// A caption and the field of one editor line or grid column.
struct ListField {
    const char* field;
    QString caption;
    const char* editName;  // the editor's object name
};

// The editor of the list's current row: an edit per field and the buttons "确定(&O)",
// "取消(&C)" and "保存并添加(&A)". Closing it other than by OK drops the pending row.
class ReferenceEditDialog : public QDialog {
    Q_OBJECT
public:
    ReferenceEditDialog(ReferenceList& list, ui::DataSource* source, const char* name,
                        const QString& caption, const std::vector<ListField>& fields,
                        QWidget* owner);
    void done(int result) override;

private:
    void onOkClicked();
    void onSaveAndAddClicked();

    ReferenceList& list_;
    std::vector<QLineEdit*> edits_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
    QPushButton* saveAndAddButton_;
};

class TFm_FamilyMemberEdit final : public ReferenceEditDialog {
    Q_OBJECT
public:
    TFm_FamilyMemberEdit(ReferenceList& list, ui::DataSource* source, QWidget* owner = nullptr);
};

class TFM_BankInfoEdit final : public ReferenceEditDialog {
    Q_OBJECT
public:
    TFM_BankInfoEdit(ReferenceList& list, ui::DataSource* source, QWidget* owner = nullptr);
};

// The list window: the user's rows in a grid (序号 first), the tool bar "添加(&A)", "删除(&D)",
// "修改(&E) " and "退出(&X)", the grid menu "添加", "修改", "删除"; a double click edits.
class ReferenceListWindow : public QDialog {
    Q_OBJECT
public:
    ReferenceListWindow(std::unique_ptr<ReferenceList> list, const char* name,
                        const QString& caption, const std::vector<ListField>& columns,
                        QWidget* owner);
    ~ReferenceListWindow() override;

    ReferenceList& list() { return *list_; }

protected:
    // Opens the editor on the list's current row (inserting or editing).
    virtual void openEditor() = 0;
    // Adds a tool button before "退出(&X)".
    QToolButton* addToolButton(const char* name, const QString& caption);

    ui::DataSource* listSource_;
    ui::TdxDBGrid* grid_;

private:
    void onAddClicked();
    void onEditClicked();
    void onDeleteClicked();

    std::unique_ptr<ReferenceList> list_;
    QMenu* popupMenu_;
    QToolButton* exitButton_;
};

class TFM_FamilyMember final : public ReferenceListWindow {
    Q_OBJECT
public:
    explicit TFM_FamilyMember(QWidget* owner = nullptr);

private:
    void openEditor() override;
    // "导入(&I)": the member import of a chosen sheet file.
    void onImportClicked();
    // "导出(&O)": the export wizard with 序号, 称谓, 姓名, 备注.
    void onExportClicked();
};

class TFm_BankInfo final : public ReferenceListWindow {
    Q_OBJECT
public:
    explicit TFm_BankInfo(QWidget* owner = nullptr);

private:
    void openEditor() override;
};

// Create the list window, show it modally and free it. The member list then has the open
// ledger window reload its member list.
void ShowFamilyMembers(QWidget* owner = nullptr);
void ShowBankList(QWidget* owner = nullptr);

}  // namespace pelmora::ledger
