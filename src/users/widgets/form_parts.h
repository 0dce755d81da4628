#pragma once
// The pieces the user dialogs are built from: the forms' font and named controls, the grid of
// captioned editors, the row of buttons and the list of login names.

#include <QFont>
#include <QString>
#include <initializer_list>

#include "engine/dataset.h"
#include "ui/form_style.h"

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace pelmora::users::widgets {

// "宋体" 9 pt.
using ui::FormFont;

// Gives the form the window of a dialog (ui::kDialogFlags, or ui::kSizableDialogFlags when the
// user may resize it), its object name, its window title and the forms' font.
void initForm(QWidget* form, const char* name, const QString& title, bool sizable = false);

// Controls created as children of `parent` with the object name given. Buttons never act as the
// dialog's default button unless a dialog makes one so.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text);
QLineEdit* makeEdit(QWidget* parent, const char* name, bool masked = false);
QPushButton* makeButton(QWidget* parent, const char* name, const QString& text);
// A drop-down list without free text.
QComboBox* makeList(QWidget* parent, const char* name);

// One line of a form: a caption left of an editor and, when `hintName` is set, a hint right of it.
struct FormRow {
    const char* labelName;
    QString caption;
    QWidget* editor;
    const char* hintName = nullptr;
    QString hint = {};
};

// The rows one under the other, their labels created as children of `parent`; the editors'
// column is at least 160 pixels wide. The grid belongs to whatever it is installed in.
QGridLayout* makeFormGrid(QWidget* parent, std::initializer_list<FormRow> rows);

// The buttons side by side at the right end of a row. The row belongs to whatever it is
// installed in.
QHBoxLayout* makeButtonRow(QPushButton* first, QPushButton* second);

// Adds the LoginName of every row of `users` to the list, in row order; nothing when the dataset
// is closed.
void listLoginNames(QComboBox* list, engine::Dataset& users);

// Makes the row of the list's chosen entry the current row of `users` (the list was filled by
// listLoginNames from them); false, and `users` left as it is, when no entry is chosen or the
// dataset is closed.
bool moveToChosen(const QComboBox* list, engine::Dataset& users);

// Selects the entry equal to `text`; when there is none, the first entry when `orFirst` is set,
// else no entry.
void selectEntry(QComboBox* list, const QString& text, bool orFirst);

}  // namespace pelmora::users::widgets
