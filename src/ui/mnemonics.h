#pragma once
// Alt+letter in the module windows of an MDI area, as a Windows MDI frame takes it: while the
// keyboard focus is in a module window, the letters underlined in that window's own captions
// win over the main menu's; a letter the window does not underline still opens the main menu.
// Within the window, a letter underlined once runs its control (a button is clicked, a label
// puts the focus into its buddy); a letter that several captions share moves the focus to the
// next of them at each press (from the last, back to the first), running none.
//
// The captions that count are those of shown, enabled controls: buttons and tool buttons (with
// the caption of their action), labels with a buddy and group boxes.

#include <QKeySequence>
#include <QList>
#include <QObject>

class QMdiArea;
class QWidget;

namespace pelmora::ui {

// The shown, enabled controls of `window` whose caption underlines the key of `mnemonic`
// (Alt plus one letter or digit), in the order of the window's children.
QList<QWidget*> MnemonicControls(QWidget* window, const QKeySequence& mnemonic);

// Takes Alt+letter for the module windows of `area` (installed on the application; it lives as
// long as the area).
class ModuleMnemonics : public QObject {
    Q_OBJECT
public:
    explicit ModuleMnemonics(QMdiArea* area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The module window holding the keyboard focus; null when the focus is elsewhere.
    QWidget* focusedModuleWindow() const;

    QMdiArea* area_;
};

}  // namespace pelmora::ui
