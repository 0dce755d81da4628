#include "shell/startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "documents/documents.h"
#include "platform/dates.h"
#include "platform/registry.h"
#include "platform/seams.h"
#include "shell/data_folders.h"
#include "shell/year_end.h"
#include "storage/backup.h"
#include "storage/app_state.h"
#include "storage/data_file.h"
#include "storage/leftovers.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::shell {

void StartupHooks::setDateTimeFormats() { SetDateTimeFormats(); }

namespace {

using platform::ReadRegSetting;
using platform::WriteRegSetting;

const QString kDataFileName = QStringLiteral("FinanceData.FDB");
const QString kLegacyDataFileName = QStringLiteral("FinanceData.dat");
const QString kLegacyUnreadable = QStringLiteral(
    "旧数据文件“%1”无法读取，已原样保留。\n程序将使用新的数据文件：\n%2");
const QString kUpdater = QStringLiteral("TarnUpdate.exe");
const QString kDefaultHotKey = QStringLiteral("CTRL+ALT+F");
constexpr int kDefaultSkin = 5;

const QString kDataFileDamaged = QStringLiteral("数据文件已损坏，程序不能使用它：\n%1\n");
const QString kDataFileUnreadable = QStringLiteral("数据文件无法打开！\n%1\n");
const QString kDataFileMissing = QStringLiteral("找不到数据文件：\n%1\n");
const QString kMissingReason = QStringLiteral(
    "数据文件不存在，也许被删除或移走了。以前的数据还在副本或备份文件中，"
    "程序没有新建空的数据文件来代替它。");
const QString kLastGoodCopy = QStringLiteral("最近一次完好的副本是上次启动时保存的：\n%1");
const QString kNewestArchive = QStringLiteral("最近的备份文件是：\n%1");
const QString kNoGoodCopy = QStringLiteral("没有找到完好的副本。");
const QString kOfferCopyOrArchive = QStringLiteral(
    "\n\n是否用这个副本恢复数据文件？\n"
    "选“是”恢复这个副本，选“否”从备份文件恢复，选“取消”退出程序。");
const QString kOfferArchive = QStringLiteral("\n\n是否从备份文件恢复数据文件？选“否”退出程序。");
const QString kDamagedFileKept = QStringLiteral("\n损坏的数据文件会改名保存，不会删除。");
const QString kConfirmExit = QStringLiteral("您确信要退出当前系统吗？");
const QString kUpdaterMissing =
    QStringLiteral("请确认安装目录中存在TarnUpdate.exe程序，然后手动运行！");
const QString kConfirmUpdate =
    QStringLiteral("在线升级程序需要单独运行！请确认现在是否退出本系统、运行在线升级程序？");

// The same path with its last extension replaced by ".Bak".
QString backupNameOf(const QString& fileName) {
    const QFileInfo info(fileName);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".Bak");
}

}  // namespace

bool StartupHooks::login() {
    AppState& s = appState();
    s.CurrentUserNum = 1;
    s.CurrentUserName = QStringLiteral("admin");
    s.LoggedIn = true;
    return true;
}

Startup::Startup(StartupHooks& hooks, QString appPath, QString dataFolder)
    : hooks_(hooks), appPath_(std::move(appPath)), dataFolder_(std::move(dataFolder)) {}

Startup::Startup(StartupHooks& hooks, QString appPath)
    : Startup(hooks, appPath, appPath) {}

Startup::~Startup() {
    if (openedDataFile_) storage::releaseContainerDataSet();
}

bool Startup::run() {
    hooks_.showSplash();
    hooks_.createMainWindow();
    if (!formCreate()) return false;
    hooks_.hideSplash();
    if (!hooks_.login()) return false;
    hooks_.createDataModule();
    hooks_.showMainWindow(maximized_);
    return true;
}

