#pragma once
// What the options dialog (TFm_Option) does, apart from its widgets: which stored setting each
// control shows when the dialog opens, the hot-key capture rule, the skin's "设置", the
// background's "删除背景", and "确定" with its checks, its writes in their fixed order and its
// messages. Settings go through the registry and ini helpers only:
//   registry  ExitTip (binary), HotKey, MainFormMax, ShowStock, ShowBase, ShowBaseBar,
//             ShowTools, ShowToolsBar, TrayOn, FormMin, LockMinute, BackRight, SkinIndex;
//             the start-up entry
//   "Public"  AutoBackPath, ExitAutoBackUp
//   "User:n"  BackGroundFile, BackGroundMode
//   UserLogin the logged-in user's UserName and LoginName

#include <QString>
#include <QStringList>
#include <Qt>

#include "engine/dataset.h"

namespace pelmora::shell {

// The parts of the main window that the registry shows or hides.
struct ViewOptions {
    bool showStock = true;     // menu "证券投资" and navigator group "证券投资"
    bool showBase = true;      // menu "基础数据维护(&B)"
    bool showBaseBar = true;   // navigator group "基础数据维护"
    bool showTools = true;     // menu "工具(&T)"
    bool showToolsBar = true;  // navigator group "工具"
    bool trayOn = false;       // the notification-area icon

    bool operator==(const ViewOptions&) const = default;
};

// From the registry: each group is shown unless its value is "0"; the tray icon is on only
// when TrayOn is "1".
ViewOptions ReadViewOptions();

// What the options change on the main window at once. Every operation does nothing by default,
// so a window that lacks a part simply keeps what it has.
class OptionTarget {
public:
    virtual ~OptionTarget() = default;
    virtual void applyViewOptions([[maybe_unused]] const ViewOptions& view) {}
    // Switches the frame to the skin (-1 = none, 0..5 the stored skins).
    virtual void applySkin([[maybe_unused]] int skinIndex) {}
    // The skin's colours on every data grid of every open module window.
    virtual void applyGridColors() {}
    // Re-reads BackGroundFile and BackGroundMode and shows the picture, or none.
    virtual void applyBackground() {}
};

// The stored values as the dialog shows them.
struct OptionValues {
    // "系统"
    bool autoStart = false;
    bool exitTip = true;
    QString hotKey;
    bool mainFormMax = true;
    bool showStock = true;
    bool formMin = false;
    QString lockMinute = QStringLiteral("5");
    bool backRight = false;
    bool showBase = true;
    bool showBaseBar = true;
    bool showTools = true;
    bool showToolsBar = true;
    bool trayOn = false;
    // "用户信息"
    QString userName;
    QString loginName;
    QString dataFile;
    QString autoBackPath;
    bool exitAutoBackUp = false;
    // "界面皮肤"
    int skinIndex = 5;
    // "背景图片"; backgroundMode is the position list's entry, -1 when none is selected.
    QString backgroundFile;
    int backgroundMode = -1;
};

// Captions of the position list, modes 0 to 3.
QStringList BackgroundModeNames();
// The position list's entry for a stored BackGroundMode: the number when the trimmed text is
// all digits and names an entry, otherwise -1 (nothing selected).
int BackgroundModeIndex(const QString& storedMode);

// The text of the hot-key edit after a key press with the given modifiers: "CTRL", "SHIFT"
// and "ALT" for the modifiers held, in that order, then the key, joined by "+", when the key is
// a letter A to Z ("CTRL+ALT+F", or "F" alone); empty for any other key, including a modifier
// pressed on its own.
QString HotKeyCaptureText(Qt::KeyboardModifiers modifiers, int key);

// The filter of the picture dialog on the background page (the background shows any picture
// the toolkit reads; these are the usual ones).
inline const QString kBackgroundFilter = QStringLiteral(
    "All (*.jpg;*.jpeg;*.bmp;*.png;*.gif)|*.jpg;*.jpeg;*.bmp;*.png;*.gif|"
    "JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|"
    "PNG Image File (*.png)|*.png|GIF Image File (*.gif)|*.gif");

// One opening of the options dialog. Holds the user table from load() to confirm().
class OptionSettings {
public:
    // The loading rules: boxes and texts from their settings with their defaults, the
    // logged-in user's names from UserLogin (the whole table is loaded; without the table or
    // the row they are empty), the skin in use, the background, and the backup folder
    // (DataPath when AutoBackPath is empty).
    OptionValues load();

    // Only the administrator (user 1) may change "只允许管理员备份数据".
    static bool backRightEditable();

    // "确定": checks the login name, then writes everything in the fixed order and tells the
    // user that some settings take effect at the next start. False when the dialog stays open
    // after a message: an empty or taken login name (nothing written), or a backup folder that
    // does not exist (everything before the folder already written).
    bool confirm(const OptionValues& values, OptionTarget& target);

    // "设置" on the skin page: the skin in use becomes `skinIndex` at once and is stored.
    static void applySkin(int skinIndex, OptionTarget& target);
    // "删除背景": stores no picture and no mode at once and removes the picture.
    static void removeBackground(OptionTarget& target);

private:
    bool loginNameTaken(const QString& loginName);
    void saveUserNames(const QString& userName, const QString& loginName);

    engine::Dataset users_;
};

}  // namespace pelmora::shell
