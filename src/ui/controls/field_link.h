#pragma once
// The binding of one control to one field of a data source's dataset, shared by every
// data-aware control. The link tells its control when to show the field's value again (the
// dataset was set or reopened, the current row moved, the row was posted or cancelled, or the
// field was written by someone else) and writes the control's value into the dataset's edit
// buffer, putting the dataset into edit first as DataSource::beginEdit() allows.
//
// Controls write through: every change the user makes is written into the edit buffer at once,
// so a post by the window (its OK button, a shortcut that leaves the focus where it is, or a
// move of the dataset) always sees what the controls show. A text that does not convert (a
// half-typed number or date) is not written; the control shows the field's value again when it
// loses the focus or Enter is pressed.

#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QValidator>
#include <functional>
#include <optional>
#include <string>

#include "engine/dataset.h"
#include "ui/data_source.h"

class QFocusEvent;
class QKeyEvent;
class QWidget;

namespace pelmora::ui {

class FieldLink : public QObject {
    Q_OBJECT
public:
    explicit FieldLink(QObject* parent = nullptr);

    // The source is not owned; a destroyed source unbinds the control.
    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return source_; }
    void setFieldName(const std::string& name);
    const std::string& fieldName() const { return name_; }

    // True when a data source is set: the control then shows and edits the field and nothing
    // else. Without a source the control is a plain, unbound editor.
    bool isBound() const { return !source_.isNull(); }
    // The field when the source has an active dataset that holds it; nullopt otherwise (the
    // control then shows nothing and refuses edits).
    std::optional<engine::Field> field() const;
    engine::Dataset* dataSet() const { return source_ ? source_->dataSet() : nullptr; }
    // The GBK byte limit of a string field; 0 for other fields and when unbound.
    int fieldSize() const;

    // Puts the dataset into edit for the user's change and hands the field to `writer`, with
    // the control's own refresh held back meanwhile. Refused when there is no field, the field
    // is calculated or the dataset cannot be put into edit; Invalid when the writer throws
    // EngineError (the field keeps its value).
    enum class WriteResult {
        Written,
        Refused,  // nothing to write to, or the dataset cannot be edited
        Invalid,  // the field refused the value (a text it cannot convert)
    };
    WriteResult write(const std::function<void(engine::Field&)>& writer);
    // As write(), but the field is cleared instead of handed to `writer` when `hasValue` is false.
    WriteResult writeOrClear(bool hasValue, const std::function<void(engine::Field&)>& writer);
    // True while write() runs.
    bool writing() const { return writing_; }

Q_SIGNALS:
    // The control should show the field's value again.
    void dataChanged();

private:
    void resolve();

    QPointer<DataSource> source_;
    std::string name_;
    int index_ = -1;
    bool writing_ = false;
};

// How a user's change of a stored text was cut to its limit.
enum class StoredTextCut {
    None,
    Typed,   // one character was typed at the limit
    Pasted,  // more was inserted at once (a paste) and cut
};

// Tells the user what the rule of stored texts did to his changes of one control (a child of
// it): characters the data file cannot hold, named, and a text cut at its limit, with the limit.
// A paste that was cut is told each time, typing at the limit once per edit (until the control
// loses the focus). Nothing is shown from inside the control's handling of the change: the
// notes are gathered and shown in one box after it (TellAfterEdit), also when the control is
// destroyed first.
class StoredTextTeller : public QObject {
    Q_OBJECT
public:
    explicit StoredTextTeller(QWidget* control);
    ~StoredTextTeller() override;

    void note(const QString& dropped, StoredTextCut cut, int maxBytes);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString takeNotice();
    void tell();

    QPointer<QWidget> control_;
    QString dropped_;        // characters left out, not told yet
    bool cut_ = false;       // a cut not told yet
    int maxBytes_ = 0;       // the limit of that cut
    bool limitTold_ = false; // typing at the limit was told in this edit
    bool scheduled_ = false;
};

// The rule of every text a control stores: at most `maxBytes` GBK bytes (0 or less: no limit)
// and only characters the data file can hold. A user's change that breaks it is mended before
// the edit shows it: characters GBK cannot hold are left out, and what goes beyond the limit is
// cut back at the cursor, so typed or pasted text beyond it is dropped and the rest stays. The
// user is told through a StoredTextTeller of the edit.
class StoredTextValidator : public QValidator {
    Q_OBJECT
public:
    // Checks the user's changes of `edit`, which owns the validator.
    StoredTextValidator(int maxBytes, QLineEdit* edit);
    void setMaxBytes(int maxBytes) { maxBytes_ = maxBytes; }
    int maxBytes() const { return maxBytes_; }
    // For the text of a number: full-width digits, points and minus signs are taken as their
    // ASCII forms (number_text.h) before the rule applies.
    void setForNumbers(bool numbers) { numbers_ = numbers; }
    State validate(QString& input, int& pos) const override;

private:
    int maxBytes_;
    bool numbers_ = false;
    QString before_;  // the edit's text before the change being validated
    StoredTextTeller* teller_;
};

// Mends a text the user has just changed (`pos`: the end of what was inserted, which follows):
// drops the characters GBK cannot hold, then cuts the text to `maxBytes` (see cutToGbkBytes;
// `countBytes` measures, GBK bytes by default). `dropped` gains the characters left out; the
// result tells whether the text was cut, and then whether `inserted` was one typed character or
// more inserted at once.
StoredTextCut MendStoredText(QString& text, int& pos, int maxBytes, int inserted,
                             QString& dropped,
                             const std::function<int(const QString&)>& countBytes = {});
// What the user is told after MendStoredText: the characters left out, named, and the limit in
// bytes when the text was cut; empty when there is nothing to tell.
QString StoredTextNotice(const QString& dropped, bool cut, int maxBytes);

// The text of a cell as Field::asString() gives it for texts, whole numbers and Booleans
// (floats in their shortest 15-digit form); empty for null. For reading rows by position.
QString cellText(const engine::Value& v);

// Cuts `text` to at most `maxBytes` GBK bytes (as `countBytes` measures) by dropping characters
// just before `pos` (the end of what was inserted), then from the end; `pos` follows. Returns
// how many characters were dropped. No limit when maxBytes <= 0.
int cutToGbkBytes(QString& text, int& pos, int maxBytes,
                  const std::function<int(const QString&)>& countBytes = {});

}  // namespace pelmora::ui

namespace pelmora::ui {

// The binding members that every data-aware control offers. The link belongs to the control
// (it is a Qt child of it).
class DataAware {
public:
    void setDataSource(DataSource* source) { link_->setDataSource(source); }
    DataSource* dataSource() const { return link_->dataSource(); }
    void setDataField(const std::string& name) { link_->setFieldName(name); }
    const std::string& dataField() const { return link_->fieldName(); }
    // Both at once.
    void bind(DataSource* source, const std::string& field) {
        link_->setFieldName(field);
        link_->setDataSource(source);
    }
    FieldLink* fieldLink() const { return link_; }

protected:
    explicit DataAware(QObject* owner) : link_(new FieldLink(owner)) {}
    ~DataAware() = default;
    FieldLink* link_;
};

// False when the focus leaves for a context menu or another window: it comes back, and the
// control's editing goes on. Leaving for anything else ends it.
bool endsEditing(const QFocusEvent* event);

// Return or Enter, either of which ends the editing too.
bool isEnterKey(const QKeyEvent* event);

}  // namespace pelmora::ui
