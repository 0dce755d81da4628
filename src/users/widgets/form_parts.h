#pragma once
// The pieces the user dialogs are built from: the forms' font and named controls.

#include <QFont>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace pelmora::users::widgets {

// "宋体" 9 pt.
QFont FormFont();

// Controls created as children of `parent` with the object name given. Buttons never act as the
// dialog's default button unless a dialog makes one so.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text);
QLineEdit* makeEdit(QWidget* parent, const char* name, bool masked = false);
QPushButton* makeButton(QWidget* parent, const char* name, const QString& text);
// A drop-down list without free text.
QComboBox* makeList(QWidget* parent, const char* name);

// Selects the entry equal to `text`; when there is none, the first entry when `orFirst` is set,
// else no entry.
void selectEntry(QComboBox* list, const QString& text, bool orFirst);

}  // namespace pelmora::users::widgets
