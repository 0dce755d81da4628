/*
 * Tests for DocumentBook and the attachment helpers, checked against what is stored in the data
 * file. The fixture prepares the documents table and the attachments table for user 2 and builds a
 * book over the `docs` and `files` datasets, which the tests then read directly. Scripted seams
 * stand in for the clock, the question boxes and the program launcher. The tests cover the first
 * node and new nodes, converting a table without UserNum, the attachment size limit and size
 * texts, safe names, private viewed copies and their removal, deleting a branch, and search by
 * characters.
 */
#include "documents/documents.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextDocument>
#include <QUrl>

#include "platform/rtf.h"
#include "storage/app_state.h"
#include "support/data_file_fixture.h"
#include "support/scripted_seams.h"
#include "ui/table_reports.h"

namespace pelmora::tools {
namespace {

using engine::Dataset;

// Produces real RTF markup, so the search test can check that only the plain text, not the markup,
// is searched.
QByteArray rtfOf(const QString& text) {
    QTextDocument doc;
    doc.setPlainText(text);
    return rtf::write(doc);
}

class DocumentsTest : public test::DataFileTest {
protected:
    void SetUp() override {
        DataFileTest::SetUp();
        setAppFolders(dir.path() + QStringLiteral("/"));
        // The global user and the book's user are both 2. Legacy rows converted to user 1
        // therefore belong to a different user.
        appState().CurrentUserNum = 2;
        // The base SetUp runs first because the table is prepared in the data file it creates.
        ASSERT_TRUE(PrepareDataManageTable());
        test::createCatalogueTable(kAccessoriesTable);
    }
    void TearDown() override {
        appState() = AppState{};
        DataFileTest::TearDown();
    }

    // A file of `size` bytes in the test folder.
    QString fileOfSize(const QString& name, qint64 size) {
        // Fills the file with `size` bytes of 'x'; the file is closed when `f` goes out of scope.
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
        return path;
    }

    // The stored rows of a table, read back from the data file.
    int storedRows(const char* table, const QString& filter) {
        // Reads the data file rather than the in-memory datasets, so only saved rows are counted.
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, table, filter));
        return ds.recordCount();
    }

    test::ScopedSeams seams;
    Dataset docs, files;
    // Declared after `docs` and `files`, so both exist when the book is built over them.
    DocumentBook book{docs, files, 2};
};

TEST_F(DocumentsTest, FirstOpeningGivesOneNodeAndNewNodesHangWhereAsked) {
    // Opening an empty table for the user creates one node, dated by the scripted clock.
    ASSERT_TRUE(book.open());
    ASSERT_EQ(docs.recordCount(), 1);
    EXPECT_EQ(docs.field("Title").asString(), kNewNodeTitle);
    EXPECT_EQ(docs.field("AddDateTime").asQDateTime(), seams.clock.now());
    EXPECT_EQ(docs.field("UserNum").asInteger(), 2);
    const int first = book.currentNodeId();

    // addNode(true) adds a child of the current node; addNode(false) adds a sibling. After the
    // first call the current node is the child, so the sibling also hangs under `first`.
    ASSERT_TRUE(book.addNode(true));
    EXPECT_EQ(docs.field("ParentNodeID").asInteger(), first);
    EXPECT_TRUE(docs.field("AddDateTime").isNull()) << "only the first node gets a date";
    const int child = book.currentNodeId();
    ASSERT_TRUE(book.addNode(false));
    EXPECT_EQ(docs.field("ParentNodeID").asInteger(), first) << "a sibling of the child";
    EXPECT_NE(book.currentNodeId(), child);
    // All three nodes are stored under UserNum 2.
    EXPECT_EQ(storedRows(kDataManageTable, QStringLiteral("UserNum=2")), 3);

    Dataset again, againFiles;
    DocumentBook reopened(again, againFiles, 2);
    // Reopening with rows present must not create another first node.
    ASSERT_TRUE(reopened.open());
    EXPECT_EQ(again.recordCount(), 3) << "no second first node";
}

TEST_F(DocumentsTest, AUserWithoutNodesAddsATopLevelNode) {
    ASSERT_TRUE(book.open());
    // Deleting the only row leaves the user without nodes, so even addNode(true) has no parent and
    // the new node gets parent 0.
    docs.del();
    ASSERT_TRUE(book.addNode(true));
    EXPECT_EQ(docs.field("ParentNodeID").asInteger(), 0);
}

