#pragma once
// Data-aware choices: a check box with the values it stands for, and a group of radio buttons
// each standing for a value. Both write the user's choice into the edit buffer at once
// (field_link.h); without a data source they are plain controls.

#include <QCheckBox>
#include <QGroupBox>
#include <QStringList>

#include "ui/controls/field_link.h"

class QButtonGroup;
class QGridLayout;
class QRadioButton;

namespace pelmora::ui {

// A check box on a field. Ticking writes the checked value, clearing writes the unchecked
// value. The box shows ticked when the field's text equals one of the checked values
// (compared without regard to letter case; several values may be given separated by ';', the
// first being written), and clear otherwise, null included. A Boolean field is read and written
// as a Boolean whatever the values. Defaults: "True" and "False"; the program's integer flags use
// "1" and "0".
class DBCheckBox : public QCheckBox, public DataAware {
    Q_OBJECT
public:
    explicit DBCheckBox(QWidget* parent = nullptr);
    DBCheckBox(const QString& text, DataSource* source, const std::string& field,
               QWidget* parent = nullptr);

    void setValueChecked(const QString& value);
    const QString& valueChecked() const { return checked_; }
    void setValueUnchecked(const QString& value);
    const QString& valueUnchecked() const { return unchecked_; }
    void setValues(const QString& checked, const QString& unchecked);

private:
    void refresh();
    void userClicked(bool on);

    QString checked_ = QStringLiteral("True");
    QString unchecked_ = QStringLiteral("False");
};

// A titled group of radio buttons, laid out in `columns` columns. Each item stands for a
// value (its caption when no values are given). The item whose value equals the field's text
// is selected, none when no item matches; choosing an item writes its value. Unbound, it is a
// plain radio group read through itemIndex().
class DBRadioGroup : public QGroupBox, public DataAware {
    Q_OBJECT
public:
    explicit DBRadioGroup(QWidget* parent = nullptr);
    DBRadioGroup(const QString& title, DataSource* source, const std::string& field,
                 QWidget* parent = nullptr);

    // Replaces the buttons. `values` is empty or as long as `captions`.
    void setItems(const QStringList& captions, const QStringList& values = {});
    QStringList items() const { return captions_; }
    QStringList values() const { return values_.isEmpty() ? captions_ : values_; }
    void setColumns(int columns);
    int columns() const { return columns_; }
    // The selected item, -1 when none. Setting it on a bound group writes that item's value.
    int itemIndex() const;
    void setItemIndex(int index);
    QRadioButton* button(int index) const;

Q_SIGNALS:
    // The user chose an item, or setItemIndex() changed it.
    void itemChanged(int index);

private:
    void refresh();
    void choose(int index);
    void layOut();
    void showIndex(int index);

    QStringList captions_, values_;
    int columns_ = 1;
    QButtonGroup* group_;
    QGridLayout* grid_;
};

}  // namespace pelmora::ui
