/*
 * Drives a run of the program that ends by itself so it can be measured from outside.
 * PrepareWindowProbe replaces the login prompt with a login that never asks. RunWindowProbe queues
 * one task for when the message loop starts: it triggers the ledger action and, for a session run,
 * saves a backdated entry and deletes last year's entries. It then computes and shows the
 * statistics window and ends the loop with 0 or kProbeFailed. Modal dialogs are handled by
 * OnModal, which must be armed before the action that opens them, because that action blocks
 * inside the dialog's own event loop.
 */
#include "shell/window_probe.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>

#include "engine/dataset.h"
#include "ledger/ledger_book.h"
#include "ledger/ledger_window.h"
#include "ledger/quorvex_edit_dialog.h"
#include "ledger/widgets/category_drop_down.h"
#include "ledger/widgets/category_tree_items.h"
#include "platform/seams.h"
#include "shell/main_window.h"
#include "shell/shell_window.h"
#include "stats/finance_stat_window.h"
#include "storage/app_state.h"
#include "ui/controls/date_edit.h"
#include "ui/controls/number_edit.h"
#include "ui/grid/db_grid.h"
#include "ui/mdi.h"
#include "users/user_login.h"

namespace pelmora::shell {
namespace {

constexpr int kProbeFailed = 3;
constexpr int kStatisticsYears = 20;
// A session step whose window never comes up ends the run rather than wait for ever.
constexpr int kSessionLimitMs = 300000;
// Polls 10 ms apart, so a dialog that has not appeared after about ten seconds is never handled,
// and the step that waited on it reports failure.
constexpr int kModalPolls = 1000;

// Logs in the remembered (or first) user when his password is empty; never asks or tells.
bool LogInWithoutPassword() {
    users::PrepareUserLoginTable();  // the users as far as they can be read
    engine::Dataset users;
    const users::LoginList list = users::FillLoginList(users);
    // No readable user means no login, and the prompt then reports failure.
    if (list.names.isEmpty()) return false;
    // A negative remembered index means none was remembered, so the first listed name is used.
    const QString name = list.names.at(list.remembered >= 0 ? list.remembered : 0);
    // Locating the row positions `users` on that user, so the password test checks that user's
    // stored password against the empty one.
    if (!users.locate("LoginName", name) || !users::PasswordMatches(users, QString())) return false;
    return users::LogIn(users, name, QString());
}

// Lets the work queued by the previous click or trigger run before the next step reads the window.
// The second pass handles what the posted events queued in turn.
void Settle() {
    QApplication::processEvents();
    QApplication::sendPostedEvents();
    QApplication::processEvents();
}

// CPU time of the whole process, all threads together, rather than wall time.
double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Runs `step` on the modal window that the next action opens, once its own event loop runs.
void OnModal(std::function<void(QWidget*)> step, int polls = kModalPolls) {
    // The callback runs inside the nested event loop of the dialog that the caller opens right
    // after this call. If the polls run out, `step` is dropped without running.
    QTimer::singleShot(10, [step = std::move(step), polls]() mutable {
        if (QWidget* modal = QApplication::activeModalWidget()) step(modal);
        else if (polls > 0) OnModal(std::move(step), polls - 1);
    });
}

// The first category of the editor's tree that a user can choose: a leaf with an id.
int FirstLeafCategory(QTreeWidget* tree) {
    // Depth first, returning the first leaf whose id is positive. For a top item whose children
    // are a childless item without an id and a leaf with id 7, the result is 7; 0 means no leaf
    // was usable.
    std::function<int(QTreeWidgetItem*)> leaf = [&](QTreeWidgetItem* item) {
        if (item->childCount() == 0) return ledger::CategoryIdOf(item);
        for (int i = 0; i < item->childCount(); ++i)
            if (const int id = leaf(item->child(i)); id > 0) return id;
        return 0;
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (const int id = leaf(tree->topLevelItem(i)); id > 0) return id;
    return 0;
}

// -1 marks a time that was never measured; only DeleteLastYear sets `deleted`.
struct SessionFigures {
    double entrySeconds = -1;
    double deleteSeconds = -1;
    double deleteCpuSeconds = -1;
    int deleted = 0;
};

// "添加支出(&P)", a payout of 12.50 dated the day before the user's first entry typed into the
// editor, and OK.
bool SaveBackdatedEntry(ledger::TFm_Quorvex& window, SessionFigures& figures) {
    QAction* add = window.findChild<QAction*>(QStringLiteral("N_AddPayout"));
    if (!add) return false;
    const QDate today = platform::clock().today();
    // One day before the earliest entry, so the new row sorts first in the user's ledger.
    const QDate date = ledger::EarliestOtherEntryDate(appState().CurrentUserNum, today).addDays(-1);
    bool saved = false;
    OnModal([&](QWidget* modal) {
        auto* editor = qobject_cast<ledger::TFm_QuorvexEdit*>(modal);
        auto* dateEdit = modal->findChild<ui::DateEdit*>(QStringLiteral("DE_Date"));
        auto* money = modal->findChild<ui::CalcEdit*>(QStringLiteral("Edt_Money"));
        auto* category = modal->findChild<ledger::CategoryDropDown*>(QStringLiteral("CB_HappenType"));
        auto* ok = modal->findChild<QPushButton*>(QStringLiteral("BitBtn1"));
        // A dialog that is not the editor, or lacks one of its controls, is closed so the blocking
        // trigger returns; `saved` stays false.
        if (!editor || !dateEdit || !money || !category || !ok) {
            modal->close();
            return;
        }
        dateEdit->setDate(date);
        money->setValue(12.5);
        category->choose(FirstLeafCategory(category->tree()));
        Settle();
        // Only the click is timed, and the save runs inside it.
        QElapsedTimer clock;
        clock.start();
        ok->click();
        figures.entrySeconds = double(clock.nsecsElapsed()) / 1e9;
        // The editor's saved ids are the proof of a save. Without one, the editor is rejected so
        // that its loop ends.
        saved = !editor->savedIds().empty();
        if (!saved) editor->reject();
    });
    // Returns only once the editor has closed, so `saved` is final when it is read below.
    add->trigger();
    Settle();
    return saved;
}

// Last year's entries shown through the filter panel, all selected, "删除(&D)" and "是".
bool DeleteLastYear(ledger::TFm_Quorvex& window, SessionFigures& figures) {
    auto* begin = window.findChild<ui::DateEdit*>(QStringLiteral("DE_Begin"));
    auto* end = window.findChild<ui::DateEdit*>(QStringLiteral("DE_End"));
    auto* filter = window.findChild<QToolButton*>(QStringLiteral("TB_Filter"));
    auto* remove = window.findChild<QToolButton*>(QStringLiteral("TB_Delete"));
    if (!begin || !end || !filter || !remove) return false;
    // Today in year Y selects the whole of Y-1, from 1 January to 31 December.
    const int year = platform::clock().today().year() - 1;
    begin->setDate(QDate(year, 1, 1));
    end->setDate(QDate(year, 12, 31));
    filter->click();
    Settle();
    const int shown = window.entries().recordCount();
    // An empty year counts as success with zero times, and no question is answered.
    if (shown == 0) {
        figures.deleteSeconds = figures.deleteCpuSeconds = 0;
        return true;
    }
    window.grid()->selectAll();
    Settle();
    QElapsedTimer clock;
    double cpuStart = 0;
    bool answered = false;
    // Both clocks start at the answer, so time spent waiting for the question is not counted.
    OnModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QAbstractButton* yes = box ? box->button(QMessageBox::Yes) : nullptr;
        if (!yes) {
            modal->close();
            return;
        }
        answered = true;
        clock.start();
        cpuStart = ProcessCpuSeconds();
        yes->click();
    });
    // Blocks through the question and the deletion, so the results can be read right after.
    remove->click();
    if (!answered) return false;
    // For example, 40 rows shown and 0 left after the delete gives 40.
    figures.deleted = shown - window.entries().recordCount();
    // The figures include the window showing the ledger again.
    Settle();
    figures.deleteSeconds = double(clock.nsecsElapsed()) / 1e9;
    figures.deleteCpuSeconds = ProcessCpuSeconds() - cpuStart;
    return true;
}

bool RunSession(ledger::TFm_Quorvex& window) {
    SessionFigures figures;
    if (!SaveBackdatedEntry(window, figures) || !DeleteLastYear(window, figures)) return false;
    std::printf("session entry_s=%.6f delete_s=%.6f delete_cpu_s=%.6f deleted=%d\n", figures.entrySeconds,
                figures.deleteSeconds, figures.deleteCpuSeconds, figures.deleted);
    std::fflush(stdout);
    return true;
}

bool OpenWindows(TFm_Main& main, bool session) {
    QAction* ledger = main.findChild<QAction*>(QStringLiteral("N_Quorvex"));
    // A missing or disabled ledger action ends the probe as failed.
    if (!ledger || !ledger->isEnabled()) return false;
    ledger->trigger();
    Settle();
    auto* window = ui::FindMDIChild<ledger::TFm_Quorvex>(main.mdiArea(), {}, false);
    if (!window) return false;
    if (session && !RunSession(*window)) return false;

    const QDate thisMonth = platform::clock().today();
    // The first day of next month is the end of the range. Any day in March of year Y gives 1
    // April of Y, with the range starting 1 April of Y-20.
    const QDate following = QDate(thisMonth.year(), thisMonth.month(), 1).addMonths(1);
    stats::TFm_FinanceStat statistics(following.addYears(-kStatisticsYears), following, &main);
    // A failed computation fails the probe before anything is shown. Showing, settling and closing
    // lets the window paint once.
    if (!statistics.compute()) return false;
    statistics.show();
    Settle();
    statistics.close();
    return true;
}

}  // namespace

bool WindowProbeRequested(const QStringList& arguments) {
    return arguments.contains(QLatin1String(kWindowProbeArgument)) || SessionProbeRequested(arguments);
}

bool SessionProbeRequested(const QStringList& arguments) {
    return arguments.contains(QLatin1String(kSessionProbeArgument));
}

void PrepareWindowProbe(ShellWindows& shell) {
    shell.setLoginPrompt([](QWidget*) { return LogInWithoutPassword(); });
}

void RunWindowProbe(ShellWindows& shell, bool session) {
    // Only for session runs: after five minutes the process ends at once with 3, without returning
    // through the loop.
    if (session) QTimer::singleShot(kSessionLimitMs, [] { std::_Exit(kProbeFailed); });
    // A zero delay runs this once the message loop has started. `shell` is captured by reference
    // and must outlive the loop.
    QTimer::singleShot(0, [&shell, session] {
        TFm_Main* main = shell.mainForm();
        Settle();
        QCoreApplication::exit(main && OpenWindows(*main, session) ? 0 : kProbeFailed);
    });
}

}  // namespace pelmora::shell
