#pragma once
// A run of the program that comes up as usual, opens the ledger window and the monthly
// statistics and ends by itself, so that a benchmark can measure a whole process (its time and
// peak memory) from the outside. It logs in without a dialog, and only as a user without a
// password: the login name remembered in the registry, or else the first listed one.

#include <QStringList>

namespace pelmora::shell {

class ShellWindows;

// The program's argument that asks for a probe run.
inline constexpr char kWindowProbeArgument[] = "--probe-windows";
bool WindowProbeRequested(const QStringList& arguments);

// Sets the shell up to log in without the dialog; before ShellWindows::start().
void PrepareWindowProbe(ShellWindows& shell);
// Once the main window is shown: opens the ledger window, then the monthly statistics over the
// last 20 years, lets every window paint, and ends the message loop with 0, or with 3 when a
// window could not be opened.
void RunWindowProbe(ShellWindows& shell);

}  // namespace pelmora::shell