bool Startup::formCreate() {
    AppState& s = appState();
    s.MainFormShown = false;

    bool isNumber = false;
    const int skin = ReadRegSetting(QStringLiteral("SkinIndex")).toInt(&isNumber);
    if (isNumber) {
        s.CurrentSkinIndex = skin;
    } else {
        s.CurrentSkinIndex = kDefaultSkin;
        WriteRegSetting(QStringLiteral("SkinIndex"), QString::number(kDefaultSkin));
    }
    hooks_.applySkin(s.CurrentSkinIndex);

    hooks_.setDateTimeFormats();

    s.HotKeyText = ReadRegSetting(QStringLiteral("HotKey"));
    if (s.HotKeyText.trimmed().isEmpty()) s.HotKeyText = kDefaultHotKey;

    maximized_ = ReadRegSetting(QStringLiteral("MainFormMax")) != QStringLiteral("0");

    setAppFolders(appPath_, settleDataFolder());
    prepareDataFile();
    if (!openDataFile()) return false;
    // What work killed in an earlier run left that only the open data file can tell.
    storage::containerDataSet()->discardIdleJournal();
    FinishKilledCarryOvers();
    // Backups are taken from the open, checked data file, never from one that is damaged.
    hooks_.checkPeriodicBackup();
    // A fresh copy at every start, of the file without its free pages; neither a failed
    // compaction (which leaves the file as it was) nor a failed copy stops the program. A file
    // without tables (one just made) never replaces a copy that holds some.
    storage::DataFile* file = storage::containerDataSet();
    file->compact();
    const QString copy = backupNameOf(s.DataFileName);
    if (!file->containerRows().empty() || !storage::DataFile::holdsTables(copy)) file->copyTo(copy);

    hooks_.registerHotKey();
    hooks_.writeUpdateIni();
    hooks_.showWeekday();
    return true;
}

QString Startup::settleDataFolder() {
    const OldFoldersMove move = MoveOldDataFolders(appPath_, dataFolder_);
    switch (move.outcome) {
        case OldFoldersMove::Outcome::Nothing:
            break;
        case OldFoldersMove::Outcome::Moved:
            platform::prompter().information(move.message);
            break;
        case OldFoldersMove::Outcome::KeptInPlace:
            platform::prompter().warning(move.message);
            return appPath_;
    }
    return dataFolder_;
}

namespace {

// Copies the legacy data file to `target` when this program can read it. A legacy file it cannot
// read stays as it is, and no copy is left behind. Only the copy is ever opened.
bool adoptLegacyDataFile(const QString& legacy, const QString& target) {
    if (!QFile::copy(legacy, target)) return false;
    std::unique_ptr<storage::DataFile> file;
    if (storage::DataFile::openChecked(target, file)) return true;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(target + QLatin1String(suffix));
    return false;
}

// The start-up copy restored, a failure told; true when restored.
bool restoreStartupCopy(const QString& copy) {
    const storage::FileOutcome restored = storage::RestoreStartupCopy(copy);
    ui::Tell(restored.notices);
    return restored.ok();
}

}  // namespace

void Startup::prepareDataFile() {
    AppState& s = appState();
    // Attachments viewed before a crash: their users have left. So has work killed half way.
    tools::RemoveAllViewedAttachments();
    storage::RemoveLeftovers();
    s.DataFileName = s.DataPath + kDataFileName;
    const QString legacy = s.DataPath + kLegacyDataFileName;
    if (!QFileInfo::exists(s.DataFileName) && QFileInfo::exists(legacy) &&
        !adoptLegacyDataFile(legacy, s.DataFileName)) {
        // Said once: from now on the new data file exists and the legacy file is not looked at.
        platform::prompter().warning(kLegacyUnreadable.arg(QDir::toNativeSeparators(legacy),
                                                           QDir::toNativeSeparators(s.DataFileName)));
    }
    // Only a first start makes a new, empty data file. With the start-up copy or a backup there,
    // the data file is missing: opening it fails and the user is offered them instead.
    if (!QFileInfo::exists(s.DataFileName) && !QFileInfo::exists(backupNameOf(s.DataFileName)) &&
        storage::NewestBackupArchive().isEmpty()) {
        // When it cannot be made, opening it fails next and the user is told there.
        (void)storage::CreateContainerFile(s.DataFileName);
        WriteRegSetting(QStringLiteral("DataFile"), s.DataFileName);
    }
}

