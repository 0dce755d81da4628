// The data file's layout as docs/data-file.md describes it: read back by a reader written from
// that document alone, after the table check of a new file and after many saves; and files of the
// old layout converted at their first opening.

#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <map>
#include <optional>
#include <random>

#include "base/gbk.h"
#include "independent_reader.h"
#include "storage/catalogue.h"
#include "table_check_fixture.h"
#include "ui/table_reports.h"

namespace pelmora::storage::test {
namespace {

namespace ind = pelmora::test::independent;
using engine::FieldType;
using engine::Value;

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The independent reading of one table equals what the program loads.
void expectSameAsProgram(const ind::Table& t) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(t.compressed, t.name != "NoteMainNew");
    Dataset ds;
    ASSERT_TRUE(ui::LoadTable(ds, t.name, {}));
    ASSERT_EQ(t.fields.size(), ds.fieldDefs().size());
    for (size_t f = 0; f < t.fields.size(); ++f) {
        EXPECT_EQ(t.fields[f].name, ds.fieldDefs()[f].name);
        EXPECT_EQ(t.fields[f].type, int(ds.fieldDefs()[f].type));
        EXPECT_EQ(t.fields[f].size, uint64_t(ds.fieldDefs()[f].size));
    }
    ASSERT_EQ(t.indexes.size(), ds.indexDefs().size());
    ASSERT_EQ(int(t.rows.size()), ds.recordCount());
    size_t r = 0;
    for (ds.first(); !ds.eof(); ds.next(), ++r) {
        for (size_t f = 0; f < t.fields.size(); ++f) {
            const ind::Cell& c = t.rows[r][f];
            const Value v = ds.field(t.fields[f].name).value();
            ASSERT_EQ(c.null, v.isNull()) << "row " << r << " field " << t.fields[f].name;
            if (c.null) continue;
            if (v.isBytes()) EXPECT_EQ(c.bytes, v.bytes());
            else if (v.isFloat()) EXPECT_EQ(c.number, v.floatValue());
            else if (v.isBool()) EXPECT_EQ(c.integer, v.boolValue() ? 1 : 0);
            else EXPECT_EQ(c.integer, v.intValue());
        }
    }
}

void expectReadableIndependently(const QString& path, size_t tableCount) {
    std::vector<ind::Table> tables;
    ASSERT_TRUE(ind::readDataFile(path.toStdString(), tables));
    ASSERT_EQ(tables.size(), tableCount);
    for (const ind::Table& t : tables) expectSameAsProgram(t);
}

// Random contents for every field of the current row (a few nulls among them).
void fillRandomly(Dataset& ds, std::mt19937& rng) {
    auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
    for (const engine::FieldDef& def : std::vector<engine::FieldDef>(ds.fieldDefs())) {
        engine::Field f = ds.field(def.name);
        if (def.type == FieldType::AutoInc) continue;
        if (pick(8) == 0) {
            f.clear();
            continue;
        }
        switch (def.type) {
            case FieldType::String:
            case FieldType::Memo: {
                const int limit = def.type == FieldType::String ? std::min(def.size, 12) / 2 : 200;
                f.setAsString(QStringLiteral("收支").repeated(std::max(1, pick(std::max(1, limit)))));
                break;
            }
            case FieldType::Blob: {
                std::string b(size_t(pick(300)), '\0');
                for (char& ch : b) ch = char(rng());
                f.setAsBytes(b);
                break;
            }
            case FieldType::Integer:
                f.setAsInteger(int64_t(int32_t(rng())));
                break;
            case FieldType::SmallInt:
                f.setAsInteger(pick(65536) - 32768);
                break;
            case FieldType::Boolean:
                f.setAsBoolean(pick(2) == 1);
                break;
            case FieldType::Date:
                f.setAsDateTime(40000 + pick(9000));
                break;
            default:
                f.setAsFloat(double(int32_t(rng())) / 100.0);
        }
    }
}

TEST_F(TableCheckTest, AnIndependentReaderReadsANewDataFileAndOneAfterManySaves) {
    runCheck();
    const size_t tableCount = containerDataSet()->containerRows().size();
    ASSERT_GT(tableCount, 40u);
    expectReadableIndependently(appState().DataFileName, tableCount);

    std::mt19937 rng(13);
    const std::vector<std::string> tables = {"Quorvex", "AccountManage", "HappenType",
                                             "NoteMainNew", "Accessories", "CustomerInfo"};
    for (int save = 0; save < 60; ++save) {
        const std::string& name = tables[size_t(save) % tables.size()];
        Dataset ds;
        ASSERT_TRUE(ui::LoadTable(ds, name, {}));
        ASSERT_TRUE(ds.active()) << name;
        const int adds = name == "Quorvex" && save < 24 ? 400 : int(rng() % 5);
        for (int i = 0; i < adds; ++i) {
            ds.append();
            fillRandomly(ds, rng);
            ds.post();
        }
        for (int i = 0; i < 3 && ds.recordCount() > 0; ++i) {
            ds.setRecNo(1 + int(rng() % uint32_t(ds.recordCount())));
            if (rng() % 3 == 0) {
                ds.del();
            } else {
                ds.edit();
                fillRandomly(ds, rng);
                ds.post();
            }
        }
        ASSERT_TRUE(ui::SaveTable(ds, name));
    }
    EXPECT_TRUE(containerDataSet()->verify());
    reopen();
    expectReadableIndependently(appState().DataFileName, tableCount);
    EXPECT_GT(count("Quorvex"), 1500);  // several segments
}

// Closes the data file and puts a copy of the fixture in its place.
void placeFixture(const char* name) {
    releaseContainerDataSet();
    const QString path = appState().DataFileName;
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(QStringLiteral(PELMORA_FIXTURES_DIR "/data-files/") + name, path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

// The fixture was written by the program's previous storage (whole images in the container rows,
// with and without segment maps, one table uncompressed).
TEST_F(TableCheckTest, AFileOfTheOldLayoutIsConvertedOnceAtItsFirstOpening) {
    const QString path = appState().DataFileName;
    ASSERT_NO_FATAL_FAILURE(placeFixture("layout1.FDB"));

    // What the old rows hold, read directly: whole packets, zlib-compressed or plain.
    std::vector<ind::Table> before;
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT FileType, FileContent FROM CDS_PDAData ORDER BY RecordID",
                           -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            ind::Table t;
            t.name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            std::string image(static_cast<const char*>(sqlite3_column_blob(st, 1)),
                              size_t(sqlite3_column_bytes(st, 1)));
            std::string packet = image;
            if (uint8_t(image[0]) == 0x78) {
                packet.assign(4 << 20, '\0');
                uLongf len = uLongf(packet.size());
                ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(packet.data()), &len,
                                     reinterpret_cast<const Bytef*>(image.data()), uLong(image.size())),
                          Z_OK);
                packet.resize(len);
            }
            ASSERT_TRUE(ind::parsePacket(packet, t)) << t.name;
            before.push_back(std::move(t));
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    ASSERT_EQ(before.size(), 4u);

    reopen();
    EXPECT_TRUE(containerDataSet()->verify());
    releaseContainerDataSet();
    std::vector<ind::Table> after;
    ASSERT_TRUE(ind::readDataFile(path.toStdString(), after));
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(after[i].name);
        EXPECT_EQ(after[i].name, before[i].name);
        EXPECT_EQ(after[i].counter, before[i].counter);
        ASSERT_EQ(after[i].rows.size(), before[i].rows.size());
        for (size_t r = 0; r < after[i].rows.size(); ++r)
            for (size_t f = 0; f < after[i].fields.size(); ++f) {
                const ind::Cell &a = after[i].rows[r][f], &b = before[i].rows[r][f];
                ASSERT_EQ(a.null, b.null);
                EXPECT_TRUE(a.bytes == b.bytes && a.integer == b.integer &&
                            std::memcmp(&a.number, &b.number, 8) == 0);
            }
    }
    // A second opening finds nothing to convert and writes nothing.
    const QByteArray converted = fileBytes(path);
    reopen();
    EXPECT_EQ(count("Quorvex"), 1299);
    for (const ind::Table& t : after) expectSameAsProgram(t);
    releaseContainerDataSet();
    EXPECT_EQ(fileBytes(path), converted);
}

