#pragma once
// What the user is told about his typing. Nothing here opens a box from inside an editor's own
// handling of a key or of its signals (textChanged, a validator): the box would take the focus,
// and an editor that closes when it loses the focus (a grid's cell editor) would be destroyed
// under it. Boxes are shown once the event being handled has returned, and an editor still open
// then stays open, with its text, until the box is closed.

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QWidget;

namespace pelmora::ui {

// Shows `text` in an information box once the event being handled has returned, keeping
// `editor` open meanwhile (see EditorKeptOpen). The box is shown also when the editor is gone
// by then (`editor` may be null).
void TellAfterEdit(QWidget* editor, const QString& text);

// While it lives, the focus leaving `editor` for a box does not end its editing: the editor does
// not see the focus go (nor does a delegate watching it), so it neither commits nor closes.
class EditorKeptOpen : public QObject {
public:
    explicit EditorKeptOpen(QWidget* editor);
    ~EditorKeptOpen() override;
    EditorKeptOpen(const EditorKeptOpen&) = delete;
    EditorKeptOpen& operator=(const EditorKeptOpen&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> editor_;
};

// A brief note just below `field` saying why a key was not taken: it does not take the focus, is
// replaced by the next note and goes after a few seconds. Shown once the event being handled has
// returned; nothing is shown when the field is gone by then.
void ShowInputNote(QWidget* field, const QString& text);
// The note shown below `field` now; empty when none is.
QString InputNoteOf(const QWidget* field);

}  // namespace pelmora::ui
