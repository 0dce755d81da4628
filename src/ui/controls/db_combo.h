#pragma once
// Data-aware drop-down lists: a combo box whose field takes the chosen or typed text, and a
// lookup combo box whose field takes the key of the row chosen from another dataset. Both write
// the user's choice into the edit buffer at once (field_link.h).

#include <QComboBox>
#include <string>

#include "ui/controls/field_link.h"

namespace pelmora::ui {

// A combo box on a text field: it shows the field's text and writes the chosen item's text, or
// what the user types when the box is editable (the default; typing is limited in GBK bytes
// to the field's size). A list-only box shows no item when the field's text is not among its
// items. Refilling the items (FillDBComboFromTable) keeps showing the field's text.
class DBComboBox : public QComboBox, public DataAware {
    Q_OBJECT
public:
    explicit DBComboBox(QWidget* parent = nullptr);
    DBComboBox(DataSource* source, const std::string& field, QWidget* parent = nullptr);

    // Switches between typing allowed (true) and choosing from the list only.
    void setEditable(bool editable);
    // As DBEdit::setMaxBytes, for the typed text.
    void setMaxBytes(int maxBytes);
    int maxBytes() const;
    // Shows the field's value again (after the items were changed in code).
    void refresh();

    void hidePopup() override;

Q_SIGNALS:
    // The drop-down list closed (after a choice or without one).
    void closeUp();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void write(const QString& text);
    void commit();
    void setUpEditor();

    StoredTextValidator* validator_ = nullptr;
    int maxBytes_ = 0;
    bool userModified_ = false;
};

// A list-only combo box on a key field. Its items are the rows of a list dataset (in the
// order of its view): each shows the list field and stands for the key field. The box shows
// the item whose key equals the bound field's value, none when the field is null or no row
// matches (a closed account, say). Choosing an item writes its key; Shift+Del writes null.
// The items follow the list dataset (reloads, inserts, changes, deletes). Unbound, the box
// offers the same list and keyValue() tells the chosen key.
class DBLookupComboBox : public QComboBox, public DataAware {
    Q_OBJECT
public:
    explicit DBLookupComboBox(QWidget* parent = nullptr);
    DBLookupComboBox(DataSource* source, const std::string& field, QWidget* parent = nullptr);

    // The list dataset is not owned and must outlive the box or be replaced first (a destroyed
    // dataset empties the list).
    void setListSource(engine::Dataset* list, const std::string& keyField,
                       const std::string& listField);
    engine::Dataset* listDataSet() const;
    const std::string& keyField() const { return keyField_; }
    const std::string& listField() const { return listField_; }

    // The key text of the shown item; empty when none.
    QString keyValue() const;
    // Shows the item with this key (none for an empty or unknown key); bound, writes it.
    void setKeyValue(const QString& key);
    // The least width of the drop-down list in pixels; 0 lets it follow the box.
    void setDropDownWidth(int width);
    int dropDownWidth() const { return dropDownWidth_; }

    void hidePopup() override;

Q_SIGNALS:
    void closeUp();
    // The user chose an item or emptied the choice.
    void keyChosen(const QString& key);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refill();
    void refresh();
    void choose(int index);

    DataSource* list_;
    std::string keyField_, listField_;
    int dropDownWidth_ = 0;
};

// Clears the box's items, loads the table with the filter text into a scratch dataset and adds
// the text of `fieldName` of every row in stored order; the box goes on showing its field's
// text. A table the data file does not hold, or one that cannot be read, leaves the list empty.
void FillDBComboFromTable(DBComboBox* box, const std::string& fileType, const QString& filter,
                          const std::string& fieldName);

// Walks the box's list dataset, takes the GBK byte length of the longest list-field text, and
// when (that length × the width of "0" in the box's font + 25) exceeds the box's width, makes
// that the drop-down width. The list dataset's cursor does not move.
void FitLookupDropDown(DBLookupComboBox* box);

}  // namespace pelmora::ui
