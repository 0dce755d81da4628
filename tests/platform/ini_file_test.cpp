/*
 * Tests IniFile, which answers case-insensitive lookups of GBK-encoded section and key names. When
 * saved, it writes the file back byte for byte except for the lines an edit touched. Table-driven
 * tests write raw bytes, open an IniFile, apply edits, save, and compare the exact bytes on disk.
 * Other tests check the reading rules, lookups after edits have shifted lines, GBK round trips,
 * missing files and folders, and the one-shot ReadIniString and WriteIniString helpers. Every file
 * lives in a fresh temporary folder per test.
 */
#include "platform/ini_file.h"

#include "base/gbk.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <string>
#include <vector>

namespace pelmora::platform {
namespace {

// Expected contents are built through gbk::fromUnicode, so Chinese names compare as the same GBK
// bytes that IniFile writes.
QByteArray gbkBytes(const QString& text) {
    const std::string bytes = gbk::fromUnicode(text);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// An ASSERT here only leaves this helper; the failure is still recorded for the calling test.
void writeRaw(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// An unopenable file reads as an empty array, so a missing file matches an empty expectation.
QByteArray readRaw(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class IniFileTest : public ::testing::Test {
protected:
    // QTemporaryDir can fail to create its folder; stopping here keeps later paths from pointing
    // nowhere.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString file(const QString& name = QStringLiteral("SysParam.ini")) const {
        return dir_.filePath(name);
    }
    QTemporaryDir dir_;
};

// The bytes after a change are the bytes before with only the changed line replaced, added or
// removed; each line keeps its own line break and added lines take the file's first one.
TEST_F(IniFileTest, ChangesOnlyTheAffectedLine) {
    const QByteArray xin = gbkBytes(QStringLiteral("新"));
    const QByteArray server = gbkBytes(QStringLiteral("升级服务器1"));
    // Each case pairs raw bytes before, one edit, and the exact bytes expected after save. In the
    // first case, the rewritten line drops its blanks and quotes but keeps the file's own spelling
    // of the key.
    const struct {
        const char* name;
        QByteArray before;
        std::function<void(IniFile&)> change;
        QByteArray after;
    } cases[] = {
        {"replaces the key's line, keeping its spelling and every other line",
         "; header\r\nloose=1\r\n\r\n[Public]\r\n; note\r\nA = 1\r\n  Name = \"old\" \r\n\r\n"
         "[User:1]\r\nName=x\r\n",
         [](IniFile& f) { f.writeString("public", "NAME", QStringLiteral("新")); },
         "; header\r\nloose=1\r\n\r\n[Public]\r\n; note\r\nA = 1\r\nName=" + xin +
             "\r\n\r\n[User:1]\r\nName=x\r\n"},
        {"adds a missing key after its section's last key, not at the end of the file",
         "[A]\r\na=1\r\n\r\n; about B\r\n[B]\r\nb=1\r\n",
         [](IniFile& f) { f.writeString("A", "c", "3"); },
         "[A]\r\na=1\r\nc=3\r\n\r\n; about B\r\n[B]\r\nb=1\r\n"},
        {"adds the first key of a section right after its header", "[A]\r\n\r\n[B]\r\n",
         [](IniFile& f) { f.writeString("a", "k", "v"); }, "[A]\r\nk=v\r\n\r\n[B]\r\n"},
        {"appends a missing section right after the last line", "[A]\r\na=1\r\n",
         [](IniFile& f) { f.writeString("vorn", QStringLiteral("升级服务器1"), "x"); },
         "[A]\r\na=1\r\n[vorn]\r\n" + server + "=x\r\n"},
        {"starts an empty file with CRLF lines", "",
         [](IniFile& f) { f.writeString("A", "k", "v"); }, "[A]\r\nk=v\r\n"},
        {"keeps LF line breaks", "[A]\na=1\n\n[B]\n",
         [](IniFile& f) {
             // b lands after a=1 in section A. Section C is new and goes after the last line,
             // using LF because that is the file's first line break.
             f.writeString("A", "b", "2");
             f.writeString("C", "c", "3");
         },
         "[A]\na=1\nb=2\n\n[B]\n[C]\nc=3\n"},
        {"keeps each line's own break in a mixed file", "[A]\r\na=1\n[B]\r\n",
         [](IniFile& f) { f.writeString("A", "b", "2"); }, "[A]\r\na=1\nb=2\r\n[B]\r\n"},
        {"keeps a missing final break when the last line is replaced", "[A]\r\na=1",
         [](IniFile& f) { f.writeString("A", "a", "2"); }, "[A]\r\na=2"},
        {"ends the old last line before a line added after it", "[A]\na=1",
         [](IniFile& f) { f.writeString("A", "b", "2"); }, "[A]\na=1\nb=2\n"},
        {"writes to the first of duplicate keys and sections",
         "[A]\r\nk=1\r\nk=2\r\n[a]\r\nk=3\r\n",
         [](IniFile& f) { f.writeString("A", "K", "9"); },
         "[A]\r\nk=9\r\nk=2\r\n[a]\r\nk=3\r\n"},
        {"never matches keys before the first section or in comments",
         "k=0\r\n[A]\r\n;k=1\r\n",
         [](IniFile& f) { f.writeString("A", "k", "2"); }, "k=0\r\n[A]\r\nk=2\r\n;k=1\r\n"},
        {"writes a value's blanks as given", "[A]\r\n",
         [](IniFile& f) { f.writeString("A", "k", " v "); }, "[A]\r\nk= v \r\n"},
        {"turns line breaks into blanks", "",
         [](IniFile& f) { f.writeString("A\nB", "k\r\n1", "x\r\ny\nz\r"); },
         "[A B]\r\nk 1=x y z \r\n"},
        {"keeps a UTF-8 byte order mark", "\xEF\xBB\xBF[A]\r\na=1\r\n",
         [](IniFile& f) { f.writeString("A", "a", "2"); }, "\xEF\xBB\xBF[A]\r\na=2\r\n"},
        {"deletes only the key's line", "[A]\r\na=1\r\nb=2\r\n; c\r\n[B]\r\na=1\r\n",
         [](IniFile& f) { f.deleteKey("a", "A"); }, "[A]\r\nb=2\r\n; c\r\n[B]\r\na=1\r\n"},
        {"leaves the file alone when deleting a missing key or section", "[A]\r\na=1\r\n",
         [](IniFile& f) {
             // Key b is absent from A; the next call names a section that does not exist. Neither
             // call may change a byte.
             f.deleteKey("A", "b");
             f.deleteKey("B", "a");
         },
         "[A]\r\na=1\r\n"},
        {"ignores an empty section or key name", "[A]\r\n",
         [](IniFile& f) {
             // An empty section name writes nothing. A key of only blanks counts as empty after
             // trimming, so it writes nothing either.
             f.writeString("", "k", "v");
             f.writeString("A", " ", "v");
         },
         "[A]\r\n"},
    };
    // Every case reuses one path; opening with WriteOnly truncates, so no bytes from the previous
    // case remain.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeRaw(file(), c.before);
        IniFile ini(file());
        c.change(ini);
        ASSERT_TRUE(ini.save());
        EXPECT_EQ(readRaw(file()), c.after);
    }
}

TEST_F(IniFileTest, ReadsValuesAsTheProgramExpects) {
    // The content covers several rules. Names are trimmed, and values are trimmed unless quoted.
    // An unmatched quote is kept. The value starts after the first '='. Keys before any section or
    // in comments never match. Text after ']' is ignored, and only the first section of a name is
    // searched. It also holds GBK names whose second byte is ']' or a letter, so matching must
    // treat GBK characters whole.
    const QByteArray content =
        "loose=0\r\n; k=comment\r\n[Public]\r\n  Name  =  " + gbkBytes(QStringLiteral("张三")) +
        "  \r\nQuoted=\"  with blanks  \"\r\nHalf=\"open\r\nUrl=http://a/b?c=d=e\r\n"
        "Dup=first\r\nDUP=second\r\nnoequals\r\n;Commented=1\r\nEmpty=\r\n[public]\r\nOther=x\r\n"
        "[ " + gbkBytes(QStringLiteral("收入Source0")) + " ] trailing text\r\n" +
        gbkBytes(QStringLiteral("名称=工资")) + "\r\n[" + gbkBytes(QStringLiteral("註")) +
        "]\r\nk=bracket as second byte\r\n[" + gbkBytes(QStringLiteral("丄")) +
        "]\r\nk=letter as second byte\r\n";
    writeRaw(file(), content);
    const IniFile ini(file());
    // A read returning def marks a miss, which lets hasKey be checked against the same table.
    const QString def = QStringLiteral("<def>");
    const struct {
        QString section;
        QString key;
        QString expected;
    } cases[] = {
        {"Public", "Name", QStringLiteral("张三")},
        {"PUBLIC", "nAME", QStringLiteral("张三")},
        {" Public ", " Name ", QStringLiteral("张三")},
        {"Public", "Quoted", "  with blanks  "},
        {"Public", "Half", "\"open"},
        {"Public", "Url", "http://a/b?c=d=e"},
        {"Public", "dup", "first"},
        {"Public", "Empty", ""},
        {"Public", "noequals", def},
        {"Public", "Commented", def},
        {"Public", ";Commented", def},
        {"Public", "Other", def},
        {"Public", "loose", def},
        {"", "loose", def},
        {QStringLiteral("收入source0"), QStringLiteral("名称"), QStringLiteral("工资")},
        {QStringLiteral("註"), "k", "bracket as second byte"},
        {QStringLiteral("丄"), "k", "letter as second byte"},
        {QStringLiteral("乤"), "k", def},  // the same first byte, second byte 'a' instead of 'A'
        {"Missing", "Name", def},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.section + "/" + c.key).toStdString());
        EXPECT_EQ(ini.readString(c.section, c.key, def), c.expected);
        EXPECT_EQ(ini.hasKey(c.section, c.key), c.expected != def);
    }
    // Sections are listed once each, in file order, with their first spelling; the later [public]
    // adds nothing.
    EXPECT_EQ(ini.sections(), QStringList({"Public", QStringLiteral("收入Source0"),
                                           QStringLiteral("註"), QStringLiteral("丄")}));
    // Only the first Public section's keys are listed, each once. Lines without '=' and commented
    // keys are left out.
    EXPECT_EQ(ini.keys("public"),
              QStringList({"Name", "Quoted", "Half", "Url", "Dup", "Empty"}));
    EXPECT_TRUE(ini.keys("Missing").isEmpty());
}

// Lines added or removed in one section move every line after them: look-ups made after each
// change must find the keys where they now are.
TEST_F(IniFileTest, LookupsFollowEveryChangeInMemory) {
    writeRaw(file(), "[A]\r\nk1=1\r\n[B]\r\nk2=2\r\n[C]\r\nk3=3\r\n");
    IniFile ini(file());
    EXPECT_EQ(ini.readString("C", "k3"), "3");
    // Adding a line to A moves every line of B and C down by one; the reads that follow check that
    // lookups still land.
    ini.writeString("A", "added", "x");
    EXPECT_EQ(ini.readString("A", "added"), "x");
    EXPECT_EQ(ini.readString("B", "k2"), "2");
    EXPECT_EQ(ini.readString("C", "K3"), "3");
    // Removing a line moves them back up by one.
    ini.deleteKey("A", "k1");
    EXPECT_FALSE(ini.hasKey("A", "k1"));
    EXPECT_EQ(ini.readString("b", "k2"), "2");
    ini.writeString("B", "k2", "two");
    ini.writeString("D", "k4", "4");
    // k1 comes back at the end of A, after "added", since an added key follows the section's last
    // key.
    ini.writeString("A", "k1", "one");
    EXPECT_EQ(ini.keys("A"), QStringList({"added", "k1"}));
    EXPECT_EQ(ini.sections(), QStringList({"A", "B", "C", "D"}));
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } expected[] = {{"A", "k1", "one"},
                    {"A", "added", "x"},
                    {"B", "k2", "two"},
                    {"C", "k3", "3"},
                    {"D", "k4", "4"}};
    for (const auto& e : expected)
        EXPECT_EQ(ini.readString(e.section, e.key), e.value) << e.section << "/" << e.key;
    ASSERT_TRUE(ini.save());
    // A fresh read from disk shows that the saved bytes parse to the same values as memory held.
    const IniFile reread(file());
    for (const auto& e : expected)
        EXPECT_EQ(reread.readString(e.section, e.key), e.value) << e.section << "/" << e.key;
}

