#pragma once
// Common ground of the backup and restore tests: the program's folders in a fresh program folder
// and its data file, open, holding two tables with rows.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <map>
#include <string>

#include "storage/app_state.h"
#include "storage/backup.h"
#include "storage/table_access.h"
#include "support/data_file_fixture.h"
#include "support/file_bytes.h"
#include "support/program_fixture.h"
#include "ui/table_reports.h"

namespace pelmora::storage::test {

using namespace pelmora::test;

// The files of a folder, by name.
inline QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Names of the catalogue, as the file check accepts no other; the layouts are the tests' own.
inline const char* const kTables[] = {"NoteMain", "Budget"};

// The program's folders in a fresh program folder and its data file, open, holding two tables
// with rows.
class BackupTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        setAppFolders(programDir.path());
        appState().DataFileName = appState().DataPath + "FinanceData.FDB";
        ASSERT_TRUE(CreateContainerFile(dataFile()));
        ASSERT_NO_FATAL_FAILURE(openAsDataFile(dataFile()));
        for (const char* table : kTables) {
            notes_[table].setFieldDefs({{"RecordID", engine::FieldType::AutoInc, 0},
                                        {"Text", engine::FieldType::String, 200}});
            ui::EnsureTable(notes_[table], table, QStringLiteral("表"));
            ASSERT_TRUE(ui::LoadTable(notes_[table], table, QString()));
        }
        addRows("NoteMain", 300, "first");
        addRows("Budget", 50, "first");
    }

    static QString dataFile() { return appState().DataFileName; }
    static QString dataPath() { return appState().DataPath; }

    void addRows(const char* table, int count, const QString& text) {
        engine::Dataset& ds = notes_[table];
        for (int i = 0; i < count; ++i) {
            ds.append();
            ds.field("Text").setAsString(text + QString::number(i));
            ds.post();
        }
        ASSERT_TRUE(ui::SaveTable(ds, table));
    }

    static std::string everyTable() { return storedTables({"NoteMain", "Budget"}); }

    // Runs a backup, restore or switch as the windows do: storage shows nothing itself (checked),
    // then the caller shows the outcome's notices through the prompter.
    template <class Operation>
    FileOutcome told(Operation operation) {
        const size_t shown = seams.prompter.asked.size();
        FileOutcome outcome = operation();
        EXPECT_EQ(seams.prompter.asked.size(), shown) << "storage showed a message box itself";
        ui::Tell(outcome.notices);
        return outcome;
    }

    std::map<std::string, engine::Dataset> notes_;
};

}  // namespace pelmora::storage::test
