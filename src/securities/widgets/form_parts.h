#pragma once
// Small pieces the securities dialogs share: Enter moving the focus on, and the row of buttons.

#include <QObject>

class QHBoxLayout;
class QPushButton;
class QWidget;

namespace pelmora::securities::widgets {

// Makes Return and Enter in the form's edits and lists move the focus to the next control, as
// Tab does; buttons still take Enter as a click.
void EnterMovesFocus(QWidget* form);

// A button with the object name given, never the dialog's default button.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& text);
// The buttons right-aligned in one row.
QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons);

}  // namespace pelmora::securities::widgets
