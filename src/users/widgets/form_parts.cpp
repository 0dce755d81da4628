/*
 * Builds the controls and layouts of the user dialogs and ties a login-name drop-down to the rows
 * of a UserLogin dataset. Labels, edits and lists get a Latin-1 object name and `parent` as owner;
 * grids and button rows come back unparented for the caller to install. listLoginNames fills the
 * list in row order so that moveToChosen can map entry index i to record number i + 1. That
 * mapping holds only while the dataset keeps the rows and the order it had when the list was
 * filled.
 */
#include "users/widgets/form_parts.h"
#include "ui/form_parts.h"
#include "ui/named_widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace pelmora::users::widgets {

void initForm(QWidget* form, const char* name, const QString& title, bool sizable) {
    form->setWindowFlags(sizable ? ui::kSizableDialogFlags : ui::kDialogFlags);
    form->setObjectName(QString::fromLatin1(name));
    form->setWindowTitle(title);
    form->setFont(FormFont());
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QLineEdit* makeEdit(QWidget* parent, const char* name, bool masked) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    if (masked) edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text) {
    return ui::NamedButton(parent, name, text);
}

QComboBox* makeList(QWidget* parent, const char* name) {
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setEditable(false);
    return list;
}

// Row r of the grid is the r-th FormRow counting from 0: caption in column 0, editor in column 1,
// and a hint label in column 2 only when hintName is non-null, so rows without a hint leave column
// 2 empty.
QGridLayout* makeFormGrid(QWidget* parent, std::initializer_list<FormRow> rows) {
    auto* grid = new QGridLayout;
    int r = 0;
    for (const FormRow& row : rows) {
        grid->addWidget(makeLabel(parent, row.labelName, row.caption), r, 0);
        grid->addWidget(row.editor, r, 1);
        if (row.hintName) grid->addWidget(makeLabel(parent, row.hintName, row.hint), r, 2);
        ++r;
    }
    // Only the editors' column gets a minimum width here; captions and hints have none set.
    grid->setColumnMinimumWidth(1, 160);
    return grid;
}

QHBoxLayout* makeButtonRow(QPushButton* first, QPushButton* second) {
    return ui::ButtonRow({first, second});
}

void listLoginNames(QComboBox* list, engine::Dataset& users) {
    // A closed dataset adds nothing; an open one is walked to eof, so the cursor no longer rests
    // on any row afterwards and a caller must move it before reading a row.
    if (!users.active()) return;
    for (users.first(); !users.eof(); users.next())
        list->addItem(users.field("LoginName").asString());
}

bool moveToChosen(const QComboBox* list, engine::Dataset& users) {
    const int at = list->currentIndex();
    if (at < 0 || !users.active()) return false;
    // Record numbers start at 1 and list indices at 0: entry 0 is row 1, entry 2 is row 3.
    users.setRecNo(at + 1);
    return true;
}

void selectEntry(QComboBox* list, const QString& text, bool orFirst) {
    // findText gives -1 when no entry matches exactly and with the same case; setCurrentIndex(-1)
    // then clears the selection, unless orFirst picks entry 0 of a non-empty list.
    int at = list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at < 0 && orFirst && list->count() > 0) at = 0;
    list->setCurrentIndex(at);
}

}  // namespace pelmora::users::widgets
