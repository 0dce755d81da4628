#pragma once
// The dialogs of the notes window: TFm_AddNote "家庭记事维护" edits one note, TFm_NoteSetPass
// "设置访问密码" sets, changes or removes a category's access password.

#include <QDialog>

#include "documents/notes.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

namespace pelmora::tools {

class TRichEditor;

class TFm_AddNote final : public QDialog {
    Q_OBJECT
public:
    // Edits the note with `recordId` of the book's notes list, or a new note of `category`
    // dated today when recordId is 0.
    TFm_AddNote(NoteBook& book, int recordId, int category, QWidget* parent = nullptr);

    TRichEditor* richEditor() const { return richEditor_; }
    QLineEdit* subjectEdit() const { return subjectEdit_; }
    QLabel* countLabel() const { return countLabel_; }
    // "确定(&O)": the note is saved and the dialog closes; a missing subject or a failed save
    // keeps it open with everything typed.
    void onOkClicked();

private:
    void updateCount();

    NoteBook& book_;
    int recordId_;
    QLineEdit* subjectEdit_;
    QDateEdit* dateEdit_;
    QComboBox* propertyBox_;
    QComboBox* categoryBox_;
    TRichEditor* richEditor_;
    QLabel* countLabel_;
};

class TFm_NoteSetPass final : public QDialog {
    Q_OBJECT
public:
    TFm_NoteSetPass(NoteBook& book, int categoryId, QWidget* parent = nullptr);
    void onOkClicked();

private:
    NoteBook& book_;
    int categoryId_;
    QLineEdit* oldPasswordEdit_;
    QLineEdit* newPasswordEdit_;
    QLineEdit* confirmEdit_;
};

// Shows the note editor modally; true when the note was saved.
bool ShowNoteEditor(NoteBook& book, int recordId, int category, QWidget* parent);
// Shows the password dialog of the category modally.
void ShowNotePasswordDialog(NoteBook& book, int categoryId, QWidget* parent);

}  // namespace pelmora::tools
