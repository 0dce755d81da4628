#pragma once
// A date edit that can stay blank, with a drop-down calendar, unbound or bound to a date
// field. It types into the mask "9999-99-99" (yyyy-MM-dd); with nothing typed, text() is the
// bare mask "    -  -  ", for which IsBlankMaskedDate() is true. Bound, a blank edit stores
// null and a date stores that date.

#include <QDate>
#include <QLineEdit>
#include <optional>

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
    // sets the date and closes it.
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
    void refresh();
    void userEdited();
    void commit();
    void showDate(const QDate& date);
    void noteValue();
    // The date the text reads as: blank → invalid with ok true; a date → it; otherwise ok false.
    QDate parse(bool& ok) const;
    void write(const QDate& date);

    QFrame* popup_;
    QCalendarWidget* calendar_;
    QDate last_;  // the value last shown or accepted (invalid for blank)
    // The value before the dates written while the user types, until the typing is committed
    // or the field shows another value.
    std::optional<QDate> typedOver_;
    bool userModified_ = false;
};

// The same control: bound through its DataAware members or its second constructor.
using DBDateEdit = DateEdit;

}  // namespace pelmora::ui
