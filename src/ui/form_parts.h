#pragma once
// Small pieces the forms share: Enter moving the focus on, and the row of buttons.

#include <QObject>
#include <initializer_list>

class QHBoxLayout;
class QLayout;
class QPushButton;
class QWidget;

namespace pelmora::ui {

// Makes Return and Enter in the form's edits and lists move the focus to the next control, as
// Tab does; buttons still take Enter as a click.
void EnterMovesFocus(QWidget* form);

// Makes Tab (and with EnterMovesFocus, Enter) follow `layout` as the form shows it: row after
// row, left to right within a row, nested layouts and the layouts of group boxes and panels
// included, whatever order the controls were made in.
void TabFollowsLayout(QLayout* layout);

// The buttons right-aligned in one row.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons);

}  // namespace pelmora::ui