TEST_F(TableCheckTest, AnOldFileThatCannotBeConvertedIsLeftAsItWasAndCalledDamaged) {
    const QString path = appState().DataFileName;
    ASSERT_NO_FATAL_FAILURE(placeFixture("layout1.FDB"));
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "UPDATE CDS_PDAData SET FileContent = substr(FileContent,1,40) || "
                               "x'0000' || substr(FileContent,43) WHERE FileType='AccountManage'",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    const QByteArray damaged = fileBytes(path);
    std::unique_ptr<DataFile> file;
    EXPECT_EQ(DataFile::open(path, file).code(), Status::Code::Corrupt);
    EXPECT_FALSE(file);
    EXPECT_EQ(fileBytes(path), damaged);
}

// The header parts and segments of the named tables of the open data file, without their maps.
std::string partsOf(std::initializer_list<const char*> tables) {
    std::string out;
    for (const char* t : tables) {
        StoredTable stored;
        EXPECT_TRUE(containerDataSet()->readStored(t, stored)) << t;
        out += stored.header;
        for (const std::string& seg : stored.segments) out += seg;
    }
    return out;
}

// Flips the lowest bit of one byte of the last segment of the (closed) data file.
void flipSegmentByte(const QString& path, int offset) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT SegmentID, Content FROM CDS_Segment ORDER BY SegmentID DESC LIMIT 1",
                       -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    const sqlite3_int64 key = sqlite3_column_int64(st, 0);
    std::string content(static_cast<const char*>(sqlite3_column_blob(st, 1)),
                        size_t(sqlite3_column_bytes(st, 1)));
    sqlite3_finalize(st);
    ASSERT_GT(content.size(), size_t(offset));
    content[size_t(offset)] ^= 1;
    sqlite3_prepare_v2(db, "UPDATE CDS_Segment SET Content=? WHERE SegmentID=?", -1, &st, nullptr);
    sqlite3_bind_blob(st, 1, content.data(), int(content.size()), SQLITE_STATIC);
    sqlite3_bind_int64(st, 2, key);
    ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// Rewrites the open data file as container layout 2 wrote it: maps of version 2, without