bool Startup::openDataFile() {
    const QString& path = appState().DataFileName;
    // A file that does not open is replaced only by a restore the user chose, which keeps it
    // aside; until then it is neither written to nor copied over the start-up copy, the last
    // good one.
    for (;;) {
        std::unique_ptr<storage::DataFile> file;
        const Status s = storage::DataFile::openChecked(path, file);
        if (s) {
            storage::setContainerDataSet(std::move(file));
            openedDataFile_ = true;
            return true;
        }
        if (!offerRestore(path, s)) return false;
    }
}

bool Startup::offerRestore(const QString& path, const Status& why) {
    const QString copy = backupNameOf(path);
    const bool haveCopy = QFileInfo(copy).isFile();
    const bool missing = !QFileInfo::exists(path);
    const QString archive = missing && !haveCopy ? storage::NewestBackupArchive() : QString();
    const QString headline = missing                               ? kDataFileMissing
                             : why.code() == Status::Code::Corrupt ? kDataFileDamaged
                                                                   : kDataFileUnreadable;
    const QString text =
        headline.arg(QDir::toNativeSeparators(path)) + QStringLiteral("原因：") +
        (missing ? kMissingReason : storage::ReasonText(why)) + QLatin1Char('\n') +
        (haveCopy            ? kLastGoodCopy.arg(QDir::toNativeSeparators(copy))
         : archive.isEmpty() ? kNoGoodCopy
                             : kNewestArchive.arg(QDir::toNativeSeparators(archive)));
    const QString kept = missing ? QString() : kDamagedFileKept;
    using platform::Answer;
    // Asked again after every restore that failed (it said why) or was cancelled, until one
    // succeeded or the user chose to end the program.
    for (;;) {
        if (haveCopy) {
            const Answer answer = platform::prompter().ask(platform::MessageKind::Error,
                                                           text + kOfferCopyOrArchive + kept,
                                                           platform::Buttons::YesNoCancel);
            if (answer == Answer::Cancel) return false;
            if (answer == Answer::Yes ? restoreStartupCopy(copy) : hooks_.restoreDamagedDataFile())
                return true;
        } else {
            if (platform::prompter().ask(platform::MessageKind::Error, text + kOfferArchive + kept,
                                         platform::Buttons::YesNo) != Answer::Yes)
                return false;
            if (hooks_.restoreDamagedDataFile()) return true;
        }
    }
}

bool Startup::formShow() {
    AppState& s = appState();
    if (s.MainFormShown) return false;
    s.MainFormShown = true;
    return true;
}

void Startup::onStartTimer() {
    if (startTimerRan_) return;
    startTimerRan_ = true;
    hooks_.runDuePlans();
    hooks_.checkRecentAlerts();
}

bool Startup::closeQuery() {
    if (exitAgreed_) return true;
    if (!hooks_.moduleWindowsMayClose()) return false;
    if (hooks_.exitTipEnabled() && !platform::prompter().confirm(kConfirmExit)) return false;
    if (!hooks_.closeModuleWindows()) return false;
    hooks_.writeExitLog();
    if (hooks_.exitAutoBackUpEnabled()) hooks_.autoBackup();
    exitAgreed_ = true;
    return true;
}

void Startup::formClose() {
    hooks_.unregisterHotKey();
    tools::RemoveAllViewedAttachments();
    if (openedDataFile_) {
        storage::releaseContainerDataSet();
        openedDataFile_ = false;
    }
}

bool Startup::runOnlineUpdate() {
    const QString updater = appState().AppPath + kUpdater;
    if (!QFileInfo::exists(updater)) {
        platform::prompter().information(kUpdaterMissing);
        return false;
    }
    if (!platform::prompter().confirm(kConfirmUpdate)) return false;
    if (!closeQuery()) return false;
    platform::launcher().startProgram(updater, {QStringLiteral("/LIVEUPDATE")});
    return true;
}

}  // namespace pelmora::shell