TEST_F(IniFileTest, RoundTripsChineseNamesAsGbkBytes) {
    const struct {
        QString section;
        QString key;
        QString value;
    } entries[] = {
        {"User:1", "BackGroundFile", QStringLiteral("背景.jpg")},
        {QStringLiteral("收入Source0"), QStringLiteral("名称"), QStringLiteral("工资 奖金")},
        {"vorn", QStringLiteral("升级服务器1"), "http://update.example/a=b"},
    };
    {
        // The IniFile sits in its own scope, so it is gone before the bytes are read.
        IniFile ini(file());
        for (const auto& e : entries) {
            ini.writeString(e.section, e.key, e.value);
        }
        ASSERT_TRUE(ini.save());
    }
    QByteArray expected;
    for (const auto& e : entries) {
        expected += "[" + gbkBytes(e.section) + "]\r\n" + gbkBytes(e.key) + "=" +
                    gbkBytes(e.value) + "\r\n";
    }
    EXPECT_EQ(readRaw(file()), expected);
    // Saving leaves exactly one file in the folder.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList({"SysParam.ini"}));

    const IniFile reread(file());
    for (const auto& e : entries) {
        EXPECT_EQ(reread.readString(e.section, e.key), e.value);
    }
    EXPECT_EQ(reread.sections(),
              QStringList({"User:1", QStringLiteral("收入Source0"), "vorn"}));
    // VORN finds the section written as vorn, and its GBK key comes back intact.
    EXPECT_EQ(reread.keys("VORN"), QStringList({QStringLiteral("升级服务器1")}));
}