// checksums, and user_version 2. The file is closed afterwards.
void writeAsLayout2(const QString& path) {
    std::vector<std::pair<std::string, std::string>> maps;
    for (const ContainerRow& r : containerDataSet()->containerRows()) {
        StoredTable stored;
        ASSERT_TRUE(containerDataSet()->readStored(r.fileType, stored));
        SegmentMap map;
        ASSERT_TRUE(decodeSegmentMap(stored.map, stored.row, map));
        std::string old(1, '\x02');
        PutVarint(old, map.headerRawLength);
        PutVarint(old, map.segments.size());
        for (const SegmentRef& ref : map.segments) {
            PutVarint(old, uint64_t(ref.key));
            PutVarint(old, ref.rowCount);
            PutVarint(old, ref.rawLength);
        }
        maps.emplace_back(r.fileType, old);
    }
    releaseContainerDataSet();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "UPDATE CDS_PDAData SET SegmentMap=? WHERE FileType=?", -1, &st, nullptr);
    for (const auto& [name, map] : maps) {
        sqlite3_reset(st);
        sqlite3_bind_blob(st, 1, map.data(), int(map.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 2, name.data(), int(name.size()), SQLITE_STATIC);
        ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
    }
    sqlite3_finalize(st);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version=2", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

int userVersionOf(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr);
    const int version = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return version;
}

// The keys of a table's parts, segment by segment: its rows' and its apart cells'.
std::vector<std::pair<int64_t, int64_t>> partKeys(const char* table, int* apartField = nullptr) {
    StoredTable stored;
    EXPECT_TRUE(containerDataSet()->readStored(table, stored));
    SegmentMap map;
    EXPECT_TRUE(decodeSegmentMap(stored.map, stored.row, map));
    if (apartField) *apartField = map.apartField;
    std::vector<std::pair<int64_t, int64_t>> keys;
    for (const SegmentRef& ref : map.segments) keys.emplace_back(ref.key, ref.apartKey);
    return keys;
}

// With the data file closed, the part written last has a byte changed at `offset`: the full
// check finds it by its checksum.
void expectLastPartDamagedFound(int offset) {
    releaseContainerDataSet();
    ASSERT_NO_FATAL_FAILURE(flipSegmentByte(appState().DataFileName, offset));
    std::unique_ptr<DataFile> file;
    ASSERT_TRUE(DataFile::open(appState().DataFileName, file));
    const Status check = file->verify();
    EXPECT_EQ(check.code(), Status::Code::Corrupt);
    EXPECT_NE(check.message().find("数据段的校验和不符"), std::string::npos) << check.message();
}

using Balances = std::map<int64_t, std::optional<double>>;
// Every RealBalance of the dataset's rows by RecordID.
Balances balancesOf(Dataset& ds) {
    Balances out;
    for (ds.first(); !ds.eof(); ds.next())
        out[ds.field("RecordID").asInteger()] =
            ds.field("RealBalance").isNull() ? std::nullopt : std::optional(ds.field("RealBalance").asFloat());
    return out;
}
// The same of the ledger as the program loads it.
Balances balances() {
    Dataset ds;
    EXPECT_TRUE(ui::LoadTable(ds, "Quorvex", {}));
    return balancesOf(ds);
}

// Files written before the maps held checksums get them at their first opening, once the full
// check has passed; the rows and the parts stay as they were.
TEST_F(TableCheckTest, AFileWithoutChecksumsGetsThemAtItsFirstOpeningAfterTheFullCheck) {
    runCheck();
    Dataset ds;
    ASSERT_TRUE(ui::LoadTable(ds, "NoteMainNew", {}));
    ds.append();
    ds.field("Subject").setAsString("记事");
    ds.post();
    ASSERT_TRUE(ui::SaveTable(ds, "NoteMainNew"));
    const QString path = appState().DataFileName;
    const size_t tableCount = containerDataSet()->containerRows().size();
    const std::string parts = partsOf({"HappenType", "NoteMainNew"});
    ASSERT_NO_FATAL_FAILURE(writeAsLayout2(path));
    ASSERT_EQ(userVersionOf(path), 2);
    {
        std::vector<ind::Table> tables;
        ASSERT_TRUE(ind::readDataFile(path.toStdString(), tables));
    }

    reopen();
    EXPECT_TRUE(containerDataSet()->verify());
    releaseContainerDataSet();
    EXPECT_EQ(userVersionOf(path), 6);
    reopen();
    StoredTable stored;
    ASSERT_TRUE(containerDataSet()->readStored("HappenType", stored));
    SegmentMap map;
    ASSERT_TRUE(decodeSegmentMap(stored.map, stored.row, map));
    EXPECT_TRUE(map.hasChecksums());
    EXPECT_TRUE(map.coversRow());
    EXPECT_EQ(map.headerChecksum, PartChecksum(stored.header));
    for (size_t i = 0; i < map.segments.size(); ++i)
        EXPECT_EQ(map.segments[i].checksum, PartChecksum(stored.segments[i]));
    // Only the maps changed: the parts are the same bytes.
    EXPECT_EQ(partsOf({"HappenType", "NoteMainNew"}), parts);
    EXPECT_EQ(rows("NoteMainNew", {"Subject"}), (Rows{{"记事"}}));
    EXPECT_GT(count("HappenType"), 10);
    expectReadableIndependently(path, tableCount);
}

