#pragma once
// A data file for the tests that read and write tables: opened as the program's data file, with
// tables created from the catalogue where a test asks for them.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <initializer_list>
#include <memory>
#include <string>

#include "engine/dataset.h"
#include "storage/catalogue.h"
#include "storage/data_file.h"
#include "storage/table_layout.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::test {

// Closes the program's data file, if one is open, and opens the file at `path` in its place;
// fails the test when it does not open.
inline void openAsDataFile(const QString& path) {
    storage::releaseContainerDataSet();
    std::unique_ptr<storage::DataFile> file;
    ASSERT_TRUE(storage::DataFile::open(path, file)) << path.toStdString();
    storage::setContainerDataSet(std::move(file));
}

// Creates the catalogue's table, empty, with its fields, indexes and title, in the open data
// file; a table the file holds already is left as it is.
inline void createCatalogueTable(const std::string& table) {
    const storage::TableDef& def = storage::tableDef(table);
    engine::Dataset ds;
    ds.setFieldDefs(def.fields);
    ds.setIndexDefs(def.indexes);
    ui::EnsureTable(ds, table, QString::fromStdString(def.title));
}

// SQL that rebuilds the container table of a (closed) data file without the uniqueness of its
// names, as a tool rebuilding it might leave it; the rows stay as they were.
inline const std::string kCatalogueWithoutUniqueNames =
    "CREATE TABLE Copy AS SELECT * FROM CDS_PDAData; DROP TABLE CDS_PDAData;"
    " CREATE TABLE CDS_PDAData (RecordID INTEGER PRIMARY KEY AUTOINCREMENT, FileType TEXT NOT NULL,"
    " FileContent BLOB, FileVersion TEXT NOT NULL DEFAULT '', Remark TEXT NOT NULL DEFAULT '',"
    " FileTitle TEXT NOT NULL DEFAULT '', SegmentMap BLOB);"
    " INSERT INTO CDS_PDAData SELECT * FROM Copy; DROP TABLE Copy;";

// Makes every later save of the table fail as a full disk would, until allowSaves().
inline void failSavesOf(const std::string& fileType) {
    ASSERT_TRUE(storage::containerDataSet()->execSql(
        "CREATE TRIGGER fail_saves BEFORE UPDATE ON CDS_PDAData WHEN NEW.FileType='" + fileType +
        "' BEGIN SELECT RAISE(ABORT, 'disk full'); END;"));
}
inline void allowSaves() {
    ASSERT_TRUE(storage::containerDataSet()->execSql("DROP TRIGGER fail_saves;"));
}

// Makes the table's stored image unreadable and opens the data file at `path` again, so that the
// next load reads the damaged image.
inline void damageTable(const QString& path, const std::string& fileType) {
    ASSERT_TRUE(storage::containerDataSet()->execSql(
        "UPDATE CDS_PDAData SET FileContent = x'' WHERE FileType='" + fileType + "'"));
    openAsDataFile(path);
}

// The warnings shown are exactly one per title, in order, each the damaged-table warning of the
// open data file: "文件打开出错!", the table's title, the data file named and the reason.
inline void expectDamagedTableWarnings(const QStringList& shown, const QStringList& titles) {
    ASSERT_EQ(shown.size(), titles.size()) << shown.join(QStringLiteral(" | ")).toStdString();
    const QString file = QDir::toNativeSeparators(storage::containerDataSet()->path());
    for (qsizetype i = 0; i < titles.size(); ++i)
        EXPECT_TRUE(shown[i].startsWith(QStringLiteral("文件打开出错!\n") + titles[i] +
                                        QStringLiteral("\n数据文件已损坏，这张表无法读取：\n") +
                                        file + QStringLiteral("\n原因：")))
            << shown[i].toStdString();
}

// Every stored part (header, segment map, segments) of the named tables of the open data file, as
// one text: equal before and after an action exactly when the action left those tables unwritten.
inline std::string storedTables(std::initializer_list<const char*> tables) {
    std::string out;
    for (const char* t : tables) {
        storage::StoredTable stored;
        EXPECT_TRUE(storage::containerDataSet()->readStored(t, stored)) << t;
        out += stored.header + stored.map;
        for (const std::string& segment : stored.segments) out += segment;
    }
    return out;
}

// A new, empty data file "FinanceData.FDB" in a temporary folder, opened as the program's data
// file for the test and closed after it.
class DataFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        dataFilePath = dir.filePath(QStringLiteral("FinanceData.FDB"));
        ASSERT_TRUE(storage::CreateContainerFile(dataFilePath));
        openAsDataFile(dataFilePath);
    }
    void TearDown() override { storage::releaseContainerDataSet(); }

    // Writes a file of the test's folder and returns its path.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size()) << path.toStdString();
        return path;
    }

    QTemporaryDir dir;
    QString dataFilePath;
};

}  // namespace pelmora::test
