#pragma once
// The family notes window TFm_NoteMain "家庭记事": a module window with the tree of the user's
// note categories on the left and, on the right, the notes of the selected category above a
// read-only view of the selected note. A protected category shows its notes once its password
// was typed; it stays open until the window closes. The rules are in NoteBook (notes.h).

#include <QWidget>

#include "documents/notes.h"
#include "engine/dataset.h"
#include "ui/single_window.h"

class QAction;
class QMenu;

namespace pelmora::ui {
class DataSource;
class DBTreeView;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::tools {

class TRichEditor;

class TFm_NoteMain final : public QWidget, public ui::SingleWindow<TFm_NoteMain> {
    Q_OBJECT
public:
    explicit TFm_NoteMain(QWidget* parent = nullptr);
    ~TFm_NoteMain() override;

    // The notes of the current category, as the list shows them.
    engine::Dataset& notes() { return notes_; }
    NoteBook& book() { return book_; }
    CategoryAccess& access() { return access_; }
    ui::DBTreeView* tree() const { return tree_; }
    ui::TdxDBGrid* noteList() const { return noteList_; }
    TRichEditor* noteView() const { return noteView_; }

    void onAddNoteClicked();
    void onEditNoteClicked();
    void onDeleteNoteClicked();
    void onAddSiblingClicked();
    void onAddChildClicked();
    void onDeleteCategoryClicked();
    void onSetPasswordClicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The notes of the current category into the list (none for a protected category while
    // the window is first shown).
    void showNotes();
    void showSelectedNote();
    // The record id of the note at the list's cursor; 0 when there is none.
    int selectedNote();

    engine::Dataset categories_;
    engine::Dataset notes_;
    NoteBook book_;
    CategoryAccess access_;
    ui::DataSource* categoriesSource_;
    ui::DataSource* notesSource_;
    ui::DBTreeView* tree_ = nullptr;
    ui::TdxDBGrid* noteList_ = nullptr;
    TRichEditor* noteView_ = nullptr;
    QMenu* noteMenu_ = nullptr;
    bool shown_ = false;
};

// The open notes window; null when none is open.
TFm_NoteMain* Fm_NoteMain();

}  // namespace pelmora::tools