TEST_F(IniFileTest, MissingFileReadsEmptyAndSaveCreatesIt) {
    // The file does not exist, so every lookup falls back to its default.
    const IniFile empty(file());
    EXPECT_EQ(empty.path(), file());
    EXPECT_TRUE(empty.sections().isEmpty());
    EXPECT_EQ(empty.readString("Public", "Name", "d"), "d");
    EXPECT_FALSE(empty.hasKey("Public", "Name"));
    // Saving an unchanged, missing file creates it empty.
    ASSERT_TRUE(empty.save());
    EXPECT_TRUE(QFile::exists(file()));
    EXPECT_EQ(readRaw(file()), QByteArray());
}

TEST_F(IniFileTest, SaveIntoMissingFolderFailsAndKeepsTheValueInMemory) {
    const QString path = dir_.filePath("SysCfg/SysParam.ini");
    IniFile ini(path);
    ini.writeString("Public", "Name", "x");
    // Saving fails when the folder is missing; the folder is not created, and the value stays
    // readable in memory.
    EXPECT_FALSE(ini.save());
    EXPECT_EQ(ini.readString("Public", "Name"), "x");
    EXPECT_FALSE(QDir(dir_.filePath("SysCfg")).exists());
}

TEST_F(IniFileTest, OneShotHelpersReadAndWriteThroughTheFile) {
    WriteIniString(file(), "User:1", "DefaultAccount", "7");
    // The section "user:1" matches the existing "User:1", so the key is added there rather than in
    // a new section.
    WriteIniString(file(), "user:1", "DefaultMember", "2");
    EXPECT_EQ(readRaw(file()), "[User:1]\r\nDefaultAccount=7\r\nDefaultMember=2\r\n");
    EXPECT_EQ(ReadIniString(file(), "USER:1", "defaultaccount", "0"), "7");
    EXPECT_EQ(ReadIniString(file(), "User:2", "DefaultAccount", "0"), "0");

    // Writing under a missing folder changes nothing on disk, so the later read returns its
    // default.
    const QString unwritable = dir_.filePath("missing/a.ini");
    WriteIniString(unwritable, "A", "k", "v");
    EXPECT_EQ(ReadIniString(unwritable, "A", "k", "d"), "d");
}

}  // namespace
}  // namespace pelmora::platform
