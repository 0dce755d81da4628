#pragma once
// The category maintenance window TFm_HappenType ("收支分类维护"): the category tree on the left;
// on the right the numbered outline of a root or the editor of a category. Its work is done by
// CategoryBook; the window reads its controls and shows the result.

#include <QDialog>
#include <memory>

#include "ledger/category_book.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace pelmora::ui {
class DataSource;
class DBEdit;
class DBComboBox;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::ledger {

class TFm_HappenType final : public QDialog {
    Q_OBJECT
public:
    // Opens the logged-in user's categories (with the clean-up) and shows the first root.
    explicit TFm_HappenType(QWidget* owner = nullptr);
    ~TFm_HappenType() override;

    CategoryBook& book() { return book_; }

    // Closing writes a category that is still being edited, as leaving it does.
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildTree(int selectId, const QString& rootType = {});
    void onCurrentNodeChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void showOutline(QTreeWidgetItem* root);
    void updateCommands();
    void onStateChanged();
    void copyNameToNode();
    // Writes a category that is being edited before the selection leaves it.
    void saveLeftCategory(int id);

    void onAddClicked();
    void onAddChildClicked();
    void onDeleteClicked();
    void onMoveUpClicked();
    void onMoveDownClicked();
    void onSaveClicked();
    void onCancelClicked();
    void onExportClicked();
    void onImportClicked();
    void moveSelected(int step);
    int currentId() const;
    void setStatus(const QString& text);

    CategoryBook book_;
    ui::DataSource* categoriesSource_;
    QTreeWidget* categoryTree_;
    QStackedWidget* pages_;
    // The outline of the selected root: number, name, type, remark.
    engine::Dataset outline_;
    ui::DataSource* outlineSource_;
    ui::TdxDBGrid* outlineGrid_;
    QWidget* editorPanel_;
    ui::DBEdit* nameEdit_;
    ui::DBComboBox* typeCombo_;
    ui::DBEdit* remarkEdit_;
    ui::DBEdit* codeEdit_;
    QLabel* statusLabel_;
    QToolButton* addButton_;
    QToolButton* addChildButton_;
    QToolButton* deleteButton_;
    QToolButton* moveUpButton_;
    QToolButton* moveDownButton_;
    QToolButton* saveButton_;
    QToolButton* cancelButton_;
    QToolButton* exportButton_;
    QToolButton* importButton_;
    QMenu* popupMenu_;
    QAction* addItem_;
    QAction* addChildItem_;
    QAction* moveUpItem_;
    QAction* moveDownItem_;
    QAction* deleteItem_;
    int shownId_ = -1;
};

// Creates the window, shows it modally and frees it.
void ShowCategoryTree(QWidget* owner = nullptr);

}  // namespace pelmora::ledger
