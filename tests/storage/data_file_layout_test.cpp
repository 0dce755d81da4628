// The data file's layout as docs/data-file.md describes it: read back by a reader written from
// that document alone, after the table check of a new file and after many saves; and files of the
// old layout converted at their first opening.

#include <gtest/gtest.h>

#include <QFile>
#include <random>

#include "independent_reader.h"
#include "storage/catalogue.h"
#include "table_check_fixture.h"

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
    ASSERT_TRUE(LoadTable(ds, t.name, {}, t.compressed));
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
        const bool compressed = name != "NoteMainNew";
        Dataset ds;
        ASSERT_TRUE(LoadTable(ds, name, {}, compressed));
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
        ASSERT_TRUE(SaveTable(ds, name, compressed));
    }
    EXPECT_TRUE(containerDataSet()->verify());
    reopen();
    expectReadableIndependently(appState().DataFileName, tableCount);
    EXPECT_GT(count("Quorvex"), 1500);  // several segments
}

// The fixture was written by the program's previous storage (whole images in the container rows,
// with and without segment maps, one table uncompressed).
TEST_F(TableCheckTest, AFileOfTheOldLayoutIsConvertedOnceAtItsFirstOpening) {
    releaseContainerDataSet();
    const QString path = appState().DataFileName;
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(PELMORA_FIXTURES_DIR "/data-files/layout1.FDB", path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);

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
    releaseContainerDataSet();
    const QString path = appState().DataFileName;
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(PELMORA_FIXTURES_DIR "/data-files/layout1.FDB", path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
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
    EXPECT_EQ(stored.map, std::string("\x02\x2F\x00", 3));
    ds.append();
    ds.field("Name").setAsString("ab");
    ds.field("Money").setAsFloat(1.5);
    ds.post();
    ds.append();
    ds.post();
    ASSERT_TRUE(SaveTable(ds, "Example"));
    ASSERT_TRUE(containerDataSet()->readStored("Example", stored));
    ASSERT_EQ(stored.segments.size(), 1u);
    SegmentMap map;
    ASSERT_TRUE(decodeSegmentMap(stored.map, map));
    EXPECT_EQ(stored.map, std::string("\x02\x2F\x01", 3) + char(map.segments[0].key) +
                              std::string("\x02\x0F", 2));
    QByteArray rows;
    ASSERT_TRUE(ZDecompressStream(QByteArray::fromStdString(stored.segments[0]), rows));
    EXPECT_EQ(rows.toHex(' ').toUpper(), "00 02 02 61 62 00 00 00 00 00 00 F8 3F 06 04");
}

}  // namespace
}  // namespace pelmora::storage::test
