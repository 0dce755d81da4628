#pragma once
// Common ground of the table-check tests: a fresh data file opened as the program's data file,
// the administrator logged in, scripted seams (today is 2024-03-15), and helpers that store a
// table in an older layout and read tables back as texts.

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <initializer_list>
#include <string>
#include <vector>

#include "storage/app_state.h"
#include "storage/catalogue.h"
#include "storage/data_module.h"
#include "storage/table_access.h"
#include "support/data_file_fixture.h"
#include "support/scripted_seams.h"
#include "ui/table_reports.h"

namespace pelmora::storage::test {

using engine::Dataset;
using engine::FieldDef;
using Rows = std::vector<QStringList>;
// A stored row: texts of the fields named; every other field is null.
using NamedRow = std::vector<std::pair<const char*, QString>>;

// The fields of a table's current layout without the named ones: what an older version stored.
inline std::vector<FieldDef> layoutWithout(std::string_view fileType,
                                           std::initializer_list<std::string_view> dropped) {
    std::vector<FieldDef> out;
    for (const FieldDef& f : tableDef(fileType).fields) {
        bool keep = true;
        for (std::string_view d : dropped) keep = keep && f.name != d;
        if (keep) out.push_back(f);
    }
    return out;
}

inline std::vector<FieldDef> currentLayout(std::string_view fileType) {
    return tableDef(fileType).fields;
}

inline void logIn(int user) {
    appState().CurrentUserNum = user;
    appState().CurrentUserName = QStringLiteral("user%1").arg(user);
    appState().LoggedIn = true;
}

// One start-up's table check, with a data module of its own.
inline void runCheck() {
    TDM_Main dm;
    ui::Tell(dm.CheckAllTables());
}

// Stores a table in the given layout with its container version; auto-increment values are
// given explicitly.
inline void store(const std::string& fileType, const std::vector<FieldDef>& fields,
                  const std::vector<NamedRow>& rows, const QString& version = GetAppVersion()) {
    Dataset ds;
    ds.setFieldDefs(fields);
    ASSERT_TRUE(containerDataSet()->createTable(ds, fileType, "legacy", version));
    for (const NamedRow& row : rows) {
        ds.append();
        for (const auto& [field, text] : row) ds.field(field).setAsString(text);
        ds.post();
    }
    ASSERT_TRUE(ui::SaveTable(ds, fileType));
}

// The named fields of every row as texts, in `order` (stored order when empty).
inline Rows rows(const std::string& fileType, const QStringList& fields, const QString& filter = {},
                 const std::string& order = {}) {
    Dataset ds;
    EXPECT_TRUE(ui::LoadTable(ds, fileType, filter));
    if (!ds.active()) return {};
    if (!order.empty()) {
        EXPECT_TRUE(ds.setIndexFieldNames(order));
    }
    Rows out;
    for (ds.first(); !ds.eof(); ds.next()) {
        QStringList row;
        for (const QString& f : fields) row << ds.field(f.toStdString()).asString();
        out.push_back(row);
    }
    return out;
}

inline int count(const std::string& fileType, const QString& filter = {}) {
    Dataset ds;
    EXPECT_TRUE(ui::LoadTable(ds, fileType, filter));
    return ds.active() ? ds.recordCount() : -1;
}

inline bool storedHasField(const std::string& fileType, const char* field) {
    Dataset ds;
    EXPECT_TRUE(ui::LoadTable(ds, fileType, {}));
    return ds.fieldIndex(field) >= 0;
}

inline QString versionOf(const std::string& fileType) {
    for (const ContainerRow& r : containerDataSet()->containerRows())
        if (r.fileType == fileType) return r.fileVersion;
    return QStringLiteral("<none>");
}

using pelmora::test::allowSaves;
using pelmora::test::failSavesOf;

class TableCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        appState() = AppState{};
        setAppFolders(dir.path());
        appState().DataFileName = appState().DataPath + "FinanceData.FDB";
        ASSERT_TRUE(CreateContainerFile(appState().DataFileName));
        reopen();
        logIn(1);
    }
    void TearDown() override {
        releaseContainerDataSet();
        appState() = AppState{};
    }

    void reopen() { pelmora::test::openAsDataFile(appState().DataFileName); }

    // Starts again from an empty data file.
    void startOver() {
        releaseContainerDataSet();
        QFile::remove(appState().DataFileName);
        ASSERT_TRUE(CreateContainerFile(appState().DataFileName));
        reopen();
        seams.prompter.asked.clear();
    }

    pelmora::test::ScopedSeams seams;
    QTemporaryDir dir;
};

}  // namespace pelmora::storage::test
