/*
 * Shows a modal dialog asking for one line of text, laid out in units of the form font's average
 * character width and line height. inputQueryLayout turns those units into rectangles.
 * InputQueryEx builds the prompt, the edit and the two buttons at them, fixes the dialog size,
 * centres it when shown and runs it. The caller's value fills the edit first and is overwritten
 * only when the dialog is accepted.
 */
#include "ui/input_query.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/controls/field_link.h"
#include "ui/form_style.h"

namespace pelmora::ui {
namespace {

// n × num / den rounded to the nearest integer, halves away from zero.
int mulDiv(int n, int num, int den) {
    // Doubling both terms makes den half the divisor, so adding or subtracting it rounds the
    // result. For example, mulDiv(38, 7, 4) is (532 + 4) / 8 = 67 for 66.5, and mulDiv(-5, 1, 2)
    // is (-10 - 2) / 4 = -3 for -2.5.
    const long long p = 2LL * n * num;
    const long long d = 2LL * den;
    return int(p >= 0 ? (p + den) / d : (p - den) / d);
}

// Centres the watched window, frame included, on the screen each time it is shown; the frame is
// known only by then.
class CentreOnShow final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) CenterOnScreen(qobject_cast<QWidget*>(watched));
        // Returning false lets the show event go on as usual.
        return false;
    }
};

}  // namespace

InputQueryLayout inputQueryLayout(int w, int h, int labelHeight) {
    // X counts in quarters of the average width and Y in eighths of the height. With w 7 and h 16,
    // the prompt and edit are X(164) = 287 px wide, each button is X(50) = 88 px wide and Y(14) =
    // 28 px high, and the client area is X(180) = 315 px wide.
    const auto X = [w](int n) { return mulDiv(n, w, 4); };
    const auto Y = [h](int n) { return mulDiv(n, h, 8); };
    InputQueryLayout l;
    l.prompt = QRect(X(8), Y(8), X(164), labelHeight);
    const int editTop = l.prompt.y() + labelHeight + 5;
    // The edit sits 5 px below the prompt and is 8 px taller than a line of text.
    l.edit = QRect(l.prompt.x(), editTop, X(164), h + 8);
    const int buttonTop = editTop + l.edit.height() + 15;
    l.okButton = QRect(X(38), buttonTop, X(50), Y(14));
    l.cancelButton = QRect(X(92), buttonTop, X(50), Y(14));
    l.client = QSize(X(180), buttonTop + Y(14) + 13);
    return l;
}

bool InputQueryEx(const QString& caption, const QString& prompt, QString& value, bool mask,
                  int storedBytes) {
    QDialog form(nullptr, kDialogFlags);
    form.setObjectName(QStringLiteral("InputQueryEx"));
    form.setFont(FormFont());
    form.setWindowTitle(caption);

    const QFontMetrics fm(form.font());
    // Averaging over the 52 letters gives a width in whole pixels, since the division is integer
    // division.
    const int w = fm.horizontalAdvance(
                      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                  52;
    const int h = fm.height();
    const int maxPromptWidth = mulDiv(164, w, 4);
    // The prompt is wrapped at the label's width inside a very tall box, so its full wrapped
    // height is measured and the layout grows to fit it.
    const QRect wrapped =
        fm.boundingRect(QRect(0, 0, maxPromptWidth, 0x7fff), Qt::TextWordWrap, prompt);
    const InputQueryLayout l = inputQueryLayout(w, h, wrapped.height());

    auto* label = new QLabel(prompt, &form);
    label->setObjectName(QStringLiteral("Prompt"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(l.prompt);

    auto* edit = new QLineEdit(&form);
    edit->setObjectName(QStringLiteral("Edit"));
    edit->setMaxLength(255);
    edit->setText(value);
    // A negative storedBytes means no validator is set.
    if (storedBytes >= 0) edit->setValidator(new StoredTextValidator(storedBytes, edit));
    if (mask) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    }
    edit->setGeometry(l.edit);
    // The text starts selected, so typing replaces the caller's value.
    edit->selectAll();

    auto* ok = new QPushButton(QStringLiteral("确定"), &form);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setGeometry(l.okButton);
    // As the default button, it accepts the dialog when Enter is pressed.
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &form, &QDialog::accept);

    // QDialog rejects on Escape by itself, so Escape works like this button.
    auto* cancel = new QPushButton(QStringLiteral("取消"), &form);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setGeometry(l.cancelButton);
    QObject::connect(cancel, &QPushButton::clicked, &form, &QDialog::reject);

    form.setFixedSize(l.client);
    // The filter is a child of the form, so it lives exactly as long as the form does.
    form.installEventFilter(new CentreOnShow(&form));
    edit->setFocus();

    // A rejected dialog leaves value as it was.
    if (form.exec() != QDialog::Accepted) return false;
    value = edit->text();
    return true;
}

}  // namespace pelmora::ui
