#include "shell/year_end.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "ledger/account_balance.h"
#include "platform/private_files.h"
#include "platform/file_dialogs.h"
#include "platform/seams.h"
#include "storage/app_state.h"
#include "storage/backup.h"
#include "storage/data_file.h"
#include "storage/data_module.h"
#include "storage/file_commit.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::shell {

namespace {

using engine::Dataset;

const QString kHistoryFilter = QStringLiteral("历史数据文件(*.HBK)|*.HBK|所有文件(*.*)|*.*");
const QString kHistoryExtension = QStringLiteral(".HBK");
const QString kPendingSuffix = QStringLiteral(".pending");

// Gives the history copy waiting at `pending` (a complete copy, already on the disk) the name it
// waits for, or the next free numbered one, and syncs the folder. The path it has in the end.
QString keepHistoryCopy(const QString& pending) {
    const QFileInfo info(pending.chopped(kPendingSuffix.size()));
    const QString copy = storage::NumberedFileName(storage::FolderWithSlash(info.absolutePath()),
                                                   info.completeBaseName(), kHistoryExtension);
    if (!QFile::rename(pending, copy)) return pending;
    storage::SyncFolder(info.absolutePath());
    return copy;
}

// The carry-over's changes, made inside the caller's unit of work. False when something could
// not be read or written (the reason in `why` when nobody told the user yet).
bool carryOver(storage::TDM_Main& dm, QString& why) {
    Dataset accounts;
    if (!ui::LoadTable(accounts, ledger::kAccountTable, QString())) return false;
    if (!accounts.active()) {
        why = QStringLiteral("数据文件中没有帐户表。");
        return false;
    }
    // Each user's accounts with their opening amounts.
    std::map<int, std::set<int>> accountsOfUser;
    std::map<int, double> balance;
    for (accounts.first(); !accounts.eof(); accounts.next()) {
        const int id = accounts.field("RecordID").asInteger();
        accountsOfUser[accounts.field("UserNum").asInteger()].insert(id);
        balance[id] = accounts.field("Money").asCurrency();
    }
    for (const auto& [user, ids] : accountsOfUser) {
        const std::set<int>& own = ids;
        if (!ledger::ForEachAccountMovement(
                user, [&own](int a) { return own.count(a) > 0; },
                [&balance](const ledger::AccountMovement& m) {
                    balance[m.account] += m.income ? m.money : -m.money;
                }))
            return false;
    }
    for (accounts.first(); !accounts.eof(); accounts.next()) {
        const double carried = balance[accounts.field("RecordID").asInteger()];
        accounts.edit();
        accounts.field("Money").setAsCurrency(carried);
        accounts.field("Balance").setAsCurrency(carried);
        accounts.post();
    }
    if (!ui::SaveTable(accounts, ledger::kAccountTable)) return false;
    if (!ui::Saved(dm.ClearQuorvexTable()) || !ui::Saved(dm.ClearTransferTables())) return false;
    // The movements are gone: the year and month counts are recomputed with the balances.
    for (const auto& [user, ids] : accountsOfUser)
        if (!ledger::MarkAccountsStale(user, std::vector<int>(ids.begin(), ids.end())))
            return false;
    return true;
}

}  // namespace

QString YearEndCarryOver() {
    storage::DataFile* file = storage::containerDataSet();
    if (!file) return {};
    const QDate today = platform::clock().today();
    const QString folder = storage::FolderWithSlash(appState().HistoryPath);
    platform::MakePrivateFolder(folder);
    const QString copy =
        storage::NumberedFileName(folder, storage::DatedStem(today), kHistoryExtension);
    // The history copy waits under a name of its own until the carry-over has committed. It is
    // the only record of the year the carry-over removes: it is on the disk, name and folder
    // included, before the ledger is emptied, so that no power cut can take it after the commit.
    const QString pending = copy + kPendingSuffix;
    // The history folder may be new: its own name is synced in the folder above it too.
    const QFileInfo historyFolder(QFileInfo(pending).absolutePath());
    Status saved = file->snapshotTo(pending);
    if (saved) saved = storage::SyncFile(pending);
    if (saved) saved = storage::SyncFolder(historyFolder.absoluteFilePath());
    if (saved) saved = storage::SyncFolder(historyFolder.absolutePath());
    if (!saved) {
        QFile::remove(pending);
        platform::prompter().error(kYearEndFailed + QStringLiteral("\n不能保存历史数据：") +
                                   QString::fromStdString(saved.message()));
        return {};
    }

    // The data module empties the tables; one made here serves when start-up made none.
    std::unique_ptr<storage::TDM_Main> own;
    storage::TDM_Main* dm = storage::DM_Main();
    if (!dm) {
        own = std::make_unique<storage::TDM_Main>();
        dm = own.get();
    }
    QString why;
    bool done = false;
    {
        storage::UnitOfWork unit(*file);
        done = carryOver(*dm, why);
        if (done) {
            const Status s = unit.commit();
            if (!s) why = QString::fromStdString(s.message());
            done = bool(s);
        }
    }
    if (!done) {
        QFile::remove(pending);
        platform::prompter().error(why.isEmpty() ? kYearEndFailed
                                                 : kYearEndFailed + QLatin1Char('\n') + why);
        return {};
    }
    // Should the copy not take its name now, the next start gives it one.
    const QString kept = keepHistoryCopy(pending);
    platform::prompter().information(kYearEndDone);
    return kept;
}

void FinishKilledCarryOvers() {
    storage::DataFile* file = storage::containerDataSet();
    const QString folder = appState().HistoryPath;
    if (!file || folder.isEmpty()) return;
    const QRegularExpression name(QRegularExpression::anchoredPattern(
        QStringLiteral("Quorvex\\d{8,}") +
        QRegularExpression::escape(kHistoryExtension + kPendingSuffix)));
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& info : files) {
        if (!name.match(info.fileName()).hasMatch()) continue;
        // The data file still holds what the copy holds: the carry-over never committed.
        if (file->sameTablesAs(info.absoluteFilePath()))
            QFile::remove(info.absoluteFilePath());
        else
            keepHistoryCopy(info.absoluteFilePath());
    }
}

bool OpenHistoryData() {
    // The carry-over's copies are there; a first look finds the folder, if empty.
    QDir().mkpath(appState().HistoryPath);
    const QString file = platform::fileChooser().openFile(QStringLiteral("打开"),
                                                          appState().HistoryPath, kHistoryFilter);
    platform::NoteChosenFile(file);
    if (file.isEmpty()) return false;
    const storage::FileOutcome switched = storage::SwitchDataFile(file);
    ui::Tell(switched.notices);
    if (!switched.ok()) return false;
    platform::prompter().information(kHistoryOpened);
    return true;
}

}  // namespace pelmora::shell
