#pragma once
// A test that runs parts of the program as it runs for a user: a fresh program folder, a private
// settings store standing in for the program's registry key, scripted seams and a clean
// process-wide state. The program's data file, if a test opened one, is released at the end.

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include "storage/app_state.h"
#include "storage/table_access.h"
#include "support/scripted_seams.h"

namespace pelmora::test {

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(programDir.isValid());
        ASSERT_TRUE(settingsDir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        appState() = AppState{};
    }
    void TearDown() override {
        storage::releaseContainerDataSet();
        appState() = AppState{};
    }

    QTemporaryDir programDir;
    QTemporaryDir settingsDir;
    ScopedSeams seams;
};

}  // namespace pelmora::test