// A file without checksums whose segment does not inflate is damaged: it is refused at opening
// and left exactly as it was.
TEST_F(TableCheckTest, AFileWithoutChecksumsThatFailsTheFullCheckIsLeftAsItWas) {
    runCheck();
    const QString path = appState().DataFileName;
    ASSERT_NO_FATAL_FAILURE(writeAsLayout2(path));
    ASSERT_NO_FATAL_FAILURE(flipSegmentByte(path, 20));
    const QByteArray damaged = fileBytes(path);
    std::unique_ptr<DataFile> file;
    const Status s = DataFile::open(path, file);
    EXPECT_EQ(s.code(), Status::Code::Corrupt);
    EXPECT_FALSE(file);
    EXPECT_EQ(fileBytes(path), damaged);
}

// Opening a file to use it: one without checksums opens converted, after the one full check of
// its conversion; one of the current layout with a damaged segment, which opens, fails the check
// and nothing is handed out.
TEST_F(TableCheckTest, OpeningWithTheFullCheckHandsOutSoundFilesOnly) {
    runCheck();
    const QString path = appState().DataFileName;
    ASSERT_NO_FATAL_FAILURE(writeAsLayout2(path));
    {
        std::unique_ptr<DataFile> file;
        ASSERT_TRUE(DataFile::openChecked(path, file));
        ASSERT_TRUE(file);
        EXPECT_TRUE(file->verify());
    }
    EXPECT_EQ(userVersionOf(path), 6);

    ASSERT_NO_FATAL_FAILURE(flipSegmentByte(path, 20));
    {
        std::unique_ptr<DataFile> opened;
        ASSERT_TRUE(DataFile::open(path, opened));
    }
    std::unique_ptr<DataFile> file;
    const Status s = DataFile::openChecked(path, file);
    EXPECT_EQ(s.code(), Status::Code::Corrupt);
    EXPECT_FALSE(file);
}

// The fixture was written by the program before the maps covered their container rows (container
// layout 3): it opens, every map is written again to cover its row after the full check, and the
// rows and parts stay as they were.
TEST_F(TableCheckTest, AFileWhoseMapsCoverOnlyThemselvesIsConvertedAtItsFirstOpening) {
    const QString path = appState().DataFileName;
    ASSERT_NO_FATAL_FAILURE(placeFixture("layout3.FDB"));
    ASSERT_EQ(userVersionOf(path), 3);
    std::vector<ind::Table> before;
    ASSERT_TRUE(ind::readDataFile(path.toStdString(), before));
    ASSERT_EQ(before.size(), 4u);

    std::unique_ptr<DataFile> file;
    ASSERT_TRUE(DataFile::openChecked(path, file));
    setContainerDataSet(std::move(file));
    EXPECT_EQ(count("Quorvex"), 1300);
    EXPECT_EQ(rows("NoteMainNew", {"Subject"}), (Rows{{"记事"}}));
    for (const ContainerRow& r : containerDataSet()->containerRows()) {
        StoredTable stored;
        ASSERT_TRUE(containerDataSet()->readStored(r.fileType, stored));
        SegmentMap map;
        ASSERT_TRUE(decodeSegmentMap(stored.map, stored.row, map));
        EXPECT_TRUE(map.coversRow()) << r.fileType;
    }
    for (const ind::Table& t : before) expectSameAsProgram(t);
    int apartField = 0;
    partKeys("Quorvex", &apartField);
    EXPECT_EQ(apartField, -1);
    releaseContainerDataSet();
    EXPECT_EQ(userVersionOf(path), 6);
    // A second opening finds nothing to convert and writes nothing.
    const QByteArray converted = fileBytes(path);
    reopen();
    EXPECT_TRUE(containerDataSet()->verify());
    releaseContainerDataSet();
    EXPECT_EQ(fileBytes(path), converted);

    // The ledger's first save stores its balances apart: every segment is written anew, and the
    // rows read as before.
    reopen();
    const Balances balancesBefore = balances();
    {
        Dataset ds;
        ASSERT_TRUE(ui::LoadTable(ds, "Quorvex", {}));
        ds.edit();
        ds.field("Remark").setAsString("改");
        ds.post();
        ASSERT_TRUE(ui::SaveTable(ds, "Quorvex"));
    }
    const auto keys = partKeys("Quorvex", &apartField);
    EXPECT_EQ(apartField, 6);  // RealBalance
    for (const auto& [rows, apart] : keys) EXPECT_NE(apart, 0);
    EXPECT_EQ(balances(), balancesBefore);
    EXPECT_TRUE(containerDataSet()->verify());
    releaseContainerDataSet();
    // Read as the layout describes it, every cell is as before but the one remark typed.
    std::vector<ind::Table> after;
    ASSERT_TRUE(ind::readDataFile(path.toStdString(), after));
    ASSERT_EQ(after.size(), before.size());
    int changed = 0;
    for (size_t t = 0; t < after.size(); ++t) {
        SCOPED_TRACE(after[t].name);
        ASSERT_EQ(after[t].rows.size(), before[t].rows.size());
        for (size_t r = 0; r < after[t].rows.size(); ++r)
            for (size_t f = 0; f < after[t].fields.size(); ++f) {
                const ind::Cell &a = after[t].rows[r][f], &b = before[t].rows[r][f];
                if (a.null == b.null && a.bytes == b.bytes && a.integer == b.integer &&
                    std::memcmp(&a.number, &b.number, 8) == 0)
                    continue;
                EXPECT_EQ(after[t].fields[f].name, "Remark");
                ++changed;
            }
    }
    EXPECT_EQ(changed, 1);
}

