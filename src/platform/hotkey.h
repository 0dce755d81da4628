#pragma once
// The program's global hot key: a key combination that reaches the program whichever window has
// the keyboard. On X11 it is a passive key grab on the root window, seen through a native event
// filter; where there is no X11 display (Wayland, the offscreen platform) registering quietly
// does nothing.

#include <QAbstractNativeEventFilter>
#include <QChar>
#include <QObject>
#include <QString>
#include <cstdint>
#include <vector>

namespace pelmora::platform {

// A hot-key text such as "CTRL+ALT+F": "CTRL" anywhere in it adds Control, "ALT" adds Alt and
// "SHIFT" adds Shift (the words in upper case, as the options dialog writes them); the key is
// the text's last character as written, a letter standing for its key whatever its case. Empty
// text gives no key.
struct HotKeyCombo {
    bool control = false;
    bool alt = false;
    bool shift = false;
    QChar key;

    bool valid() const { return !key.isNull(); }
    bool operator==(const HotKeyCombo&) const = default;
};

HotKeyCombo parseHotKeyText(const QString& text);

class GlobalHotKey final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit GlobalHotKey(QObject* parent = nullptr);
    // Releases the grab.
    ~GlobalHotKey() override;

    // Grabs the key of `hotKeyText` (releasing an earlier grab first), also with Caps Lock and
    // Num Lock on. False, with nothing grabbed, when the text has no key, there is no X11
    // display, the keyboard has no key for the character, or another program holds the
    // combination.
    bool registerKey(const QString& hotKeyText);
    // Releases the grab; nothing happens when nothing is grabbed.
    void unregisterKey();
    bool isRegistered() const { return !keycodes_.empty(); }
    const HotKeyCombo& combo() const { return combo_; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

Q_SIGNALS:
    // The combination was pressed; `key` is the registered character. Emitted from the event
    // loop after the native event was handled, so receivers may open modal dialogs.
    void activated(QChar key);

private:
    HotKeyCombo combo_;
    uint16_t modifiers_ = 0;
    std::vector<uint8_t> keycodes_;
    uint32_t root_ = 0;
    bool filterInstalled_ = false;
};

}  // namespace pelmora::platform