// The layout before users existed is converted once; every row keeps its NodeID so that the
// tree and the attachments still hold together, and new nodes are numbered past them.
TEST_F(DocumentsTest, LegacyLayoutKeepsItsIdsAndBelongsToUserOne) {
    // The table is rebuilt in the older layout: the same fields without UserNum, holding nodes 3
    // and 7, where 7 hangs under 3.
    ASSERT_TRUE(storage::containerDataSet()->deleteTable(kDataManageTable));
    std::vector<engine::FieldDef> legacy;
    for (const engine::FieldDef& f : storage::tableDef(kDataManageTable).fields)
        if (f.name != "UserNum") legacy.push_back(f);
    Dataset old;
    old.setFieldDefs(legacy);
    old.createDataSet();
    ui::EnsureTable(old, kDataManageTable, QStringLiteral("资料管理"));
    for (auto [id, parent, title] : {std::tuple{3, 0, "家庭"}, std::tuple{7, 3, "保险"}}) {
        old.append();
        old.field("NodeID").setAsInteger(id);
        old.field("ParentNodeID").setAsInteger(parent);
        old.field("Title").setAsString(QString::fromUtf8(title));
        old.post();
    }
    ASSERT_TRUE(ui::SaveTable(old, kDataManageTable));

    // Preparing the table adds UserNum, keeps NodeID and ParentNodeID and gives every old row user
    // 1.
    ASSERT_TRUE(PrepareDataManageTable());
    Dataset converted;
    ASSERT_TRUE(ui::LoadTable(converted, kDataManageTable, QString()));
    ASSERT_GE(converted.fieldIndex("UserNum"), 0);
    ASSERT_TRUE(converted.locate("Title", QStringLiteral("保险")));
    EXPECT_EQ(converted.field("NodeID").asInteger(), 7);
    EXPECT_EQ(converted.field("ParentNodeID").asInteger(), 3);
    EXPECT_EQ(converted.field("UserNum").asInteger(), 1);
    ASSERT_TRUE(PrepareDataManageTable()) << "a second opening changes nothing";

    Dataset userOne, userOneFiles;
    DocumentBook first(userOne, userOneFiles, 1);
    ASSERT_TRUE(first.open());
    EXPECT_EQ(userOne.recordCount(), 2);
    ASSERT_TRUE(first.addNode(false));
    // The next id must be above the largest kept id, 7, so it cannot clash with an old node.
    EXPECT_GT(first.currentNodeId(), 7);
}

TEST_F(DocumentsTest, AttachmentsUpTo204800BytesAreStored) {
    ASSERT_TRUE(book.open());
    const int node = book.currentNodeId();
    ASSERT_TRUE(book.loadAttachments(node));
    // 204800 bytes, that is 200 × 1024, is the largest accepted size; one byte more is refused
    // with kAttachmentTooLarge.
    EXPECT_TRUE(book.addAttachment(node, fileOfSize(QStringLiteral("exact.bin"), 204800)));
    EXPECT_TRUE(seams.prompter.asked.empty());
    EXPECT_FALSE(book.addAttachment(node, fileOfSize(QStringLiteral("over.bin"), 204801)));
    EXPECT_EQ(seams.prompter.texts(), QStringList{kAttachmentTooLarge});
    // Only the accepted file is stored for the node.
    EXPECT_EQ(storedRows(kAccessoriesTable, QStringLiteral("DataID=%1").arg(node)), 1);
    ASSERT_TRUE(files.locate("FileName", QStringLiteral("exact.bin")));
    // 204800 / 1024 = 200, shown as "200.00K".
    EXPECT_EQ(files.field("FileSize").asString(), "200.00K");
    EXPECT_EQ(files.field("FileContent").asBytes().size(), 204800u);
}

