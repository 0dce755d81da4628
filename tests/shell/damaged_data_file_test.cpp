// A data file that fails the full check at start-up, whatever is wrong with it, or that is
// missing while its start-up copy is there, is named with the reason, neither written (nor made
// anew) nor copied over the start-up copy nor archived, and the user is offered the start-up copy
// or a backup until a restore succeeds or he ends the program.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <functional>
#include <map>
#include <string>

#include "shell/shell_fixture.h"
#include "shell/startup.h"
#include "storage/backup.h"
#include "storage/data_file.h"
#include "ui/table_reports.h"

namespace pelmora::shell::test {
namespace {

using pelmora::test::Answer;
using pelmora::test::Buttons;
using pelmora::test::MessageKind;

// Flips the lowest bit of the byte in the middle of one stored value of the (closed) file.
void flipByteOf(const QString& path, const char* select, const char* update) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, select, -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    const sqlite3_int64 key = sqlite3_column_int64(st, 0);
    std::string bytes(static_cast<const char*>(sqlite3_column_blob(st, 1)),
                      size_t(sqlite3_column_bytes(st, 1)));
    sqlite3_finalize(st);
    ASSERT_GT(bytes.size(), 2u);
    bytes[bytes.size() / 2] ^= 1;
    ASSERT_EQ(sqlite3_prepare_v2(db, update, -1, &st, nullptr), SQLITE_OK);
    sqlite3_bind_blob(st, 1, bytes.data(), int(bytes.size()), SQLITE_STATIC);
    sqlite3_bind_int64(st, 2, key);
    ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

void execOn(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// The first value of a query on the (closed) file, as text.
std::string queryOn(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt* st = nullptr;
    std::string value;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        value = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return value;
}

// Changes "Quorvex" to "Quorvew" in the page of the name index, right in the file's bytes: the
// table still holds the ledger's row, but a lookup by name no longer finds it. SQLite's quick
// check does not see this.
void damageNameIndex(const QString& path) {
    const int page = std::stoi(queryOn(
        path, "SELECT rootpage FROM sqlite_master WHERE name='sqlite_autoindex_CDS_PDAData_1'"));
    const int pageSize = std::stoi(queryOn(path, "PRAGMA page_size"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(qint64(page - 1) * pageSize));
    QByteArray bytes = f.read(pageSize);
    const qsizetype at = bytes.indexOf("Quorvex");
    ASSERT_GE(at, 0);
    ASSERT_EQ(bytes.indexOf("Quorvex", at + 1), -1);
    ASSERT_TRUE(f.seek(qint64(page - 1) * pageSize + at + 6));
    ASSERT_EQ(f.write("w", 1), 1);
    f.close();
    ASSERT_EQ(queryOn(path, "PRAGMA quick_check"), "ok");
    ASSERT_EQ(queryOn(path, "SELECT count(*) FROM CDS_PDAData WHERE FileType='Quorvex'"), "0");
}

struct Damage {
    const char* name;
    std::function<void(const QString&)> apply;
    // The message's first line and the start of the reason.
    QString headline;
    QString reason;
    // Whether a restore keeps the data file aside: not when there is none.
    bool keptAside = true;
};

std::vector<Damage> damages() {
    const QString damaged = QStringLiteral("数据文件已损坏，程序不能使用它：");
    const QString unreadable = QStringLiteral("数据文件无法打开！");
    return {
        {"a changed byte in a table's name",
         [](const QString& p) {
             execOn(p, "UPDATE CDS_PDAData SET FileType='Quorvew' WHERE FileType='Quorvex'");
         },
         damaged, "数据文件已损坏：表目录中有一张本程序没有的表“Quorvew”。"},
        {"a table's name on two rows",
         [](const QString& p) {
             execOn(p, (pelmora::test::kCatalogueWithoutUniqueNames +
                        "INSERT INTO CDS_PDAData (FileType, FileVersion, FileTitle)"
                        " VALUES ('AccountManage', '2.07', '表');")
                           .c_str());
         },
         damaged, "数据文件已损坏：表目录中有两行都是表“AccountManage”。"},
        {"a table of a name the program does not have",
         [](const QString& p) {
             execOn(p,
                    "INSERT INTO CDS_PDAData"
                    " (FileType, FileContent, FileVersion, FileTitle, SegmentMap)"
                    " SELECT 'Marker', FileContent, FileVersion, FileTitle, SegmentMap"
                    " FROM CDS_PDAData WHERE FileType='HappenType'");
         },
         damaged, "数据文件已损坏：表目录中有一张本程序没有的表“Marker”。"},
        {"a changed byte in the name index's page", damageNameIndex, damaged,
         "数据文件的内部结构已损坏。"},
        {"the data file missing", [](const QString& p) { ASSERT_TRUE(QFile::remove(p)); },
         QStringLiteral("找不到数据文件："), "数据文件不存在，也许被删除或移走了。", false},
        {"a byte flipped inside a table's header part",
         [](const QString& p) {
             flipByteOf(p, "SELECT RecordID, FileContent FROM CDS_PDAData WHERE FileType='AccountManage'",
                        "UPDATE CDS_PDAData SET FileContent=? WHERE RecordID=?");
         },
         damaged, "表“表”（AccountManage）已损坏：表头的校验和不符"},
        {"a byte flipped inside a segment of rows",
         [](const QString& p) {
             flipByteOf(p, "SELECT SegmentID, Content FROM CDS_Segment ORDER BY SegmentID LIMIT 1 OFFSET 3",
                        "UPDATE CDS_Segment SET Content=? WHERE SegmentID=?");
         },
         damaged, "表“表”（Quorvex）已损坏：数据段的校验和不符"},
        {"a byte flipped inside a segment map",
         [](const QString& p) {
             flipByteOf(p, "SELECT RecordID, SegmentMap FROM CDS_PDAData WHERE FileType='HappenType'",
                        "UPDATE CDS_PDAData SET SegmentMap=? WHERE RecordID=?");
         },
         damaged, "表“表”（HappenType）已损坏：段目录无法读取"},
        {"a segment row missing",
         [](const QString& p) {
             execOn(p, "DELETE FROM CDS_Segment WHERE SegmentID = (SELECT max(SegmentID) FROM CDS_Segment)");
         },
         damaged, "表“表”（HappenType）已损坏：缺少数据段"},
        {"the file cut short",
         [](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.resize(f.size() - 8192));
         },
         damaged, "数据文件的内部结构已损坏"},
        {"a text file",
         [](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write("这是一个文本文件，不是数据文件。\n");
         },
         unreadable, "文件的格式不对，不是本程序的数据文件"},
        {"an empty file",
         [](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
         },
         unreadable, "数据文件是空的"},
        {"a folder",
         [](const QString& p) {
             ASSERT_TRUE(QFile::remove(p));
             ASSERT_TRUE(QDir().mkpath(p + "/inside"));
         },
         unreadable, "这是一个文件夹，不是数据文件"},
    };
}

class DamagedDataFileTest : public ShellTest {
protected:
    // A good start leaves the start-up copy, and an automatic backup is made; then the data file
    // is damaged.
    void startGoodThenDamage(const Damage& damage) {
        ASSERT_TRUE(QDir().mkpath(dataPath({})));
        ASSERT_NO_FATAL_FAILURE(createFilledDataFile(data()));
        {
            RecordingHooks hooks;
            Startup startup(hooks, programDir.path());
            ASSERT_TRUE(startup.run());
            ASSERT_FALSE(storage::AutoBackup(QDate(2024, 3, 14)).path.isEmpty());
            startup.formClose();
        }
        good = bytesOf(copy());
        ASSERT_FALSE(good.isEmpty());
        backups = backupBytes();
        ASSERT_EQ(backups.size(), 2u);
        ASSERT_NO_FATAL_FAILURE(damage.apply(data()));
        seams.prompter.asked.clear();
    }
    QString data() const { return dataPath("FinanceData.FDB"); }
    QString copy() const { return dataPath("FinanceData.Bak"); }

    // What the data file's name holds: its bytes, or a marker for a folder or for nothing.
    QByteArray dataBytes() const {
        if (!QFileInfo::exists(data())) return "<missing>";
        return QFileInfo(data()).isDir() ? QByteArray("<folder>") : bytesOf(data());
    }
    // The start-up copy and every backup archive of the data folder, by name.
    std::map<QString, QByteArray> backupBytes() const {
        std::map<QString, QByteArray> out;
        for (const QString& name :
             QDir(dataPath({})).entryList({"*.Bak", "*.BBK", "*.FBK"}, QDir::Files))
            out[name] = bytesOf(dataPath(name));
        return out;
    }

    QByteArray good;
    std::map<QString, QByteArray> backups;
};

const std::vector<std::string> kUpToTheOpening = {"showSplash", "createMainWindow", "applySkin",
                                                  "setDateTimeFormats"};

TEST_F(DamagedDataFileTest, EveryKindOfDamageIsNamedAndLeavesTheStartupCopyAndNoArchive) {
    for (const Damage& damage : damages()) {
        SCOPED_TRACE(damage.name);
        QTemporaryDir folder;
        programDir.swap(folder);
        ASSERT_NO_FATAL_FAILURE(startGoodThenDamage(damage));
        const QByteArray damagedBytes = dataBytes();

        RecordingHooks hooks;
        Startup startup(hooks, programDir.path());
        EXPECT_FALSE(startup.run());  // Cancel to the offer

        ASSERT_EQ(seams.prompter.asked.size(), 1u);
        const auto& asked = seams.prompter.asked[0];
        EXPECT_EQ(asked.kind, MessageKind::Error);
        EXPECT_EQ(asked.buttons, Buttons::YesNoCancel);
        const QString start = damage.headline + "\n" + QDir::toNativeSeparators(data()) + "\n原因：";
        EXPECT_TRUE(asked.text.startsWith(start + damage.reason)) << asked.text.toStdString();
        EXPECT_TRUE(asked.text.contains("最近一次完好的副本是上次启动时保存的：\n" +
                                        QDir::toNativeSeparators(copy())));
        EXPECT_EQ(hooks.calls, kUpToTheOpening);
        EXPECT_EQ(storage::containerDataSet(), nullptr);
        EXPECT_TRUE(bytesOf(copy()) == good) << "the start-up copy is the last good one";
        EXPECT_TRUE(backupBytes() == backups) << "the copy and the backups are as they were";
        EXPECT_TRUE(dataBytes() == damagedBytes)
            << "the damaged file is not written, nor made anew";
        EXPECT_FALSE(QFileInfo::exists(data() + "-journal"));
        programDir.swap(folder);
    }
}

// Yes restores the start-up copy: the damaged file (or folder) is kept aside and the start goes
// on with the copy's data, whose bytes stay as they were.
TEST_F(DamagedDataFileTest, TheStartupCopyReplacesAnyKindOfDamagedFile) {
    for (const Damage& damage : damages()) {
        SCOPED_TRACE(damage.name);
        QTemporaryDir folder;
        programDir.swap(folder);
        ASSERT_NO_FATAL_FAILURE(startGoodThenDamage(damage));
        const QByteArray damagedBytes = dataBytes();
        seams.prompter.answers = {Answer::Yes};

        RecordingHooks hooks;
        Startup startup(hooks, programDir.path());
        ASSERT_TRUE(startup.run());

        ASSERT_NE(storage::containerDataSet(), nullptr);
        EXPECT_TRUE(storage::containerDataSet()->verify());
        engine::Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, "Quorvex", {}));
        EXPECT_EQ(ds.recordCount(), 3000);
        const QStringList kept = QDir(dataPath({})).entryList({"FinanceData-损坏-*"}, QDir::AllEntries);
        ASSERT_EQ(kept.size(), damage.keptAside ? 1 : 0);
        if (damage.keptAside) {
            const QString keptPath = dataPath(kept[0]);
            EXPECT_TRUE((QFileInfo(keptPath).isDir() ? QByteArray("<folder>")
                                                     : bytesOf(keptPath)) == damagedBytes);
        }
        startup.formClose();
        EXPECT_TRUE(backupBytes() == backups) << "the restored file is the copy it was made from";
        programDir.swap(folder);
    }
}

// A restore that fails or is cancelled says why (the restore's own message) and the offer comes
// again; Cancel ends the program with both files as they were.
TEST_F(DamagedDataFileTest, AFailedOrCancelledRestoreIsFollowedByTheOfferAgain) {
    ASSERT_NO_FATAL_FAILURE(startGoodThenDamage(damages()[1]));
    const QByteArray damagedBytes = dataBytes();
    // The start-up copy is damaged too: its restore fails.
    QByteArray badCopy = good;
    badCopy.truncate(badCopy.size() - 8192);
    writeBytes(copy(), badCopy);
    seams.prompter.answers = {Answer::Yes, Answer::Ok, Answer::No, Answer::Cancel};
    int archiveRestores = 0;

    RecordingHooks hooks;
    hooks.restoreDamaged = [&] { return ++archiveRestores, false; };
    Startup startup(hooks, programDir.path());
    EXPECT_FALSE(startup.run());

    const QStringList texts = seams.prompter.texts();
    ASSERT_EQ(texts.size(), 4);
    EXPECT_TRUE(texts[0].startsWith("数据文件已损坏，程序不能使用它："));
    EXPECT_TRUE(texts[1].startsWith("数据恢复操作失败！\n备份文件中的数据文件已损坏"));
    EXPECT_EQ(texts[2], texts[0]);
    EXPECT_EQ(texts[3], texts[0]);
    EXPECT_EQ(archiveRestores, 1);
    EXPECT_TRUE(bytesOf(copy()) == badCopy);
    EXPECT_TRUE(dataBytes() == damagedBytes);
    EXPECT_EQ(storage::containerDataSet(), nullptr);
}

}  // namespace
}  // namespace pelmora::shell::test