// Runs SQL on the (closed) data file.
void execOn(const QString& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Every text of a container row is covered: a table renamed to another of the catalogue, a
// changed version, title or remark fail the full check as a changed map does; a name the
// catalogue lacks and a name on two rows make the file damaged whatever their maps say. A version
// raised by the program itself keeps the file sound.
TEST_F(TableCheckTest, EveryTextOfAContainerRowIsCheckedByTheFullCheck) {
    const std::string rowChanged =
        "已损坏：段目录无法读取，或与表目录中这一行的表名、版本、标题不符。";
    const std::pair<std::string, std::string> changes[] = {
        {"UPDATE CDS_PDAData SET FileType='Diary'", "表“银行信息”（Diary）" + rowChanged},
        {"UPDATE CDS_PDAData SET FileVersion='2.09'", "表“银行信息”（BankInfo）" + rowChanged},
        {"UPDATE CDS_PDAData SET FileTitle='银行'", "表“银行”（BankInfo）" + rowChanged},
        {"UPDATE CDS_PDAData SET Remark='x'", "表“银行信息”（BankInfo）" + rowChanged},
        {"UPDATE CDS_PDAData SET FileType='BankInfx'",
         "数据文件已损坏：表目录中有一张本程序没有的表“BankInfx”。"},
        // A catalogue that lost its uniqueness, holding a second row of the same table.
        {pelmora::test::kCatalogueWithoutUniqueNames +
             "INSERT INTO CDS_PDAData (FileType, FileContent, FileVersion, Remark, FileTitle, "
             "SegmentMap)"
             " SELECT FileType, FileContent, FileVersion, Remark, FileTitle, SegmentMap FROM "
             "CDS_PDAData",
         "数据文件已损坏：表目录中有两行都是表“BankInfo”。"},
    };
    const QString path = appState().DataFileName;
    for (const auto& [sql, reason] : changes) {
        SCOPED_TRACE(sql);
        ASSERT_NO_FATAL_FAILURE(startOver());
        pelmora::test::createCatalogueTable("BankInfo");
        ASSERT_TRUE(containerDataSet()->setFileVersion("BankInfo", "2.08"));
        ASSERT_TRUE(containerDataSet()->verify());
        releaseContainerDataSet();

        ASSERT_NO_FATAL_FAILURE(execOn(path, sql));
        std::unique_ptr<DataFile> file;
        const Status s = DataFile::openChecked(path, file);
        EXPECT_EQ(s.code(), Status::Code::Corrupt);
        EXPECT_EQ(s.message(), reason);
    }
}

// The example of docs/data-file.md, "The stored table".
TEST_F(TableCheckTest, TheDocumentedExampleIsStoredAsDocumented) {
    Dataset ds;
    ds.setFieldDefs({{"ID", FieldType::AutoInc, 0, true},
                     {"Name", FieldType::String, 10},
                     {"Money", FieldType::Currency, 0}});
    ds.setIndexDefs({{"ix", "Name;ID", "ID"}});
    ASSERT_TRUE(containerDataSet()->createTable(ds, "Example", "例子", "2.07"));
    StoredTable stored;
    ASSERT_TRUE(containerDataSet()->readStored("Example", stored));
    // The checksum is the CRC-32 of zip and PNG (its standard check value).
    EXPECT_EQ(PartChecksum("123456789"), 0xCBF43926u);
    // Version 6, no field stored apart, a header of 47 bytes, the header part's checksum, no
    // segments, the map's checksum: of the map's other bytes and of the row's name, version,
    // title and remark, each its length and its UTF-8 bytes.
    auto le32 = [](uint32_t v) {
        std::string b;
        for (int i = 0; i < 4; ++i) b.push_back(char(uint8_t(v >> (8 * i))));
        return b;
    };
    const std::string row = std::string(
                                "\x07"
                                "Example"
                                "\x04"
                                "2.07"
                                "\x06") +
                            "例子" + '\0';
    std::string expected = std::string("\x06\x00\x2F", 3) + le32(PartChecksum(stored.header)) + '\0';
    EXPECT_EQ(stored.map, expected + le32(PartChecksum(expected + row)));
    ds.append();
    ds.field("Name").setAsString("ab");
    ds.field("Money").setAsFloat(1.5);
    ds.post();
    ds.append();
    ds.post();
    ASSERT_TRUE(ui::SaveTable(ds, "Example"));
    ASSERT_TRUE(containerDataSet()->readStored("Example", stored));
    ASSERT_EQ(stored.segments.size(), 1u);
    SegmentMap map;
    ASSERT_TRUE(decodeSegmentMap(stored.map, stored.row, map));
    // One segment: its key, two rows, 15 bytes of rows, its checksum, no rows gone.
    expected = std::string("\x06\x00\x2F", 3) + le32(PartChecksum(stored.header)) + '\x01' +
               char(map.segments[0].key) + std::string("\x02\x0F", 2) +
               le32(PartChecksum(stored.segments[0])) + '\0';
    EXPECT_EQ(stored.map, expected + le32(PartChecksum(expected + row)));
    QByteArray rows;
    ASSERT_TRUE(ZDecompressStream(QByteArray::fromStdString(stored.segments[0]), rows));
    EXPECT_EQ(rows.toHex(' ').toUpper(), "00 02 02 61 62 00 00 00 00 00 00 F8 3F 06 04");
}

// The ledger's running balance is stored apart from its rows: a save that changes balances only
// (recomputed where the rows lie, or typed into one row) writes only the balances of the segments
// concerned; a change of any other field writes its segment's rows too. Damage to the stored
// balances is found by the full check.
TEST_F(TableCheckTest, BalancesChangedAloneRewriteOnlyTheCellsStoredApart) {
    runCheck();
    const size_t tableCount = containerDataSet()->containerRows().size();
    Dataset ds;
    ASSERT_TRUE(ui::LoadTable(ds, "Quorvex", {}));
    const int balance = ds.fieldIndex("RealBalance");
    const int before = ds.recordCount();
    for (int i = 0; i < 1200; ++i) {
        ds.append();
        ds.field("Remark").setAsString(QString::number(i));
        if (i % 7 != 0) ds.field("RealBalance").setAsFloat(i * 1.25);
        ds.post();
    }
    ASSERT_TRUE(ui::SaveTable(ds, "Quorvex"));
    int apartField = -1;
    const auto written = partKeys("Quorvex", &apartField);
    EXPECT_EQ(apartField, balance);
    ASSERT_EQ(written.size(), size_t(before + 1200 + 511) / 512);

    std::vector<std::pair<int, double>> values;
    for (int pos = 0; pos < ds.recordCount(); ++pos) values.emplace_back(pos, pos * 0.01 - 3);
    ASSERT_TRUE(containerDataSet()->saveWithFloats(ds, "Quorvex", true, balance, values));
    const auto recomputed = partKeys("Quorvex");
    ASSERT_EQ(recomputed.size(), written.size());
    for (size_t k = 0; k < written.size(); ++k) {
        EXPECT_EQ(recomputed[k].first, written[k].first) << k;
        EXPECT_NE(recomputed[k].second, written[k].second) << k;
    }

    // The last segment's first row: its balance typed, then its remark.
    ds.setRecNo(int((written.size() - 1) * 512) + 1);
    ds.edit();
    ds.field("RealBalance").clear();
    ds.post();
    ASSERT_TRUE(ui::SaveTable(ds, "Quorvex"));
    auto typed = partKeys("Quorvex");
    auto expected = recomputed;
    EXPECT_NE(typed.back().second, expected.back().second);
    expected.back().second = typed.back().second;
    EXPECT_EQ(typed, expected);
    ds.edit();
    ds.field("Remark").setAsString("改");
    ds.post();
    ASSERT_TRUE(ui::SaveTable(ds, "Quorvex"));
    const auto remarked = partKeys("Quorvex");
    EXPECT_NE(remarked.back().first, typed.back().first);
    typed.back() = remarked.back();
    EXPECT_EQ(remarked, typed);

    const Balances shown = balancesOf(ds);
    ds.close();
    EXPECT_TRUE(containerDataSet()->verify());
    reopen();
    EXPECT_EQ(balances(), shown);
    expectReadableIndependently(appState().DataFileName, tableCount);

    // The part written last is the last segment's balances.
    expectLastPartDamagedFound(3);
}

// Every RealBalance and Remark of the ledger by RecordID, as the program loads it.
std::map<int64_t, std::pair<std::optional<double>, QString>> ledgerCells() {
    Dataset ds;
    EXPECT_TRUE(ui::LoadTable(ds, "Quorvex", {}));
    std::map<int64_t, std::pair<std::optional<double>, QString>> out;
    for (ds.first(); !ds.eof(); ds.next())
        out[ds.field("RecordID").asInteger()] = {
            ds.field("RealBalance").isNull() ? std::nullopt : std::optional(ds.field("RealBalance").asFloat()),
            ds.field("Remark").asString()};
    return out;
}

// Appends `count` ledger rows whose remarks are their numbers, with the balance `balance` gives
// each, and saves them.
void appendNumberedEntries(int count, const std::function<std::optional<double>(int)>& balance) {
    Dataset ds;
    ASSERT_TRUE(ui::LoadTable(ds, "Quorvex", {}));
    for (int i = 0; i < count; ++i) {
        ds.append();
        ds.field("Remark").setAsString(QString::number(i));
        if (const std::optional<double> b = balance(i)) ds.field("RealBalance").setAsFloat(*b);
        ds.post();
    }
    ASSERT_TRUE(ui::SaveTable(ds, "Quorvex"));
}

// The file holds these ledger cells by RecordID, read from it as the layout describes it.
void ledgerFileHolds(const std::map<int64_t, std::pair<std::optional<double>, QString>>& cells) {
    std::vector<ind::Table> tables;
    ASSERT_TRUE(ind::readDataFile(appState().DataFileName.toStdString(), tables));
    const auto ledger = std::find_if(tables.begin(), tables.end(), [](const ind::Table& t) { return t.name == "Quorvex"; });
    ASSERT_NE(ledger, tables.end());
    auto column = [&](const char* name) {
        return size_t(std::find_if(ledger->fields.begin(), ledger->fields.end(),
                                   [&](const ind::FieldInfo& f) { return f.name == name; }) -
                      ledger->fields.begin());
    };
    const size_t id = column("RecordID"), balanceAt = column("RealBalance"), remark = column("Remark");
    std::map<int64_t, std::pair<std::optional<double>, QString>> stored;
    for (const auto& row : ledger->rows)
        stored[row[id].integer] = {row[balanceAt].null ? std::nullopt : std::optional(row[balanceAt].number),
                                   gbk::toUnicode(row[remark].bytes)};
    EXPECT_EQ(stored, cells);
}

// Saves that mix a balance with other changes in one segment: a remark and a balance typed into
// rows of one segment (in both orders), balances recomputed in place beside a typed remark and a
// deleted row, and balances recomputed in a unit of work that is rolled back. Every save keeps
// what it stored and nothing else, as the file reads after reopening.
TEST_F(TableCheckTest, BalancesSavedWithOtherChangesOfTheirSegmentKeepEveryChange) {
    runCheck();
    ASSERT_NO_FATAL_FAILURE(appendNumberedEntries(1100, [](int i) { return std::optional<double>(i); }));
    Dataset ds;
    ASSERT_TRUE(ui::LoadTable(ds, "Quorvex", {}));
    const int balance = ds.fieldIndex("RealBalance");
    auto typeInto = [&](int recNo, const char* field, const QString& text) {
        ds.setRecNo(recNo);
        ds.edit();
        ds.field(field).setAsString(text);
        ds.post();
    };
    // The first segment: a remark, then a balance; the second: a balance, then a remark.
    typeInto(10, "Remark", "改十");
    typeInto(20, "RealBalance", "-20.5");
    typeInto(530, "RealBalance", "-530.5");
    typeInto(540, "Remark", "改五四〇");
    ASSERT_TRUE(ui::SaveTable(ds, "Quorvex"));
    auto expected = ledgerCells();
    EXPECT_EQ(expected.at(10).second, QStringLiteral("改十"));
    EXPECT_EQ(expected.at(20).first, -20.5);
    ledgerFileHolds(expected);

    // Balances recomputed where the rows lie, in the save that also stores a remark typed into
    // the third segment and a row deleted from the first.
    typeInto(1050, "Remark", "改一〇五〇");
    ds.setRecNo(3);
    const int64_t gone = ds.field("RecordID").asInteger();
    ds.del();
    std::vector<std::pair<int, double>> values;
    for (int pos = 0; pos < ds.recordCount(); ++pos) values.emplace_back(pos, pos * 2.0 + 0.25);
    ASSERT_TRUE(containerDataSet()->saveWithFloats(ds, "Quorvex", true, balance, values));
    expected = ledgerCells();
    EXPECT_FALSE(expected.count(gone));
    EXPECT_EQ(expected.size(), size_t(ds.recordCount()));
    for (ds.first(); !ds.eof(); ds.next())
        EXPECT_EQ(expected.at(ds.field("RecordID").asInteger()).second, ds.field("Remark").asString());
    ledgerFileHolds(expected);

    // Balances recomputed again, in a unit of work that rolls back; then a remark of the first
    // segment alone is saved by another dataset.
    {
        values.clear();
        for (int pos = 0; pos < ds.recordCount(); ++pos) values.emplace_back(pos, -1.0 * pos);
        UnitOfWork unit(*containerDataSet());
        ASSERT_TRUE(containerDataSet()->saveWithFloats(ds, "Quorvex", true, balance, values));
    }
    ds.close();
    EXPECT_EQ(ledgerCells(), expected);
    {
        Dataset other;
        ASSERT_TRUE(ui::LoadTable(other, "Quorvex", {}));
        other.setRecNo(1);
        other.edit();
        other.field("Remark").setAsString("再改");
        other.post();
        expected[other.field("RecordID").asInteger()].second = QStringLiteral("再改");
        ASSERT_TRUE(ui::SaveTable(other, "Quorvex"));
    }
    EXPECT_TRUE(containerDataSet()->verify());
    reopen();
    EXPECT_EQ(ledgerCells(), expected);
}

// The map's entries of a table as stored.
std::vector<SegmentRef> mapEntries(const char* table) {
    StoredTable stored;
    EXPECT_TRUE(containerDataSet()->readStored(table, stored));
    SegmentMap map;
    EXPECT_TRUE(decodeSegmentMap(stored.map, stored.row, map));
    return map.segments;
}

// A delete keeps the stored rows of the segments it takes rows from and lists beside each the
// rows gone, until fewer than a quarter of a segment's rows would be left: that segment, and one
// whose rows change otherwise, is written anew without them. The program and the independent
// reader read the same cells after every save; a damaged list is found by the full check.
TEST_F(TableCheckTest, DeletedRowsAreListedBesideTheirSegmentUntilTooFewAreLeft) {
    runCheck();
    ASSERT_NO_FATAL_FAILURE(appendNumberedEntries(
        1400, [](int i) { return i % 5 != 0 ? std::optional<double>(i * 1.5) : std::nullopt; }));
    const std::vector<SegmentRef> written = mapEntries("Quorvex");
    ASSERT_EQ(written.size(), 3u);
    Dataset ds;
    ASSERT_TRUE(ui::LoadTable(ds, "Quorvex", {}));
    const int balance = ds.fieldIndex("RealBalance");
    // Deletes, from the record numbers given (ascending), those `chosen` picks.
    auto deleteFrom = [&](int from, int to, const std::function<bool(int)>& chosen) {
        for (int recNo = to; recNo >= from; --recNo)
            if (chosen(recNo)) {
                ds.setRecNo(recNo);
                ds.del();
            }
    };

    // Every other row, with the balances of the rest recomputed where they lie, as the ledger
    // deletes a selection.
    deleteFrom(1, ds.recordCount(), [](int recNo) { return recNo % 2 == 0; });
    std::vector<std::pair<int, double>> values;
    for (int pos = 0; pos < ds.recordCount(); ++pos) values.emplace_back(pos, pos * 0.5 - 7);
    ASSERT_TRUE(containerDataSet()->saveWithFloats(ds, "Quorvex", true, balance, values));
    const std::vector<SegmentRef> halved = mapEntries("Quorvex");
    ASSERT_EQ(halved.size(), written.size());
    for (size_t k = 0; k < halved.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(halved[k].key, written[k].key);
        EXPECT_NE(halved[k].apartKey, written[k].apartKey);
        EXPECT_NE(halved[k].goneKey, 0);
        EXPECT_EQ(halved[k].segmentRows(), written[k].rowCount);
        EXPECT_EQ(halved[k].goneCount, written[k].rowCount / 2);
    }
    auto expected = ledgerCells();
    EXPECT_EQ(expected.size(), size_t(ds.recordCount()));
    ledgerFileHolds(expected);

    // Three of every four rows left in the first segment: it is written anew.
    const int firstSegmentRows = int(halved[0].rowCount);
    deleteFrom(1, firstSegmentRows, [](int recNo) { return recNo % 4 != 1; });
    ASSERT_TRUE(ui::SaveTable(ds, "Quorvex"));
    // A remark typed into the second segment writes it anew.
    ds.setRecNo(firstSegmentRows / 4 + 3);
    ds.edit();
    ds.field("Remark").setAsString("改");
    ds.post();
    ASSERT_TRUE(ui::SaveTable(ds, "Quorvex"));
    const std::vector<SegmentRef> rewritten = mapEntries("Quorvex");
    ASSERT_EQ(rewritten.size(), written.size());
    for (size_t k : {0, 1}) {
        SCOPED_TRACE(k);
        EXPECT_NE(rewritten[k].key, halved[k].key);
        EXPECT_EQ(rewritten[k].goneKey, 0);
        EXPECT_EQ(rewritten[k].goneCount, 0u);
    }
    EXPECT_EQ(rewritten[0].rowCount, halved[0].rowCount / 4);
    EXPECT_EQ(rewritten[1].rowCount, halved[1].rowCount);
    EXPECT_EQ(rewritten[2].key, halved[2].key);
    EXPECT_EQ(rewritten[2].goneKey, halved[2].goneKey);

    // One row of the last segment, balances left as they are: its list alone is written.
    deleteFrom(ds.recordCount(), ds.recordCount(), [](int) { return true; });
    ASSERT_TRUE(ui::SaveTable(ds, "Quorvex"));
    const std::vector<SegmentRef> last = mapEntries("Quorvex");
    ASSERT_EQ(last.size(), written.size());
    EXPECT_EQ(last[2].key, halved[2].key);
    EXPECT_EQ(last[2].apartKey, halved[2].apartKey);
    EXPECT_NE(last[2].goneKey, halved[2].goneKey);
    EXPECT_EQ(last[2].goneCount, halved[2].goneCount + 1);

    expected = ledgerCells();
    EXPECT_EQ(expected.size(), size_t(ds.recordCount()));
    for (ds.first(); !ds.eof(); ds.next())
        EXPECT_EQ(expected.at(ds.field("RecordID").asInteger()).second, ds.field("Remark").asString());
    ds.close();
    EXPECT_TRUE(containerDataSet()->verify());
    reopen();
    EXPECT_EQ(ledgerCells(), expected);
    ledgerFileHolds(expected);

    // The part written last is that list.
    expectLastPartDamagedFound(0);
}

// A file of layout 5 is read as it stands: it is raised to layout 6 by its first save, and one that
// fails the full check is left exactly as it was.
TEST_F(TableCheckTest, AFileOfLayout5IsRaisedByItsFirstSaveAndNotBeforeIt) {
    runCheck();
    const QString path = appState().DataFileName;
    releaseContainerDataSet();
    ASSERT_NO_FATAL_FAILURE(execOn(path, "PRAGMA user_version=5"));
    const QByteArray sound = fileBytes(path);
    reopen();
    EXPECT_TRUE(containerDataSet()->verify());
    releaseContainerDataSet();
    EXPECT_EQ(fileBytes(path), sound);
    reopen();
    ASSERT_NO_FATAL_FAILURE(appendNumberedEntries(3, [](int) { return std::nullopt; }));
    releaseContainerDataSet();
    EXPECT_EQ(userVersionOf(path), 6);

    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(sound), sound.size());
    }
    ASSERT_NO_FATAL_FAILURE(flipSegmentByte(path, 20));
    const QByteArray damaged = fileBytes(path);
    std::unique_ptr<DataFile> file;
    EXPECT_EQ(DataFile::openChecked(path, file).code(), Status::Code::Corrupt);
    EXPECT_FALSE(file);
    EXPECT_EQ(userVersionOf(path), 5);
    EXPECT_EQ(fileBytes(path), damaged);
}

}  // namespace
}  // namespace pelmora::storage::test