TEST_F(DocumentsTest, SizeTextsAndSafeNames) {
    // Below 1024 the size is in bytes; 1024 gives "1.00K"; 1048576 = 1024 × 1024 gives "1.00M".
    EXPECT_EQ(AttachmentSizeText(1023), "1023B");
    EXPECT_EQ(AttachmentSizeText(1024), "1.00K");
    EXPECT_EQ(AttachmentSizeText(1048576), "1.00M");
    // Both "\\" and "/" count as folder separators, and only the last part is kept. A name left as
    // ".." or empty becomes "附件".
    EXPECT_EQ(SafeAttachmentName(QStringLiteral("..\\..\\evil.exe")), "evil.exe");
    EXPECT_EQ(SafeAttachmentName(QStringLiteral("/etc/passwd")), "passwd");
    EXPECT_EQ(SafeAttachmentName(QStringLiteral("a/..")), "附件");
    EXPECT_EQ(SafeAttachmentName(QString()), "附件");
}

// "查看" writes a private copy without folders in its name and opens it; a failed write opens
// nothing (no stale copy), and a file no program opens is reported.
TEST_F(DocumentsTest, ViewingWritesAPrivateCopyAndOpensOnlyWhatWasWritten) {
    ASSERT_TRUE(book.open());
    const int node = book.currentNodeId();
    ASSERT_TRUE(book.loadAttachments(node));
    ASSERT_TRUE(book.addAttachment(node, fileOfSize(QStringLiteral("bill.txt"), 10)));
    // The stored name is changed to one with folder parts, so the copy's name must lose them.
    files.edit();
    files.field("FileName").setAsString(QStringLiteral("..\\..\\bill.txt"));
    files.post();
    const int id = files.field("RecordID").asInteger();

    const QString viewed = book.viewAttachment(id);
    ASSERT_EQ(viewed, DocumentBook::viewFolder() + QStringLiteral("bill.txt"));
    EXPECT_TRUE(viewed.startsWith(dir.path()));
    EXPECT_EQ(QFileInfo(viewed).size(), 10);
    // Masking with 0x7777 keeps the permission bits; the copy is readable and writable by its
    // owner alone.
    EXPECT_EQ(QFile::permissions(viewed) & 0x7777, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_EQ(seams.launcher.urls, QStringList{QUrl::fromLocalFile(viewed).toString()});

    // A copy cannot be written (a folder stands where the file goes): nothing is opened.
    ASSERT_TRUE(QFile::remove(viewed));
    // A folder with the copy's name makes the write fail, so no file can be opened.
    ASSERT_TRUE(QDir().mkdir(viewed));
    EXPECT_EQ(book.viewAttachment(id), QString());
    EXPECT_EQ(seams.launcher.urls.size(), 1);
    // The launcher still holds only the first URL, and the failure is reported with
    // kAttachmentWriteFailed.
    EXPECT_EQ(seams.prompter.texts(), QStringList{kAttachmentWriteFailed});
}

TEST_F(DocumentsTest, AFileNoProgramOpensIsReported) {
    ASSERT_TRUE(book.open());
    const int node = book.currentNodeId();
    ASSERT_TRUE(book.loadAttachments(node));
    ASSERT_TRUE(book.addAttachment(node, fileOfSize(QStringLiteral("x.unknown"), 3)));
    // The launcher reports failure, so viewing returns an empty path and reports it once.
    seams.launcher.succeeds = false;
    EXPECT_EQ(book.viewAttachment(files.field("RecordID").asInteger()), QString());
    ASSERT_EQ(seams.prompter.asked.size(), 1u);
    EXPECT_TRUE(seams.prompter.asked[0].text.startsWith(QStringLiteral("没有可以打开该文件的程序")));
    // The copy written for the failed launch is removed again.
    EXPECT_TRUE(QDir(DocumentBook::viewFolder()).isEmpty()) << "no copy stays behind in clear";
}

// Each user's viewed copies lie in a folder of his own, readable by nobody else, and are gone
// when he logs out; the program's exit (or the next start after a crash) removes them all.
TEST_F(DocumentsTest, ViewedCopiesAreTheirUsersAloneAndRemovedWhenHeLeaves) {
    ASSERT_TRUE(book.open());
    const int node = book.currentNodeId();
    ASSERT_TRUE(book.loadAttachments(node));
    ASSERT_TRUE(book.addAttachment(node, fileOfSize(QStringLiteral("bill.txt"), 4)));
    const int id = files.field("RecordID").asInteger();
    const QString mine = book.viewAttachment(id);
    ASSERT_FALSE(mine.isEmpty());
    const QFileInfo folder(QFileInfo(mine).path());
    // The copy lies in a folder named after user 2, inside a folder named "Tmp".
    EXPECT_EQ(folder.fileName(), QStringLiteral("2"));
    EXPECT_EQ(QFileInfo(folder.path()).fileName(), QStringLiteral("Tmp"));
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                           QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    EXPECT_EQ(QFile::permissions(folder.filePath()) & 0x7777, ownerOnly);
    EXPECT_EQ(QFile::permissions(folder.path()) & 0x7777, ownerOnly);

    // Only the global user changes, not the book's, and the next copy goes to a different folder;
    // the folder follows the logged-in user.
    appState().CurrentUserNum = 3;
    const QString his = book.viewAttachment(id);
    ASSERT_FALSE(his.isEmpty());
    EXPECT_NE(QFileInfo(his).path(), QFileInfo(mine).path());

    // Removing user 2's copies leaves user 3's in place. Removing all of them then deletes the
    // whole "Tmp" folder.
    RemoveViewedAttachments(2);
    EXPECT_FALSE(QFileInfo::exists(mine));
    EXPECT_TRUE(QFileInfo::exists(his)) << "only the user who left loses his copies";
    RemoveAllViewedAttachments();
    EXPECT_FALSE(QFileInfo::exists(folder.path()));
}

TEST_F(DocumentsTest, DeletingABranchRemovesEveryAttachmentOfIt) {
    ASSERT_TRUE(book.open());
    const int top = book.currentNodeId();
    ASSERT_TRUE(book.addNode(true));
    const int child = book.currentNodeId();
    // The top node is made current again, so the sibling added next is a second top-level node.
    docs.locate("NodeID", engine::Value(top));
    ASSERT_TRUE(book.addNode(false));  // a second top-level node, outside the branch
    const int outside = book.currentNodeId();
    for (int node : {top, child, outside}) {
        ASSERT_TRUE(book.loadAttachments(node));
        ASSERT_TRUE(book.addAttachment(node, fileOfSize(QStringLiteral("f.txt"), 5)));
    }
    const QStringList branch{QString::number(top), QString::number(child)};
    // The callback deletes the node rows of the branch. The attachments of `top` and `child` must
    // go with them, while `outside` keeps its one attachment.
    ASSERT_TRUE(book.deleteBranch(branch, [&] {
        for (const QString& id : branch)
            if (docs.locate("NodeID", engine::Value(id.toInt()))) docs.del();
    }));
    EXPECT_EQ(storedRows(kAccessoriesTable, QStringLiteral("UserNum=2")), 1);
    EXPECT_EQ(storedRows(kAccessoriesTable, QStringLiteral("DataID=%1").arg(outside)), 1);
    EXPECT_EQ(storedRows(kDataManageTable, QStringLiteral("NodeID=%1").arg(top)), 0);
}

// The search looks at the title followed by the plain text, in characters: a word across the
// title's end is found, GBK bytes of two neighbouring characters never match a third.
TEST_F(DocumentsTest, SearchComparesCharacters) {
    ASSERT_TRUE(book.open());
    // The first node gets RTF content and the title "中", so "中文" exists only across the end of the
    // title and the start of the text.
    ASSERT_TRUE(book.saveContent(rtfOf(QStringLiteral("文资料"))));
    docs.edit();
    docs.field("Title").setAsString(QStringLiteral("中"));
    docs.post();
    const int first = book.currentNodeId();
    ASSERT_TRUE(book.addNode(false));
    // The second node's content is not RTF, and its text is still searched.
    ASSERT_TRUE(book.saveContent(QByteArray("plain text 保险单")));

    const struct {
        QString keyword;
        std::vector<int> found;
    } cases[] = {
        {QStringLiteral("中文"), {first}},  // across the end of the title
        {QStringLiteral("形"), {}},         // GBK D0 CE lies inside "中文" (D6 D0 CE C4)
        {QStringLiteral("保险"), {book.currentNodeId()}},
        {QStringLiteral("资料"), {first}},
        {QStringLiteral("rtf"), {}},  // the markup is not searched
        {QString(), {}},
    };
    for (const auto& c : cases) {
        std::vector<int> found;
        // Hits are compared in the order the search returns them.
        for (const DocumentHit& hit : book.search(c.keyword)) found.push_back(hit.nodeId);
        EXPECT_EQ(found, c.found) << c.keyword.toStdString();
    }
}

}  // namespace
}  // namespace pelmora::tools
