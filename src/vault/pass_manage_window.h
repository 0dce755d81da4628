#pragma once
// The password vault TFm_PassManage "密码管理": a module window (one at a time, an MDI child of the
// main window, opened after the login password was given) with the user's groups as a tree on
// the left, under their own tool bar, and the entries of the chosen group in a grid on the
// right. Closing it empties the clipboard and the selection.

#include <QWidget>

#include "ui/single_window.h"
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

class TFm_PassManage final : public QWidget, public ui::SingleWindow<TFm_PassManage> {
    Q_OBJECT
public:
    // Opens the logged-in user's vault (a new user gets the group "新类别").
    explicit TFm_PassManage(QWidget* parent = nullptr);
    ~TFm_PassManage() override;

    PasswordVault& vault() { return vault_; }
    ui::DBTreeView* groupTree() const { return groupTree_; }
    ui::TdxDBGrid* entryGrid() const { return entryGrid_; }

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
    ui::DataSource* groupsSource_;
    ui::DataSource* entriesSource_;
    ui::DBTreeView* groupTree_ = nullptr;
    ui::TdxDBGrid* entryGrid_ = nullptr;
    QMenu* entryMenu_ = nullptr;  // the grid's
    QMenu* groupMenu_ = nullptr;  // the tree's
};

// The open vault window, or null.
TFm_PassManage* Fm_PassManage();

}  // namespace pelmora::tools
