/*
 * Shows messages about typing without ending the editing of the editor being typed in.
 * TellAfterEdit defers an information box to the event loop and holds an EditorKeptOpen while it
 * is open; that object's filter swallows the editor's FocusOut. ShowInputNote defers a
 * tooltip-style label that is created once per field, found again by its object name and hidden by
 * its own single-shot timer. InputNoteOf reads that label back.
 */
#include "ui/controls/input_notes.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include "platform/seams.h"

namespace pelmora::ui {

namespace {

const char kNoteName[] = "InputNote";
constexpr int kNoteMilliseconds = 4000;

QLabel* noteOf(const QWidget* field) {
    // Direct children only, so the note of a nested field is not taken for this field's.
    return field->findChild<QLabel*>(QLatin1String(kNoteName), Qt::FindDirectChildrenOnly);
}

void showNoteNow(QWidget* field, const QString& text) {
    // A hidden field gets no note.
    if (!field->isVisible()) return;
    QLabel* note = noteOf(field);
    if (!note) {
        note = new QLabel(field, Qt::ToolTip | Qt::FramelessWindowHint);
        note->setObjectName(QLatin1String(kNoteName));
        note->setAttribute(Qt::WA_ShowWithoutActivating);
        note->setForegroundRole(QPalette::ToolTipText);
        note->setBackgroundRole(QPalette::ToolTipBase);
        note->setAutoFillBackground(true);
        note->setFrameShape(QFrame::Box);
        note->setMargin(2);
        // The timer is a child of the note and is found again by findChild, so each new text
        // restarts the four seconds.
        auto* timer = new QTimer(note);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, note, &QWidget::hide);
    }
    note->setFont(field->font());
    note->setText(text);
    note->adjustSize();
    // Placed at the field's lower-left corner in screen coordinates, because a ToolTip label is
    // its own window.
    note->move(field->mapToGlobal(QPoint(0, field->height())));
    note->show();
    note->findChild<QTimer*>()->start(kNoteMilliseconds);
}

}  // namespace

void TellAfterEdit(QWidget* editor, const QString& text) {
    // The application is the timer's context, so the box is shown even when the editor is
    // destroyed before the timer fires.
    QObject* context = QCoreApplication::instance();
    if (!context || text.isEmpty()) return;
    // The guard turns null when the editor is destroyed, and EditorKeptOpen then installs no
    // filter.
    QTimer::singleShot(0, context, [guard = QPointer<QWidget>(editor), text] {
        EditorKeptOpen kept(guard);
        platform::prompter().information(text);
    });
}

EditorKeptOpen::EditorKeptOpen(QWidget* editor) : editor_(editor) {
    if (editor_) editor_->installEventFilter(this);
}

EditorKeptOpen::~EditorKeptOpen() {
    if (editor_) editor_->removeEventFilter(this);
}

bool EditorKeptOpen::eventFilter(QObject* watched, QEvent* event) {
    // Swallows only the editor's FocusOut; every other event goes through.
    return watched == editor_ && event->type() == QEvent::FocusOut;
}

void ShowInputNote(QWidget* field, const QString& text) {
    if (!field || text.isEmpty()) return;
    // With the field as the context, the call is dropped when the field is destroyed first.
    QTimer::singleShot(0, field, [field, text] { showNoteNow(field, text); });
}

QString InputNoteOf(const QWidget* field) {
    const QLabel* note = field ? noteOf(field) : nullptr;
    return note && note->isVisible() ? note->text() : QString();
}

}  // namespace pelmora::ui
