/*
 * Turns a hot-key text into X11 passive key grabs on the root window and reports presses of that
 * combination. registerKey parses the text, maps the character to keysyms and then to every
 * keycode that carries one, and grabs each keycode with the wanted modifiers combined with each
 * lock state. It stores the root window, modifiers and keycodes so that unregisterKey can release
 * exactly those grabs. nativeEventFilter compares incoming key events with the stored keycodes and
 * modifiers and emits activated for matching presses. The filter is installed on the first
 * successful registration and removed in the destructor.
 */
#include "platform/hotkey.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <algorithm>
#include <cstdlib>
#include <xcb/xcb.h>

#include "platform/x11.h"

namespace pelmora::platform {

namespace {

// The modifiers a press is matched on; Caps Lock, Num Lock and the rest are ignored.
constexpr uint16_t kMatchedModifiers =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
// Grabbed in addition to the wanted modifiers, so that Caps Lock (Lock) and Num Lock (by
// convention Mod2) do not stop the key from working.
constexpr uint16_t kIgnoredLocks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                      XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

// The keysyms that type the character: for letters both cases.
std::vector<uint32_t> keysymsOf(QChar c) {
    const char16_t u = c.unicode();
    std::vector<uint32_t> out;
    auto keysymOf = [](char16_t ch) -> uint32_t {
        // Latin-1 printable characters use their own code as keysym; any other character uses the
        // Unicode form 0x01000000 plus the code point, e.g. U+4E2D gives 0x01004E2D.
        if ((ch >= 0x20 && ch <= 0x7E) || (ch >= 0xA0 && ch <= 0xFF)) return ch;
        return 0x01000000u | ch;
    };
    out.push_back(keysymOf(u));
    const QChar lower = c.toLower(), upper = c.toUpper();
    // For 'F' the lower case 'f' differs and is added, while the upper case equals c and is not,
    // so the result is {0x46, 0x66}.
    if (lower != c) out.push_back(keysymOf(lower.unicode()));
    if (upper != c) out.push_back(keysymOf(upper.unicode()));
    return out;
}

// Every keycode whose keyboard mapping holds one of the keysyms.
std::vector<uint8_t> keycodesOf(xcb_connection_t* conn, const std::vector<uint32_t>& keysyms) {
    const xcb_setup_t* setup = xcb_get_setup(conn);
    const uint8_t first = setup->min_keycode;
    const int count = int(setup->max_keycode) - int(first) + 1;
    std::vector<uint8_t> out;
    if (count <= 0) return out;
    xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
        conn, xcb_get_keyboard_mapping(conn, first, uint8_t(count)), nullptr);
    if (!reply) return out;
    // Keysyms come back as one row of keysyms_per_keycode entries per keycode, starting at first,
    // hence the index k * perCode + s.
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
    const int perCode = reply->keysyms_per_keycode;
    for (int k = 0; k < count; ++k) {
        for (int s = 0; s < perCode; ++s) {
            const xcb_keysym_t sym = syms[k * perCode + s];
            if (std::find(keysyms.begin(), keysyms.end(), sym) != keysyms.end()) {
                out.push_back(uint8_t(first + k));
                // A keycode is added once, even when several of its columns hold a wanted keysym.
                break;
            }
        }
    }
    std::free(reply);
    return out;
}

}  // namespace

HotKeyCombo parseHotKeyText(const QString& text) {
    HotKeyCombo combo;
    if (text.isEmpty()) return combo;
    combo.control = text.contains(QStringLiteral("CTRL"));
    combo.alt = text.contains(QStringLiteral("ALT"));
    combo.shift = text.contains(QStringLiteral("SHIFT"));
    // "CTRL+ALT+F" gives control and alt set, shift unset, and the key 'F'; the words are matched
    // as substrings anywhere in the text.
    combo.key = text.back();
    return combo;
}

GlobalHotKey::GlobalHotKey(QObject* parent) : QObject(parent) {}

GlobalHotKey::~GlobalHotKey() {
    unregisterKey();
    if (filterInstalled_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool GlobalHotKey::registerKey(const QString& hotKeyText) {
    // Dropping the earlier grabs first means registering again replaces the old combination
    // instead of adding to it.
    unregisterKey();
    combo_ = parseHotKeyText(hotKeyText);
    if (!combo_.valid()) return false;
    xcb_connection_t* conn = X11Connection();
    if (!conn) return false;

    uint16_t mods = 0;
    if (combo_.control) mods |= XCB_MOD_MASK_CONTROL;
    // Alt is taken to be Mod1.
    if (combo_.alt) mods |= XCB_MOD_MASK_1;
    if (combo_.shift) mods |= XCB_MOD_MASK_SHIFT;
    const std::vector<uint8_t> codes = keycodesOf(conn, keysymsOf(combo_.key));
    if (codes.empty()) return false;

    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
    std::vector<xcb_void_cookie_t> cookies;
    // Every keycode is grabbed in four lock variants, so two keycodes send eight checked requests.
    for (uint8_t code : codes)
        for (uint16_t lock : kIgnoredLocks)
            cookies.push_back(xcb_grab_key_checked(conn, 1, root, uint16_t(mods | lock), code,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    bool ok = true;
    // All requests are sent before any is checked, so the errors are gathered in one pass; any
    // single error fails the whole registration.
    for (xcb_void_cookie_t cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(conn, cookie)) {
            ok = false;
            std::free(error);
        }
    }
    // These are stored even on failure so that unregisterKey can release the grabs that did
    // succeed.
    root_ = root;
    modifiers_ = mods;
    keycodes_ = codes;
    if (!ok) {
        unregisterKey();
        return false;
    }
    if (!filterInstalled_) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        filterInstalled_ = true;
    }
    return true;
}

void GlobalHotKey::unregisterKey() {
    if (keycodes_.empty()) return;
    if (xcb_connection_t* conn = X11Connection()) {
        for (uint8_t code : keycodes_)
            for (uint16_t lock : kIgnoredLocks)
                xcb_ungrab_key(conn, code, root_, uint16_t(modifiers_ | lock));
        xcb_flush(conn);
    }
    keycodes_.clear();
}

bool GlobalHotKey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (keycodes_.empty() || eventType != QByteArrayLiteral("xcb_generic_event_t")) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks events that were sent by another client; masking it lets those events
    // match as well.
    const uint8_t type = event->response_type & 0x7F;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return false;
    const auto* key = static_cast<const xcb_key_press_event_t*>(message);
    // Lock and Mod2 lie outside kMatchedModifiers, so Ctrl+Alt+F with Num Lock on
    // (Control|Mod1|Mod2) masks to Control|Mod1 and matches.
    if (std::find(keycodes_.begin(), keycodes_.end(), key->detail) == keycodes_.end() ||
        (key->state & kMatchedModifiers) != modifiers_)
        return false;
    // A matching release is swallowed too, but it emits nothing.
    if (type == XCB_KEY_PRESS) {
        const QChar pressed = combo_.key;
        QMetaObject::invokeMethod(
            this, [this, pressed] { Q_EMIT activated(pressed); }, Qt::QueuedConnection);
    }
    return true;
}

}  // namespace pelmora::platform
