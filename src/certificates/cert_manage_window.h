#pragma once
// Certificates: the module window TFm_CertManage "证件管理" (one at a time, an MDI child of the
// main window) listing the user's certificates, and the editor TFm_CertEdit "证书信息编辑". The
// grid's column layout is kept in "CertManageCfg.Ini" of the settings folder.

#include <QDialog>
#include <QWidget>

#include "certificates/cert_book.h"
#include "ui/single_window.h"

namespace pelmora::ui {
class DataSource;
class TdxDBGrid;
}  // namespace pelmora::ui

class QPushButton;

namespace pelmora::tools {

inline constexpr char kCertGridLayoutFile[] = "CertManageCfg.Ini";

// Edits the list's current row (inserting or editing). "确定(&O)" posts and saves, refusing an
// empty "证件名称"; closing it otherwise drops the pending row.
class TFm_CertEdit final : public QDialog {
    Q_OBJECT
public:
    TFm_CertEdit(CertBook& book, ui::DataSource* certificates, QWidget* owner = nullptr);
    ~TFm_CertEdit() override;
    void done(int result) override;

private:
    void onOkClicked();

    CertBook& book_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};

class TFm_CertManage final : public QWidget, public ui::SingleWindow<TFm_CertManage> {
    Q_OBJECT
public:
    // Loads the logged-in user's family members and certificates.
    explicit TFm_CertManage(QWidget* parent = nullptr);
    ~TFm_CertManage() override;

    CertBook& book() { return book_; }
    ui::TdxDBGrid* grid() const { return grid_; }

protected:
    // The first showing applies the grid colours and the stored column layout.
    void showEvent(QShowEvent* event) override;
    // Stores the column layout.
    void closeEvent(QCloseEvent* event) override;

private:
    void onAddClicked();
    void onEditClicked();
    void onDeleteClicked();
    void onPrintClicked();
    void openEditor();
    void closeWindow();

    CertBook book_;
    ui::DataSource* certificatesSource_;
    ui::TdxDBGrid* grid_;
    bool layoutLoaded_ = false;
};

// The open certificate window, or null.
TFm_CertManage* Fm_CertManage();

}  // namespace pelmora::tools
