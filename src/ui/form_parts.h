#pragma once
// Small pieces the forms share: Enter moving the focus on, and the row of buttons.

#include <QObject>
#include <initializer_list>

class QHBoxLayout;
class QPushButton;
class QWidget;

namespace pelmora::ui {

// Makes Return and Enter in the form's edits and lists move the focus to the next control, as
// Tab does; buttons still take Enter as a click.
void EnterMovesFocus(QWidget* form);

// The buttons right-aligned in one row.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons);

}  // namespace pelmora::ui
