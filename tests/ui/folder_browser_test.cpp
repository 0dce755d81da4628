/*
 * Checks BrowseForFolder through the scripted file chooser seam. Each case queues an answer, calls
 * the function with a caption, a root and a preset folder, then checks three things: the result,
 * the folder it leaves behind, and the one chooser call's kind, caption and start directory. A
 * second test checks that an empty root starts the chooser on the desktop.
 */
#include "ui/folder_browser.h"

#include <gtest/gtest.h>

#include <QStandardPaths>

#include "support/scripted_seams.h"

namespace pelmora::ui {
namespace {

using test::ScriptedFileChooser;

TEST(BrowseForFolderTest, AChoiceGetsATrailingSlashAndACancelEmptiesTheFolder) {
    const struct {
        const char* root;
        // A chosen path keeps one trailing slash: "/home/user/" and "/" come back unchanged, with
        // no second slash added.
        const char* answer;  // empty: cancelled
        bool chosen;
        const char* folder;
    } cases[] = {
        {"/data/备份", "/home/user/备份", true, "/home/user/备份/"},
        {"/data", "/home/user/", true, "/home/user/"},
        {"/", "/", true, "/"},
        {"/data", "", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        test::ScopedSeams seams;
        // An empty answer queues no path, which this table treats as a cancel.
        if (*c.answer) seams.files.paths.push_back(QString::fromUtf8(c.answer));
        // Preset to a non-empty folder, so the cancel case shows the folder is emptied rather than
        // left as it was.
        QString folder = QStringLiteral("/old/folder/");
        EXPECT_EQ(BrowseForFolder(nullptr, QStringLiteral("请选择备份文件夹"),
                                  QString::fromUtf8(c.root), folder),
                  c.chosen);
        EXPECT_EQ(folder, QString::fromUtf8(c.folder));
        ASSERT_EQ(seams.files.calls.size(), 1u);
        EXPECT_EQ(seams.files.calls[0].dialog, ScriptedFileChooser::Dialog::Folder);
        EXPECT_EQ(seams.files.calls[0].caption, QStringLiteral("请选择备份文件夹"));
        EXPECT_EQ(seams.files.calls[0].dir, QString::fromUtf8(c.root));
    }
}

TEST(BrowseForFolderTest, WithoutARootTheChooserStartsAtTheDesktop) {
    test::ScopedSeams seams;
    QString folder;
    // No path is queued, so the call returns false, yet the chooser is still opened once.
    EXPECT_FALSE(BrowseForFolder(nullptr, QStringLiteral("选择文件夹"), {}, folder));
    ASSERT_EQ(seams.files.calls.size(), 1u);
    EXPECT_EQ(seams.files.calls[0].dir,
              QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

}  // namespace
}  // namespace pelmora::ui
