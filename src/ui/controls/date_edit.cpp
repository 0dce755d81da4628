#include "ui/controls/date_edit.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QPointer>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/convert_error.h"
#include "platform/dates.h"
#include "platform/seams.h"

namespace pelmora::ui {

using WriteResult = FieldLink::WriteResult;

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// The arrow of the drop-down button. Each standardIcon() call decodes the style's pictures anew
// (64 KB at the largest size), so every date edit shares one, kept until the application ends.
QIcon DropDownIcon(QStyle* style) {
    static QPointer<QObject> owner;
    static QIcon icon;
    if (!owner) {
        icon = style->standardIcon(QStyle::SP_ArrowDown);
        owner = new QObject(QCoreApplication::instance());
        QObject::connect(owner, &QObject::destroyed, [] { icon = QIcon(); });
    }
    return icon;
}

}  // namespace

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent), DataAware(this) {
    // A blank of the mask is a space, so the untouched mask reads "    -  -  ".
    setInputMask(QStringLiteral("9999-99-99; "));
    QAction* drop = addAction(DropDownIcon(style()), QLineEdit::TrailingPosition);
    connect(drop, &QAction::triggered, this, &DateEdit::showPopup);

    connect(link_, &FieldLink::dataChanged, this, &DateEdit::refresh);
    connect(this, &QLineEdit::textEdited, this, &DateEdit::userEdited);
}

void DateEdit::makePopup() {
    popup_ = new QFrame(this, Qt::Popup);
    calendar_ = new QCalendarWidget(popup_);
    popup_->setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(popup_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(calendar_);
    calendar_->setGridVisible(true);
    auto chosen = [this](const QDate& d) {
        hidePopup();
        setDate(d);
    };
    connect(calendar_, &QCalendarWidget::clicked, this, chosen);
    connect(calendar_, &QCalendarWidget::activated, this, chosen);
}

DateEdit::DateEdit(DataSource* source, const std::string& field, QWidget* parent)
    : DateEdit(parent) {
    bind(source, field);
}

QDate DateEdit::parse(bool& ok) const {
    ok = true;
    const QString shown = text();
    if (IsBlankMaskedDate(shown)) return {};
    try {
        return TextToDate(shown);
    } catch (const ConvertError&) {
        ok = false;
        return {};
    }
}

QDate DateEdit::date() const {
    bool ok;
    return parse(ok);
}

bool DateEdit::isBlank() const { return IsBlankMaskedDate(text()); }

void DateEdit::showDate(const QDate& date) {
    setText(date.isValid() ? date.toString(kDateFormat) : QString());
    noteValue();
}

void DateEdit::noteValue() {
    bool ok;
    const QDate d = parse(ok);
    if (!ok || d == last_) return;
    last_ = d;
    Q_EMIT dateChanged(d);
}

void DateEdit::refresh() {
    if (!link_->isBound()) return;
    const auto field = link_->field();
    committed_ = field && !field->isNull() ? field->asDate() : QDate();
    showDate(committed_);
    userModified_ = false;
}

void DateEdit::write(const QDate& date) {
    if (!link_->isBound()) return;
    const auto written =
        link_->writeOrClear(date.isValid(), [&date](engine::Field& f) { f.setAsDate(date); });
    if (written == WriteResult::Written)
        userModified_ = false;
    else
        refresh();
}

void DateEdit::setDate(const QDate& date) {
    committed_ = date;
    showDate(date);
    write(date);
}

void DateEdit::clearDate() { setDate(QDate()); }

void DateEdit::userEdited() {
    userModified_ = true;
    bool ok;
    const QDate d = parse(ok);
    if (!ok) {
        // Half typed or impossible: the field keeps the date it had before this edit, never one
        // that the typing passed through on the way.
        if (link_->isBound()) {
            write(committed_);
            userModified_ = true;
        }
        return;
    }
    if (link_->isBound())
        write(d);
    else
        userModified_ = false;
    noteValue();
}

bool DateEdit::commit() {
    bool ok;
    const QDate d = parse(ok);
    if (!ok) {
        // Refused: the text stays for the user to mend, and the field keeps its date.
        const QString shown = text().trimmed();
        platform::prompter().information(InvalidDateMessage(shown));
        return false;
    }
    const bool pending = userModified_;
    committed_ = d;
    showDate(d);
    if (pending) write(d);
    return true;
}

void DateEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (!endsEditing(event) || refusing_) return;
    refusing_ = true;
    // The focus comes back to an impossible date.
    if (!commit()) setFocus(Qt::OtherFocusReason);
    refusing_ = false;
}

void DateEdit::keyPressEvent(QKeyEvent* event) {
    const bool altDown = event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier);
    if (event->key() == Qt::Key_F4 || altDown) {
        showPopup();
        event->accept();
        return;
    }
    if (isEnterKey(event) && !commit()) {
        // Enter does not move on from an impossible date.
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DateEdit::showPopup() {
    if (isReadOnly() || !isEnabled()) return;
    if (!popup_) makePopup();
    const QDate d = date();
    calendar_->setSelectedDate(d.isValid() ? d : platform::clock().today());
    popup_->adjustSize();
    popup_->move(mapToGlobal(QPoint(0, height())));
    popup_->show();
    calendar_->setFocus();
}

void DateEdit::hidePopup() {
    if (popup_) popup_->hide();
}

}  // namespace pelmora::ui
