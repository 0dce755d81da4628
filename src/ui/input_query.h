#pragma once
// InputQueryEx: the program's generic one-line input dialog, laid out in dialog units of the
// form font like the system's own input boxes.

#include <QRect>
#include <QSize>
#include <QString>

namespace pelmora::ui {

// Where the dialog's controls go, in client coordinates.
struct InputQueryLayout {
    QSize client;
    QRect prompt;  // its width is the most the wrapped prompt may take
    QRect edit;
    QRect okButton;
    QRect cancelButton;

    bool operator==(const InputQueryLayout&) const = default;
};

// The layout for a font whose average character width is w (the width of "A".."Z" and
// "a".."z" divided by 52) and whose text height is h, with a prompt wrapped to labelHeight
// pixels. With X(n) = n × w / 4 and Y(n) = n × h / 8, each rounded to the nearest pixel: client
// width X(180); prompt at (X(8), Y(8)), X(164) wide at most; edit below the prompt + 5, X(164)
// wide and h + 8 high (a standard single-line edit of that font); buttons X(50) × Y(14),
// 15 below the edit, "确定" at X(38) and "取消" at X(92); client height = button bottom + 13.
InputQueryLayout inputQueryLayout(int w, int h, int labelHeight);

// Shows a modal dialog captioned `caption` with the word-wrapped `prompt`, an edit of at most
// 255 characters holding `value` (all of it selected; every character shown as "*" when `mask`
// is set), the default button "确定" and the cancel button "取消" (also Escape). Font "宋体" 9 pt,
// centred on the screen. On OK the edit's text goes into `value` and the result is true;
// Cancel, Escape or closing the dialog return false and leave `value` unchanged.
//
// Object names, for tests and callers that look into the dialog while it runs: the dialog
// "InputQueryEx", the label "Prompt", the edit "Edit", the buttons "OKButton" and
// "CancelButton".
//
// A `storedBytes` of 0 or more says the text is stored in a field of that many GBK bytes (0: of
// any size): the edit then keeps to the rule of every stored text (StoredTextValidator), so the
// user sees the limit as he types and is told of characters the data file cannot hold.
bool InputQueryEx(const QString& caption, const QString& prompt, QString& value, bool mask,
                  int storedBytes = -1);

}  // namespace pelmora::ui
