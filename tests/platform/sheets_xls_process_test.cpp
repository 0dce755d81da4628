/*
 * Exercises reading .xls files through a separate helper program by swapping that program for
 * small shell scripts that hang, crash, stop early or are missing, and checking what readSheet
 * reports. HelperOverride saves the current helper and time limit when constructed and puts them
 * back when destroyed, so each swap lasts only for one test or one loop pass. expectFailure hands
 * readSheet a sheet that already holds a cell, then checks the status code, a phrase of the
 * message and that the sheet comes back empty. The fixtures are read from the fuzz directory,
 * whose path is fixed at build time.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <chrono>

#include "platform/sheets/sheet_reader.h"
#include "platform/sheets/xls_reader_process.h"
#include "platform/sheets_test_support.h"

namespace pelmora::sheets {
namespace {

using testing::writeBytes;

// PELMORA_FIXTURES_DIR is a string literal joined to "/fuzz/xls/" at compile time, and only the
// file name is added at run time.
QString fuzzFixture(const char* name) {
    return QStringLiteral(PELMORA_FIXTURES_DIR "/fuzz/xls/") + QString::fromUtf8(name);
}

// Puts another helper program and time limit in place for one test.
class HelperOverride {
public:
    // The members read the current settings before the setters run, so the destructor gets back
    // exactly what was in place before this object existed.
    HelperOverride(const QString& program, std::chrono::milliseconds limit)
        : program_(xlsReaderProgram()), limit_(xlsReadTimeLimit()) {
        setXlsReaderProgram(program);
        setXlsReadTimeLimit(limit);
    }
    // Restoring here also covers a test that leaves early through a failed ASSERT, so the next
    // test never inherits the script.
    ~HelperOverride() {
        setXlsReaderProgram(program_);
        setXlsReadTimeLimit(limit_);
    }

private:
    QString program_;
    std::chrono::milliseconds limit_;
};

// A shell script standing in for the helper.
QString script(const QTemporaryDir& dir, const char* body) {
    // Every call writes the same helper.sh in the given directory, so inside a loop each new body
    // replaces the last one.
    const QString path = dir.filePath(QStringLiteral("helper.sh"));
    writeBytes(path, QByteArray("#!/bin/sh\n") + body + "\n");
    // Without the owner execute bit the script could not be started as a program at all, and every
    // case would fail for that reason instead.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

void expectFailure(const QString& path, Status::Code code, const QString& words) {
    SheetData sheet;
    // The leftover cell makes the lastRow check below meaningful: a failed read must clear the
    // sheet, and an untouched empty sheet would pass that check anyway.
    sheet.setCell(1, 1, QStringLiteral("left over"));
    const Status status = readSheet(path, sheet);
    EXPECT_EQ(status.code(), code) << status.message();
    const QString message = QString::fromStdString(status.message());
    EXPECT_TRUE(message.contains(words)) << status.message();
    EXPECT_EQ(sheet.lastRow(), 0);
}

// Each of these files, one byte changed from a good workbook, makes the .xls decoder read
// outside its buffers and crash; read in-process they end the program.
TEST(XlsReaderProcess, WorkbooksThatCrashTheDecoderFailWithAMessage) {
    for (const char* name : {"crash-dimensions-record-length.xls", "crash-footer-record-length.xls",
                             "crash-row-record-column.xls"}) {
        SCOPED_TRACE(name);
        const QString path = fuzzFixture(name);
        // Stops here, so a missing fixture is not reported as a wrong message.
        ASSERT_TRUE(QFile::exists(path));
        // The message has to quote the full path of the file, not just its name.
        expectFailure(path, Status::Code::Corrupt, QStringLiteral("“%1”已损坏").arg(path));
    }
}

TEST(XlsReaderProcess, AHelperThatHangsIsStoppedAtTheTimeLimit) {
    QTemporaryDir dir;
    // exec turns the shell itself into sleep, so the process the reader waits on sleeps for 30 s,
    // far past the 300 ms limit.
    const HelperOverride helper(script(dir, "exec sleep 30"), std::chrono::milliseconds(300));
    expectFailure(fuzzFixture("ledger-xlwt.xls"), Status::Code::Corrupt, QStringLiteral("超时"));
}

TEST(XlsReaderProcess, OnlyACompleteStreamFromAHelperThatEndedNormallyCounts) {
    QTemporaryDir dir;
    const struct {
        const char* name;
        const char* body;
    } cases[] = {
        {"no output", "exit 0"},
        {"header only", "printf 'PLS1'"},
        {"killed by a signal", "kill -SEGV $$"},
        {"nonzero exit", "printf 'PLS1E\\000\\000\\000\\000\\000'; exit 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Created inside the loop, so each case's script is undone before the next case installs
        // its own.
        const HelperOverride helper(script(dir, c.body), std::chrono::seconds(10));
        expectFailure(fuzzFixture("ledger-xlwt.xls"), Status::Code::Corrupt,
                      QStringLiteral("已损坏"));
    }
    // The same complete stream from a helper that ends normally is an empty sheet.
    const HelperOverride helper(script(dir, "printf 'PLS1E\\000\\000\\000\\000\\000'"),
                                std::chrono::seconds(10));
    // A fresh sheet with no leftover cell: success here must give zero rows.
    SheetData sheet;
    const Status status = readSheet(fuzzFixture("ledger-xlwt.xls"), sheet);
    EXPECT_TRUE(status.isOk()) << status.message();
    EXPECT_EQ(sheet.lastRow(), 0);
}

TEST(XlsReaderProcess, AMissingHelperIsNamed) {
    const QString program = QStringLiteral("/nonexistent/pelmora-xls-reader");
    const HelperOverride helper(program, std::chrono::seconds(10));
    // A helper that cannot be started gives IoError, not Corrupt, and the message names the
    // program's path.
    expectFailure(fuzzFixture("ledger-xlwt.xls"), Status::Code::IoError,
                  QStringLiteral("找不到读取程序“%1”").arg(program));
}

}  // namespace
}  // namespace pelmora::sheets
