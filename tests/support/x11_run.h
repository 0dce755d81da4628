#pragma once
// Tests that need a real X11 display: the test program starts itself again under xvfb-run with
// the xcb platform, limited to the tests that run there. Where xvfb-run or xdotool is missing,
// or no display could be started, such a test is skipped on a developer's machine and fails in
// CI (CI=true), where both are installed.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <cstdio>

namespace pelmora::test {

inline bool RunningInCi() { return qEnvironmentVariable("CI") == QStringLiteral("true"); }

// The answer of one run on the X11 display.
struct X11Run {
    QString missing;  // what could not be found or started; empty when the tests ran
    QString output;
    bool passed = false;
};

// Runs the tests of `filter` on a fresh Xvfb display, with `childVariable` set to "1". The
// child tests print `ranMarker` once they run on the display.
inline X11Run RunOnXvfb(const char* filter, const char* childVariable, const char* ranMarker) {
    X11Run run;
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xvfbRun.isEmpty() || xdotool.isEmpty()) {
        run.missing = QStringLiteral("xvfb-run and xdotool (packages xvfb and xdotool)");
        return run;
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(childVariable), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The X11 platform keeps a D-Bus connection that is never freed; a sanitizer build would
    // report it as a leak at exit.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), asan.isEmpty()
                                                   ? QStringLiteral("detect_leaks=0")
                                                   : asan + QStringLiteral(":detect_leaks=0"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(xvfbRun, {QStringLiteral("-a"), QStringLiteral("-s"),
                          QStringLiteral("-screen 0 1024x768x24 -nolisten tcp"),
                          QCoreApplication::applicationFilePath(),
                          QStringLiteral("--gtest_filter=") + QString::fromLatin1(filter)});
    if (!child.waitForStarted() || !child.waitForFinished(300000)) {
        child.kill();
        child.waitForFinished();
        run.missing = QStringLiteral("a finished run of xvfb-run");
        return run;
    }
    run.output = QString::fromLocal8Bit(child.readAll());
    if (!run.output.contains(QString::fromLatin1(ranMarker))) {
        run.missing = QStringLiteral("an X display:\n") + run.output;
        return run;
    }
    run.passed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    return run;
}

// True inside the run that RunOnXvfb started; prints `ranMarker` then.
inline bool OnTheXvfbDisplay(const char* childVariable, const char* ranMarker) {
    if (qEnvironmentVariableIsEmpty(childVariable) ||
        QGuiApplication::platformName() != QStringLiteral("xcb"))
        return false;
    std::printf("%s\n", ranMarker);
    std::fflush(stdout);
    return true;
}

}  // namespace pelmora::test

// Runs the tests of `filter` on an Xvfb display and expects them to pass; see RunOnXvfb.
#define PELMORA_EXPECT_PASSES_ON_XVFB(filter, childVariable, ranMarker)                          \
    do {                                                                                        \
        const ::pelmora::test::X11Run run_ =                                                    \
            ::pelmora::test::RunOnXvfb(filter, childVariable, ranMarker);                       \
        if (!run_.missing.isEmpty()) {                                                          \
            if (::pelmora::test::RunningInCi())                                                 \
                FAIL() << "CI has no " << run_.missing.toStdString();                           \
            GTEST_SKIP() << "needs " << run_.missing.toStdString();                             \
        }                                                                                       \
        EXPECT_TRUE(run_.passed) << run_.output.toStdString();                                  \
    } while (false)
