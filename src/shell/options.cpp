/*
 * Converts between stored settings and OptionValues. load reads registry entries, per-user and
 * public ini entries and the UserLogin table into one struct. confirm checks the login name,
 * writes the values back and pushes view and background changes to an OptionTarget. The users_
 * dataset filled by load is reused by loginNameTaken and saveUserNames, so confirm depends on load
 * having run first on the same object. Switches are written as "1" or "0" and read by one of two
 * rules, depending on whether a missing value should mean on or off.
 */
#include "shell/options.h"

#include <QDir>
#include <QFileInfo>

#include "platform/registry.h"
#include "platform/seams.h"
#include "storage/app_state.h"
#include "storage/settings.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::shell {
namespace {

using platform::ReadRegSetting;
using platform::WriteRegSetting;
using storage::ReadPublicSetting;
using storage::ReadUserSetting;
using storage::WritePublicSetting;
using storage::WriteUserSetting;

const std::string kUserLogin = "UserLogin";

const QString kLoginNameEmpty = QStringLiteral("登录名不能为空，请输入！");
const QString kLoginNameTaken = QStringLiteral("该登录名与其他用户登录名重，请重新设置！");
const QString kFolderMissing = QStringLiteral("目录不存在,请设置一个机器上存在的目录!");
const QString kSaved = QStringLiteral("系统配置信息已修改，部分设置将在系统下次启动时生效！");

// A switch that is on unless it reads "0".
bool onUnlessZero(const QString& name) { return ReadRegSetting(name) != QStringLiteral("0"); }
// A switch that is on only when it reads "1".
bool onWhenOne(const QString& name) { return ReadRegSetting(name) == QStringLiteral("1"); }

// Writes always produce "1" or "0", so values round-trip under both read rules.
QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

void writeFlag(const QString& name, bool on) { WriteRegSetting(name, flag(on)); }

}  // namespace

ViewOptions ReadViewOptions() {
    ViewOptions v;
    v.showStock = onUnlessZero(QStringLiteral("ShowStock"));
    v.showBase = onUnlessZero(QStringLiteral("ShowBase"));
    v.showBaseBar = onUnlessZero(QStringLiteral("ShowBaseBar"));
    v.showTools = onUnlessZero(QStringLiteral("ShowTools"));
    v.showToolsBar = onUnlessZero(QStringLiteral("ShowToolsBar"));
    v.trayOn = onWhenOne(QStringLiteral("TrayOn"));
    return v;
}

QStringList BackgroundModeNames() {
    return {QStringLiteral("居中"), QStringLiteral("平铺"), QStringLiteral("拉伸"),
            QStringLiteral("左端对齐")};
}

// Examples: " 2 " gives 2; "-1" gives -1 because '-' fails the digit check; "4" gives -1 because
// there are only four names; an all-digit text too large for an int fails toInt and gives -1.
int BackgroundModeIndex(const QString& storedMode) {
    const QString mode = storedMode.trimmed();
    if (mode.isEmpty()) return -1;
    // The digit scan rejects signs that toInt would otherwise accept, such as "+1".
    for (const QChar c : mode)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return -1;
    bool ok = false;
    const int index = mode.toInt(&ok);
    return ok && index < BackgroundModeNames().size() ? index : -1;
}

QString HotKeyCaptureText(Qt::KeyboardModifiers modifiers, int key) {
    // The codes Qt::Key_A to Qt::Key_Z equal the ASCII codes of 'A' to 'Z', so QChar(key) yields
    // the uppercase letter.
    if (key < Qt::Key_A || key > Qt::Key_Z) return {};
    QStringList parts;
    if (modifiers & Qt::ControlModifier) parts << QStringLiteral("CTRL");
    if (modifiers & Qt::ShiftModifier) parts << QStringLiteral("SHIFT");
    if (modifiers & Qt::AltModifier) parts << QStringLiteral("ALT");
    parts << QString(QChar(key));
    return parts.join(QLatin1Char('+'));
}

OptionValues OptionSettings::load() {
    const AppState& s = appState();
    OptionValues v;

    v.autoStart = platform::IsAutoStartOn();
    v.exitTip = platform::ExitTipEnabled();
    v.mainFormMax = onUnlessZero(QStringLiteral("MainFormMax"));
    const ViewOptions view = ReadViewOptions();
    v.showStock = view.showStock;
    v.showBase = view.showBase;
    v.showBaseBar = view.showBaseBar;
    v.showTools = view.showTools;
    v.showToolsBar = view.showToolsBar;
    v.trayOn = view.trayOn;
    v.formMin = onWhenOne(QStringLiteral("FormMin"));
    v.backRight = onWhenOne(QStringLiteral("BackRight"));

    v.lockMinute = ReadRegSetting(QStringLiteral("LockMinute"));
    // An empty LockMinute reads as "5", the same as the OptionValues default.
    if (v.lockMinute.isEmpty()) v.lockMinute = QStringLiteral("5");
    v.hotKey = ReadRegSetting(QStringLiteral("HotKey"));

    // The names are filled only when the table loads, is active, and has a row whose RecordID is
    // the current user; otherwise they stay empty.
    if (ui::LoadTable(users_, kUserLogin, QString()) && users_.active() &&
        users_.locate("RecordID", engine::Value(s.CurrentUserNum))) {
        v.userName = users_.field("UserName").asString();
        v.loginName = users_.field("LoginName").asString();
    }
    v.dataFile = s.DataFileName;

    v.skinIndex = s.CurrentSkinIndex;

    v.backgroundFile = ReadUserSetting(QStringLiteral("BackGroundFile"));
    v.backgroundMode = BackgroundModeIndex(ReadUserSetting(QStringLiteral("BackGroundMode")));

    v.autoBackPath = ReadPublicSetting(QStringLiteral("AutoBackPath"));
    // Falls back to DataPath; since that is not empty, confirm then stores it as AutoBackPath.
    if (v.autoBackPath.isEmpty()) v.autoBackPath = s.DataPath;
    v.exitAutoBackUp = ReadPublicSetting(QStringLiteral("ExitAutoBackUp")) == QStringLiteral("1");
    return v;
}

