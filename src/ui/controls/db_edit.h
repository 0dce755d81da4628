#pragma once
// Data-aware text controls: a one-line edit, an edit with an input mask, a memo and a label.
// Each shows its field on the data source's current row and writes the user's changes into
// the edit buffer (field_link.h). Without a data source they are plain editors.

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "ui/controls/field_link.h"

namespace pelmora::ui {

// A one-line edit on a field. Text fields take the text as typed (an empty text stores null);
// number and date fields take the text converted, and a text that does not convert is not
// written and is replaced by the field's value when the edit loses the focus or Enter is
// pressed. The length is limited in GBK bytes to the size of a string field, or to
// setMaxBytes(), and characters the data file cannot hold are refused (StoredTextValidator).
class DBEdit : public QLineEdit, public DataAware {
    Q_OBJECT
public:
    explicit DBEdit(QWidget* parent = nullptr);
    DBEdit(DataSource* source, const std::string& field, QWidget* parent = nullptr);

    // The GBK byte limit: 0 (the default) takes the size of the bound string field, a
    // negative value removes the limit, a positive one replaces the field's size.
    void setMaxBytes(int maxBytes);
    // The limit in force; 0 when there is none.
    int maxBytes() const;

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The text to show for the field and the text to write; a masked edit adapts them.
    virtual QString textForField(const engine::Field& field) const;
    virtual QString textToWrite() const;
    // Shows the field's value again (does nothing when unbound).
    void refresh();
    void commit();

private:
    void userEdited();

    StoredTextValidator* validator_;
    int maxBytes_ = 0;
    bool userModified_ = false;
};

// An edit with an input mask (QLineEdit's mask language, e.g. "999999;_"). A mask with no
// character typed stores null; otherwise the text is stored as QLineEdit::text() gives it
// (blanks of the mask left out, literal characters kept).
class DBMaskEdit : public DBEdit {
    Q_OBJECT
public:
    explicit DBMaskEdit(QWidget* parent = nullptr);
    DBMaskEdit(DataSource* source, const std::string& field, const QString& mask,
               QWidget* parent = nullptr);

    void setEditMask(const QString& mask);
    QString editMask() const { return inputMask(); }

protected:
    QString textToWrite() const override;

private:
    QString blankText_;
};

// A multi-line plain-text editor on a string or memo field. Line breaks are stored as "\r\n"
// (and read in either form), and count as two bytes towards the field's GBK size. Typed and
// pasted text follows the rule of StoredTextValidator: the size, and characters the file holds.
class DBMemo : public QPlainTextEdit, public DataAware {
    Q_OBJECT
public:
    explicit DBMemo(QWidget* parent = nullptr);
    DBMemo(DataSource* source, const std::string& field, QWidget* parent = nullptr);

    // As DBEdit::setMaxBytes; memo fields have no size, so 0 means no limit for them.
    void setMaxBytes(int maxBytes);
    int maxBytes() const;
    // The text as stored: line breaks as "\r\n".
    QString storedText() const;

private:
    void refresh();
    void userChanged();

    int maxBytes_ = 0;
    bool loading_ = false;
    QString before_;  // the text before the user's change
    StoredTextTeller* teller_;
};

// A read-only label showing the field's text.
class DBLabel : public QLabel, public DataAware {
    Q_OBJECT
public:
    explicit DBLabel(QWidget* parent = nullptr);
    DBLabel(DataSource* source, const std::string& field, QWidget* parent = nullptr);

private:
    void refresh();
};

}  // namespace pelmora::ui
