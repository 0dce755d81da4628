#include "shell/window_probe.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QTimer>

#include "engine/dataset.h"
#include "ledger/ledger_window.h"
#include "platform/seams.h"
#include "shell/main_window.h"
#include "shell/shell_window.h"
#include "stats/finance_stat_window.h"
#include "ui/mdi.h"
#include "users/user_login.h"

namespace pelmora::shell {
namespace {

constexpr int kProbeFailed = 3;
constexpr int kStatisticsYears = 20;

// Logs in the remembered (or first) user when his password is empty; never asks or tells.
bool LogInWithoutPassword() {
    users::PrepareUserLoginTable();
    engine::Dataset users;
    const users::LoginList list = users::FillLoginList(users);
    if (list.names.isEmpty()) return false;
    const QString name = list.names.at(list.remembered >= 0 ? list.remembered : 0);
    if (!users.locate("LoginName", name) || !users::PasswordMatches(users, QString())) return false;
    return users::LogIn(users, name, QString());
}

void Settle() {
    QApplication::processEvents();
    QApplication::sendPostedEvents();
    QApplication::processEvents();
}

bool OpenWindows(TFm_Main& main) {
    QAction* ledger = main.findChild<QAction*>(QStringLiteral("N_Quorvex"));
    if (!ledger || !ledger->isEnabled()) return false;
    ledger->trigger();
    Settle();
    if (!ui::FindMDIChild<ledger::TFm_Quorvex>(main.mdiArea(), {}, false)) return false;

    const QDate thisMonth = platform::clock().today();
    const QDate following = QDate(thisMonth.year(), thisMonth.month(), 1).addMonths(1);
    stats::TFm_FinanceStat statistics(following.addYears(-kStatisticsYears), following, &main);
    if (!statistics.compute()) return false;
    statistics.show();
    Settle();
    statistics.close();
    return true;
}

}  // namespace

bool WindowProbeRequested(const QStringList& arguments) {
    return arguments.contains(QLatin1String(kWindowProbeArgument));
}

void PrepareWindowProbe(ShellWindows& shell) {
    shell.setLoginPrompt([](QWidget*) { return LogInWithoutPassword(); });
}

void RunWindowProbe(ShellWindows& shell) {
    QTimer::singleShot(0, [&shell] {
        TFm_Main* main = shell.mainForm();
        Settle();
        QCoreApplication::exit(main && OpenWindows(*main) ? 0 : kProbeFailed);
    });
}

}  // namespace pelmora::shell
