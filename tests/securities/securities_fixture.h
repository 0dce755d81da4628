#pragma once
// A fresh data file with the securities tables, opened as the program's data file, with user 1
// logged in, scripted seams and a private settings store standing in for the registry key.

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include "storage/app_state.h"
#include "support/data_file_fixture.h"
#include "support/scripted_seams.h"

namespace pelmora::securities::test {

class SecuritiesTest : public pelmora::test::DataFileTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(settingsDir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        appState() = AppState{};
        appState().CurrentUserNum = 1;
        DataFileTest::SetUp();
        for (const char* table : {"StockCharge", "SysParam", "StockCode", "CustomStock",
                                  "StockPrice"})
            pelmora::test::createCatalogueTable(table);
    }
    void TearDown() override {
        DataFileTest::TearDown();
        appState() = AppState{};
    }

    QTemporaryDir settingsDir;
    pelmora::test::ScopedSeams seams;
};

}  // namespace pelmora::securities::test