bool OptionSettings::backRightEditable() { return appState().CurrentUserNum == 1; }

bool OptionSettings::loginNameTaken(const QString& loginName) {
    if (!users_.active()) return false;
    const int current = appState().CurrentUserNum;
    bool taken = false;
    // Stops at the first match. The current user's own row never counts, and rows with a non-empty
    // BackField1 are skipped. The comparison is exact, against the stored value as it is.
    for (users_.first(); !users_.eof() && !taken; users_.next()) {
        taken = users_.field("RecordID").asInteger() != current &&
                users_.field("BackField1").asString().isEmpty() &&
                users_.field("LoginName").asString() == loginName;
    }
    return taken;
}

void OptionSettings::saveUserNames(const QString& userName, const QString& loginName) {
    // Nothing is saved if the table is inactive or the current user's row cannot be found.
    if (!users_.active() || !users_.locate("RecordID", engine::Value(appState().CurrentUserNum)))
        return;
    users_.edit();
    users_.field("UserName").setAsString(userName);
    users_.field("LoginName").setAsString(loginName);
    users_.post();
    // If saving the table fails, the unsaved edit is discarded through storage::DiscardUnsaved.
    if (!ui::SaveTable(users_, kUserLogin)) storage::DiscardUnsaved(users_, kUserLogin);
}

bool OptionSettings::confirm(const OptionValues& v, OptionTarget& target) {
    platform::Prompter& ask = platform::prompter();
    // The trimmed login name is used for both checks and for the save.
    const QString loginName = v.loginName.trimmed();
    if (loginName.isEmpty()) {
        ask.information(kLoginNameEmpty);
        return false;
    }
    if (loginNameTaken(loginName)) {
        ask.information(kLoginNameTaken);
        return false;
    }

    // Writes start only after both login-name checks pass.
    platform::SetExitTip(v.exitTip);
    platform::SetAutoStart(v.autoStart);
    writeFlag(QStringLiteral("MainFormMax"), v.mainFormMax);
    writeFlag(QStringLiteral("ShowStock"), v.showStock);
    writeFlag(QStringLiteral("ShowBase"), v.showBase);
    writeFlag(QStringLiteral("ShowBaseBar"), v.showBaseBar);
    writeFlag(QStringLiteral("ShowTools"), v.showTools);
    writeFlag(QStringLiteral("ShowToolsBar"), v.showToolsBar);
    writeFlag(QStringLiteral("TrayOn"), v.trayOn);
    writeFlag(QStringLiteral("FormMin"), v.formMin);
    writeFlag(QStringLiteral("BackRight"), v.backRight);

    // The view options reach the window here, before the folder check, so a later folder error
    // still leaves them applied.
    target.applyViewOptions(
        ViewOptions{v.showStock, v.showBase, v.showBaseBar, v.showTools, v.showToolsBar, v.trayOn});

    // The registered hot key and a running lock timer keep their old values until the next
    // start or minimise.
    WriteRegSetting(QStringLiteral("HotKey"), v.hotKey);
    WriteRegSetting(QStringLiteral("LockMinute"), v.lockMinute);

    saveUserNames(v.userName.trimmed(), loginName);

    WriteUserSetting(QStringLiteral("BackGroundFile"), v.backgroundFile);
    // Nothing selected is stored as "-1", which BackgroundModeIndex reads back as -1.
    WriteUserSetting(QStringLiteral("BackGroundMode"), QString::number(v.backgroundMode));

    // An empty path skips both the check and the write, so the stored AutoBackPath keeps its
    // previous value.
    if (!v.autoBackPath.isEmpty()) {
        if (!QFileInfo(v.autoBackPath).isDir()) {
            // The message puts the path in quotes ahead of the text, for example "D:\bak" followed
            // by kFolderMissing.
            ask.information(QLatin1Char('"') + v.autoBackPath + QLatin1Char('"') + kFolderMissing);
            return false;
        }
        WritePublicSetting(QStringLiteral("AutoBackPath"), v.autoBackPath);
    }

    WritePublicSetting(QStringLiteral("ExitAutoBackUp"), flag(v.exitAutoBackUp));

    // The background is re-applied only when the file exists; otherwise the window keeps the
    // picture it shows.
    if (!v.backgroundFile.isEmpty() && QFileInfo(v.backgroundFile).isFile())
        target.applyBackground();

    ask.information(kSaved);
    return true;
}

void OptionSettings::applySkin(int skinIndex, OptionTarget& target) {
    // CurrentSkinIndex is updated first, so a later values() fallback or load reports the new
    // skin. Grid colours are applied after the frame's skin.
    appState().CurrentSkinIndex = skinIndex;
    target.applySkin(skinIndex);
    WriteRegSetting(QStringLiteral("SkinIndex"), QString::number(skinIndex));
    target.applyGridColors();
}

void OptionSettings::removeBackground(OptionTarget& target) {
    // An empty file and "-1" are the stored form of no picture and no mode, which applyBackground
    // then re-reads.
    WriteUserSetting(QStringLiteral("BackGroundFile"), QString());
    WriteUserSetting(QStringLiteral("BackGroundMode"), QStringLiteral("-1"));
    target.applyBackground();
}

}  // namespace pelmora::shell
