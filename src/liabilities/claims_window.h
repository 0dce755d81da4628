#pragma once
// The credits window TFm_Credit "债权管理" and the debts window TFm_Debt "债务管理" (module
// windows, one of each at a time): one design parameterised by the side. The upper grid lists
// the user's claims; the tabs below show the current claim's movements and repayment plan, which
// follow the current claim. Adding a claim or a movement asks "是否要同时增加一条收支记录?" and,
// on Yes, proposes the ledger entry through the linked-entry dialog, which saves the claim or
// movement and its balance with that entry (SaveWithLinkedEntry).

#include <QWidget>

#include "liabilities/claims_book.h"

class QMenu;
class QTabWidget;
class QToolBar;
class QToolButton;

namespace pelmora::ui {
class DataSource;
class GridColumn;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::liabilities {

inline const QString kAlsoPostQuestion = QStringLiteral("是否要同时增加一条收支记录?");

// Stores the saves of a new claim, movement or payment with the ledger entry `p` proposes, as the
// user wants it: asks kAlsoPostQuestion and, on Yes, shows the linked-entry dialog (owned by
// `owner`), whose OK writes the entry and `saves` in one unit of work and which stays open with
// what the user typed when that fails. When no entry was posted (No, or the dialog cancelled),
// `saves` are stored on their own: the ledger entry is optional. True when the saves were stored.
bool SaveWithLinkedEntry(const LinkedProposal& p, const std::function<bool()>& saves,
                         QWidget* owner);
// SaveWithLinkedEntry for the books' saves of new rows, with dialogs owned by `owner`.
SaveWithEntry WithLinkedEntry(QWidget* owner);

inline const QString kAmountFormat = QStringLiteral(",0.00");

// A grid named `name` showing the source's dataset.
ui::TdxDBGrid* ListGrid(QWidget* parent, const char* name, ui::DataSource* source);
// A column of amounts in the format.
ui::GridColumn* AmountColumn(ui::TdxDBGrid* grid, const char* field, const QString& caption,
                             const QString& format = kAmountFormat);

// The tool bar "ToolBar1" of the credit, debt and insurance windows: " 添加(&A) ", "修改(&E)",
// "删除(&D)" and "退出(&X)" (marking and printing have no use there). `names` gives the buttons'
// names in the order add, delete, edit, exit.
struct ListCommands {
    std::function<void()> add, edit, remove;
};
QToolBar* ListToolBar(QWidget* window, const char* const names[4], const ListCommands& commands,
                      const std::function<void()>& exit);
// A grid's popup menu `name` with "添加(&A)", "删除(&D)" and "修改(&E)" (named name + "_Add",
// "_Delete", "_Edit") and, when asked for, a disabled "打印(&P)". The menus carry the list's
// commands: the movement, plan and payment lists have no tool bar, so without them nobody could
// add a row there.
QMenu* ListPopup(QWidget* window, const char* name, ui::TdxDBGrid* grid,
                 const ListCommands& commands, bool withPrint);

class ClaimWindow : public QWidget {
    Q_OBJECT
public:
    ~ClaimWindow() override;

    ClaimBook& book() { return book_; }
    ui::TdxDBGrid* claimGrid() const { return claimGrid_; }
    ui::TdxDBGrid* movementGrid() const { return movementGrid_; }
    ui::TdxDBGrid* planGrid() const { return planGrid_; }
    QMenu* claimMenu() const { return claimMenu_; }
    QMenu* movementMenu() const { return movementMenu_; }
    QMenu* planMenu() const { return planMenu_; }

    // The commands of the tool bar and the three popup menus.
    void addClaim();
    void editClaim();
    void deleteClaim();
    void addMovement();
    void editMovement();
    void deleteMovement();
    void addPlan();
    void editPlan();
    void deletePlan();

protected:
    ClaimWindow(ClaimSide side, QWidget* parent);
    void showEvent(QShowEvent* event) override;

private:
    // Runs the side's editor until its row is stored.
    bool editUntilSaved(engine::Dataset& rows, int (*editor)(ClaimBook&, QWidget*),
                        const std::function<bool()>& save);
    void closeWindow();

    ClaimBook book_;
    ui::DataSource* claimSource_;
    ui::DataSource* movementSource_;
    ui::DataSource* planSource_;
    ui::TdxDBGrid* claimGrid_;
    ui::TdxDBGrid* movementGrid_;
    ui::TdxDBGrid* planGrid_;
    QTabWidget* detailTabs_;
    QMenu* claimMenu_;
    QMenu* movementMenu_;
    QMenu* planMenu_;
    bool shown_ = false;
};

class TFm_Credit final : public ClaimWindow {
    Q_OBJECT
public:
    // Loads the logged-in user's credits and accounts.
    explicit TFm_Credit(QWidget* parent = nullptr);
    ~TFm_Credit() override;
};

class TFm_Debt final : public ClaimWindow {
    Q_OBJECT
public:
    // Loads the logged-in user's debts and accounts.
    explicit TFm_Debt(QWidget* parent = nullptr);
    ~TFm_Debt() override;
};

// The open windows, or null.
TFm_Credit* Fm_Credit();
TFm_Debt* Fm_Debt();

}  // namespace pelmora::liabilities
