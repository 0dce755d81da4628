#pragma once
// The process every test program runs in, and the screenshot program of tools/screenshots too.

namespace pelmora::test {

// Runs the tests that gtest was initialised with inside a QApplication made from `argc` and
// `argv`, and returns RUN_ALL_TESTS's result. Without an explicit QT_QPA_PLATFORM the offscreen
// platform is used, so no window opens on the desktop; settings and other standard paths point at
// Qt's test locations, never at the user's own; .xls files are read by the helper program of the
// build tree; the font faces are chosen as the program chooses them.
int RunTestsInApplication(int& argc, char** argv);

}  // namespace pelmora::test
