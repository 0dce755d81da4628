// Quitting while a window's save fails: the user is told, the program stays open with what he
// typed and every window he had, and the data file keeps exactly what it held; once the disk has
// room again the same quit saves and ends the program.

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <map>
#include <memory>
#include <string>

#include "documents/data_manage_window.h"
#include "documents/documents.h"
#include "documents/widgets/rich_editor.h"
#include "platform/rtf.h"
#include "storage/data_file.h"
#include "support/failing_files.h"
#include "support/program_windows.h"
#include "support/typing.h"

namespace pelmora::shell::test {
namespace {

using pelmora::test::child;
using platform::Answer;

// Every table of the data file at `path` as stored, opened anew as another program would open
// it: its catalogue entry and all its stored parts, by table.
std::map<std::string, std::string> storedImage(const QString& path) {
    std::map<std::string, std::string> image;
    std::unique_ptr<storage::DataFile> file;
    const Status opened = storage::DataFile::open(path, file);
    EXPECT_TRUE(opened) << opened.message();
    if (!file) return image;
    for (const storage::ContainerRow& row : file->containerRows()) {
        storage::StoredTable stored;
        EXPECT_TRUE(file->readStored(row.fileType, stored)) << row.fileType;
        std::string& parts = image[row.fileType];
        parts = row.fileVersion.toStdString() + '|' + row.fileTitle.toStdString() + '|' +
                stored.header + stored.map;
        for (const std::string& segment : stored.segments) parts += segment;
    }
    return image;
}

// The plain text of the user's first document as stored in the data file at `path`.
QString storedDocument(const QString& path) {
    std::unique_ptr<storage::DataFile> file;
    EXPECT_TRUE(storage::DataFile::open(path, file));
    engine::Dataset ds;
    if (!file || !file->load(ds, tools::kDataManageTable, true))
        return QStringLiteral("<unreadable>");
    ds.first();
    return rtf::plainText(QByteArray::fromStdString(ds.field("Content").asBytes()));
}

using QuitAfterFailedSaveTest = pelmora::test::ProgramWindowTest;

TEST_F(QuitAfterFailedSaveTest, TheUserIsToldTheProgramStaysAndTheDataFileKeepsWhatItHeld) {
    // The offscreen screen is smaller than a user's: at this size the tool bar shows its buttons.
    main->showNormal();
    main->resize(1280, 800);
    QCoreApplication::processEvents();
    QWidget* toolBar = child<QWidget>(main, "ToolBar1");
    for (const char* button : {"TB_DataManage", "TB_AccountManage", "TB_Exit"})
        ASSERT_TRUE(child<QWidget>(toolBar, button)->isVisible()) << button;
    const QString dataFile = storage::containerDataSet()->path();
    QTest::mouseClick(child(toolBar, "TB_DataManage"), Qt::LeftButton);
    tools::TFm_DataManage* documents = tools::Fm_DataManage();
    ASSERT_NE(documents, nullptr);
    QWidget* editor = documents->richEditor()->editor();
    QTest::mouseClick(editor, Qt::LeftButton);
    pelmora::test::typeText(editor, QStringLiteral("存折放在书房抽屉里"));
    ASSERT_TRUE(documents->richEditor()->isModified());
    QTest::mouseClick(child(toolBar, "TB_AccountManage"), Qt::LeftButton);
    const QList<QMdiSubWindow*> open = main->mdiArea()->subWindowList();
    ASSERT_EQ(open.size(), 2);
    const std::map<std::string, std::string> before = storedImage(dataFile);
    ASSERT_FALSE(before.empty());

    {
        pelmora::test::FailingFiles full(pelmora::test::DiskFull(dataFile));
        QTest::mouseClick(child(toolBar, "TB_Exit"), Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    // Told once, and not asked whether to leave: the program cannot leave with the text unsaved.
    ASSERT_EQ(seams.prompter.asked.size(), 1u) << seams.prompter.texts().join('\n').toStdString();
    const auto& told = seams.prompter.asked.front();
    EXPECT_EQ(told.kind, platform::MessageKind::Error);
    EXPECT_TRUE(told.text.startsWith(QStringLiteral("数据文件写入失败，本次修改没有保存！")))
        << told.text.toStdString();
    EXPECT_TRUE(main->isVisible()) << "the program stays with the text that was not saved";
    EXPECT_EQ(main->mdiArea()->subWindowList(), open) << "every window stays open";
    EXPECT_EQ(documents->richEditor()->plainText(), QStringLiteral("存折放在书房抽屉里"));
    EXPECT_TRUE(documents->richEditor()->isModified());
    ASSERT_NE(storage::containerDataSet(), nullptr);
    EXPECT_EQ(storedImage(dataFile), before) << "nothing of the failed save was written";

    // With room on the disk the same quit asks, saves the text and ends the program.
    seams.prompter.asked.clear();
    seams.prompter.answers = {Answer::Yes};
    QTest::mouseClick(child(toolBar, "TB_Exit"), Qt::LeftButton);
    EXPECT_EQ(seams.prompter.texts(), QStringList{"您确信要退出当前系统吗？"});
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(storage::containerDataSet(), nullptr);
    EXPECT_EQ(storedDocument(dataFile), QStringLiteral("存折放在书房抽屉里"));
}

}  // namespace
}  // namespace pelmora::shell::test
