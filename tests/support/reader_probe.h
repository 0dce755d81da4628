#pragma once
// Memory tests of the file readers: the reader runs in the helper program pelmora-reader-probe
// (tests/probe/reader_probe.cpp) under an address-space limit, so that a reader that holds more
// than it should fails there, and the test reads what it printed. The address sanitizer reserves
// terabytes of address space, so in its builds no limit can be set: the tests then skip the
// probe and check what the readers keep by their own counts instead.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace pelmora::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressLimitsWork = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressLimitsWork = false;
#else
inline constexpr bool kAddressLimitsWork = true;
#endif
#else
inline constexpr bool kAddressLimitsWork = true;
#endif

struct ProbeRun {
    bool finished = false;  // the reader returned and the probe ended normally
    QString output;         // "name value" lines

    // The value of the line "name value"; empty when there is none.
    QString value(const QString& name) const {
        for (const QString& line : output.split(u'\n'))
            if (line.startsWith(name + u' ')) return line.mid(name.size() + 1);
        return {};
    }
};

// Reads `path` with the reader `kind` ("rtf", "sheet") in the probe, allowed `megabytes` of
// address space beyond what the started probe holds.
inline ProbeRun runReaderProbe(const char* kind, const QString& path, int megabytes) {
    QProcess probe;
    probe.start(QStringLiteral(PELMORA_READER_PROBE),
                {QString::fromUtf8(kind), path, QString::number(megabytes)});
    ProbeRun run;
    if (!probe.waitForFinished(120000)) {
        probe.kill();
        probe.waitForFinished();
        return run;
    }
    run.finished = probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    run.output = QString::fromUtf8(probe.readAllStandardOutput());
    return run;
}

}  // namespace pelmora::test
