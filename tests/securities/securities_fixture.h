#pragma once
// A fresh data file with the securities tables, opened as the program's data file, with user 1
// logged in and scripted seams.

#include <gtest/gtest.h>

#include "storage/app_state.h"
#include "support/data_file_fixture.h"
#include "support/scripted_seams.h"

namespace pelmora::securities::test {

class SecuritiesTest : public pelmora::test::DataFileTest {
protected:
    void SetUp() override {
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

    pelmora::test::ScopedSeams seams;
};

}  // namespace pelmora::securities::test
