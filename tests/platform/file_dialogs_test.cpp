/*
 * Tests which folder each file dialog starts in. The fixture points HOME and XDG_CONFIG_HOME at a
 * temporary directory, so the test decides whether a documents folder exists. ScopedSeams stands
 * in for the dialogs: it records each call's start location in files.calls and returns the entries
 * of files.paths as the user's choice. The chooser remembers the last chosen location across
 * ChooseFileToOpen, ChooseFileToSave, ChooseFolder and ChooseFileAndTypeToSave, and that memory
 * lasts only for one ScopedSeams scope.
 */
#include "platform/file_dialogs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "support/scripted_seams.h"

namespace pelmora::platform {
namespace {

using test::ScopedSeams;

// A home folder of the test's own, with or without a documents folder.
class FileDialogsTest : public ::testing::Test {
protected:
    // ASSERT here stops the test when the temporary home could not be created. Both variables are
    // saved before being overwritten so that TearDown can restore them.
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        savedHome = qgetenv("HOME");
        savedConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    }
    void TearDown() override {
        qputenv("HOME", savedHome);
        // qgetenv gives an empty array both for an unset and for an empty variable, so such a
        // value is unset again rather than left empty. HOME is always restored.
        if (savedConfig.isEmpty()) qunsetenv("XDG_CONFIG_HOME");
        else qputenv("XDG_CONFIG_HOME", savedConfig);
    }
    // mkpath also creates missing parents and succeeds for an existing folder. The EXPECT records
    // a failure without ending the test, and the absolute path is returned for comparison.
    QString folder(const char* name) {
        const QString path = home.filePath(QString::fromUtf8(name));
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }

    QTemporaryDir home;
    QByteArray savedHome;
    QByteArray savedConfig;
};

// Before any choice a dialog starts in the folder proposed, else in the documents folder, else
// at home; never in the working folder.
TEST_F(FileDialogsTest, ADialogStartsInTheProposedOrTheDocumentsFolderUntilSomethingIsChosen) {
    ScopedSeams seams;
    // No paths are scripted, so the dialog returns empty; with no Documents folder yet, it starts
    // at home.
    EXPECT_EQ(ChooseFileToOpen(QStringLiteral("导入"), QStringLiteral("CSV文件(*.csv)|*.csv")),
              QString());
    EXPECT_EQ(seams.files.calls.back().dir, home.path()) << "no documents folder: home";

    const QString documents = folder("Documents");
    const QString backups = folder("备份");
    const struct {
        QString proposed;
        QString start;
    } cases[] = {
        {QString(), documents},
        {backups, backups},
        {home.filePath(QStringLiteral("missing")), documents},
        {QStringLiteral("relative"), documents},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.proposed.toStdString());
        ChooseFileToOpen(QStringLiteral("打开"), QStringLiteral("所有文件(*.*)|*.*"), c.proposed);
        EXPECT_EQ(seams.files.calls.back().dir, c.start);
    }
    EXPECT_NE(seams.files.calls.back().dir, QDir::currentPath());
    ChooseFileToSave(QStringLiteral("保存"), QStringLiteral("收支记录.xlsx"), QString());
    // A save dialog's start location is its folder joined with the proposed file name.
    EXPECT_EQ(seams.files.calls.back().dir, documents + QStringLiteral("/收支记录.xlsx"));
    ChooseFileAndTypeToSave(QStringLiteral("保存"), QString(), QString());
    EXPECT_EQ(seams.files.calls.back().dir, documents) << "no name proposed";
}

// After a choice, every dialog starts where the last file or folder was chosen, also one with a
// folder of its own to propose; a new chooser starts afresh.
TEST_F(FileDialogsTest, EveryDialogStartsWhereTheLastChoiceWasMade) {
    const QString documents = folder("Documents");
    const QString sheets = folder("表格");
    const QString exports = folder("导出");
    {
        ScopedSeams seams;
        // A chosen file makes its folder the remembered location. The next open dialog starts in
        // the sheets folder even though it proposes documents.
        seams.files.paths = {sheets + QStringLiteral("/收支.csv")};
        ChooseFileToOpen(QStringLiteral("导入"), QString());
        ChooseFileToOpen(QStringLiteral("打开"), QString(), documents);
        EXPECT_EQ(seams.files.calls.back().dir, sheets);
        ChooseFileToSave(QStringLiteral("保存附件"), QStringLiteral("保单.pdf"), QString());
        EXPECT_EQ(seams.files.calls.back().dir, sheets + QStringLiteral("/保单.pdf"));

        // A chosen folder is remembered as itself rather than its parent.
        seams.files.paths = {exports};
        EXPECT_EQ(ChooseFolder(QStringLiteral("请选择备份目录")), exports);
        // A proposed name that carries its own folder overrides the remembered location for this
        // dialog only; the following open dialog returns to exports.
        ChooseFileToSave(QStringLiteral("保存"), exports + QStringLiteral("/a/b.xlsx"), QString());
        EXPECT_EQ(seams.files.calls.back().dir, exports + QStringLiteral("/a/b.xlsx"))
            << "a path proposed keeps its folder";
        ChooseFileToOpen(QStringLiteral("导入"), QString());
        EXPECT_EQ(seams.files.calls.back().dir, exports);
    }
    // A new ScopedSeams forgets the earlier choice, so the dialog falls back to the documents
    // folder.
    ScopedSeams fresh;
    ChooseFileToOpen(QStringLiteral("导入"), QString());
    EXPECT_EQ(fresh.files.calls.back().dir, documents);
}

}  // namespace
}  // namespace pelmora::platform
