#pragma once
// The password vault TFm_PassManage "密码管理": a module window (one at a time, an MDI child of the
// main window, opened after the login password was given) with the user's groups as a tree on
// the left, under their own tool bar, and the entries of the chosen group in a grid on the
// right. Closing it empties the clipboard and the selection.

#include <QWidget>

#include "vault/password_vault.h"

class QAction;
class QMenu;
class QToolBar;
class QToolButton;

namespace pelmora::ui {
class DataSource;
class DBTreeView;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::tools {

class TFm_PassManage final : public QWidget {
    Q_OBJECT
public:
    // Opens the logged-in user's vault (a new user gets the group "新类别").
    explicit TFm_PassManage(QWidget* parent = nullptr);
    ~TFm_PassManage() override;

    PasswordVault& vault() { return vault_; }
    ui::DBTreeView* groupTree() const { return dxDBTreeView1; }
    ui::TdxDBGrid* entryGrid() const { return dxDBGrid1; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildGroupSide(QWidget* side);
    void buildEntrySide(QWidget* side);
    void onGroupChosen();
    void onAddChildGroupClicked();
    void onAddSiblingGroupClicked();
    void onRenameGroupClicked();
    void onDeleteGroupClicked();
    void onAddClicked();
    void onEditClicked();
    void onDeleteClicked();
    void onOpenSiteClicked();
    void onSearchClicked();
    void onGeneratorClicked();
    void closeWindow();

    PasswordVault vault_;
    ui::DataSource* DS_PassGroup;
    ui::DataSource* DS_PassManage;
    ui::DBTreeView* dxDBTreeView1 = nullptr;
    ui::TdxDBGrid* dxDBGrid1 = nullptr;
    QMenu* PopupMenu1 = nullptr;  // the grid's
    QMenu* PopupMenu2 = nullptr;  // the tree's
};

// The open vault window, or null.
TFm_PassManage* Fm_PassManage();

}  // namespace pelmora::tools
