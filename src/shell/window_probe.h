#pragma once
// A run of the program that comes up as usual, opens the ledger window and the monthly
// statistics and ends by itself, so that a benchmark can measure a whole process (its time and
// peak memory) from the outside. It logs in without a dialog, and only as a user without a
// password: the login name remembered in the registry, or else the first listed one.
//
// The session run goes further, as a user works: between the ledger window and the statistics it
// types a payout dated the day before the user's first entry into the entry editor and saves it,
// then shows last year's entries, selects them all and deletes them, answering the question. It
// writes to the data file, and prints one line on standard output:
//   "session entry_s=<wall seconds of the editor's save> delete_s=<wall seconds> delete_cpu_s=<process CPU seconds> deleted=<rows>"
// the delete counted from the answer to the question until the window shows the ledger again.

#include <QStringList>

namespace pelmora::shell {

class ShellWindows;

// The program's arguments that ask for a probe run and for the session run.
inline constexpr char kWindowProbeArgument[] = "--probe-windows";
inline constexpr char kSessionProbeArgument[] = "--probe-session";
// True for either.
bool WindowProbeRequested(const QStringList& arguments);
bool SessionProbeRequested(const QStringList& arguments);

// Sets the shell up to log in without the dialog; before ShellWindows::start().
void PrepareWindowProbe(ShellWindows& shell);
// Once the main window is shown: opens the ledger window (with `session`, then saves the entry
// and deletes last year's entries), then the monthly statistics over the last 20 years, lets
// every window paint, and ends the message loop with 0, or with 3 when a window could not be
// opened or a step of the session failed.
void RunWindowProbe(ShellWindows& shell, bool session = false);

}  // namespace pelmora::shell
