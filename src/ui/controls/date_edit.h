#pragma once
// A date edit that can stay blank, with a drop-down calendar, unbound or bound to a date
// field. It types into the mask "9999-99-99" (yyyy-MM-dd); with nothing typed, text() is the
// bare mask "    -  -  ", for which IsBlankMaskedDate() is true. Bound, a blank edit stores
// null and a date stores that date; while the text is half typed or an impossible date
// (2026-02-31), the field keeps the date it had before the user began. Leaving such a text
// (Tab, a click elsewhere, Enter) is refused with "“2026-02-31”不是有效的日期。" and the focus
// stays in the edit with the text as typed.

#include <QDate>
#include <QLineEdit>

#include "ui/controls/field_link.h"

class QCalendarWidget;
class QFrame;

namespace pelmora::ui {

class DateEdit : public QLineEdit, public DataAware {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);
    DateEdit(DataSource* source, const std::string& field, QWidget* parent = nullptr);

    // The text as shown, blanks of the mask included: "2009-03-01", "    -  -  " when blank,
    // or what is half typed. (QLineEdit::text() would leave the blanks out.)
    QString text() const { return displayText(); }
    // The date shown; invalid when blank or not a date.
    QDate date() const;
    bool isBlank() const;
    // Shows the date (blank for an invalid one). Bound, it is written into the field as a
    // user's change would be.
    void setDate(const QDate& date);
    // Blank; bound, the field is set to null.
    void clearDate();

    // The drop-down calendar (F4 or Alt+Down, or the button at the right end). Choosing a day
    // sets the date and closes it. The calendar is made when it first drops down, so windows
    // with many date edits pay for the calendars the user opens only; calendar() is null before.
    void showPopup();
    void hidePopup();
    QCalendarWidget* calendar() const { return calendar_; }

Q_SIGNALS:
    // The date shown changed: typed, chosen, set in code, or the field's value shown (an
    // invalid date for blank).
    void dateChanged(const QDate& date);

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void makePopup();
    void refresh();
    void userEdited();
    // Takes the text as the edit's date; false (after telling the user) when it is none.
    bool commit();
    void showDate(const QDate& date);
    void noteValue();
    // The date the text reads as: blank → invalid with ok true; a date → it; otherwise ok false.
    QDate parse(bool& ok) const;
    void write(const QDate& date);

    QFrame* popup_ = nullptr;
    QCalendarWidget* calendar_ = nullptr;
    QDate last_;       // the value last shown or accepted (invalid for blank)
    QDate committed_;  // the value before the user's present edit (invalid for blank)
    bool userModified_ = false;
    bool refusing_ = false;
};

// The same control: bound through its DataAware members or its second constructor.
using DBDateEdit = DateEdit;

}  // namespace pelmora::ui
