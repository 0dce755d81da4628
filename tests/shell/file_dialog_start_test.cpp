// Where the program's file dialogs start, through the file chooser seam: the imports and the
// restore in the user's documents folder, then wherever the last file was chosen, never in the
// program's folder or the working folder; 查看历史数据 in History/, made when missing. The
// imports' filters show spreadsheets and CSV files together at first.

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QToolButton>

#include "contacts/customer_info_window.h"
#include "ledger/import_family_member_dialog.h"
#include "shell/backup_dialog.h"
#include "storage/app_state.h"
#include "support/program_windows.h"

namespace pelmora::shell::test {
namespace {

using pelmora::test::child;
using pelmora::test::whenModal;

class FileDialogStartTest : public pelmora::test::ProgramWindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        documents = home.filePath(QStringLiteral("Documents"));
        ASSERT_TRUE(QDir().mkpath(documents));
        ProgramWindowTest::SetUp();
    }
    void TearDown() override {
        ProgramWindowTest::TearDown();
        qputenv("HOME", savedHome);
    }
    void trigger(const char* name) {
        QAction* action = main->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    }
    const pelmora::test::ScriptedFileChooser::Call& last() const { return seams.files.calls.back(); }

    QTemporaryDir home;
    QByteArray savedHome;
    QString documents;
};

TEST_F(FileDialogStartTest, ImportsStartInTheDocumentsThenWhereTheLastFileWasChosen) {
    const QString sheets = home.filePath(QStringLiteral("表格"));
    ASSERT_TRUE(QDir().mkpath(sheets));
    const QString allSheets = QStringLiteral("Excel或CSV文件(*.xls;*.xlsx;*.csv)|*.xls;*.xlsx;*.csv");

    // The ledger's import, cancelled: the documents folder.
    trigger("N_Quorvex");
    QWidget* ledger = main->mdiArea()->activeSubWindow()->widget();
    child<QToolButton>(ledger, "TB_Import")->click();
    ASSERT_EQ(seams.files.calls.size(), 1u);
    EXPECT_EQ(last().dir, documents);
    EXPECT_TRUE(last().filter.startsWith(allSheets)) << last().filter.toStdString();

    // The goods' import chooses a file: the next dialogs start beside it.
    trigger("N_GoodsManage");
    QWidget* goods = main->mdiArea()->activeSubWindow()->widget();
    const QString chosen = sheets + QStringLiteral("/物品.csv");
    {
        QFile file(chosen);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("name\n");
    }
    seams.files.paths = {chosen};
    whenModal<QDialog>([](QDialog* import) { import->reject(); });
    child<QToolButton>(goods, "TB_Import")->click();
    ASSERT_EQ(seams.files.calls.size(), 2u);
    EXPECT_EQ(last().dir, documents);
    EXPECT_TRUE(last().filter.startsWith(allSheets));
    seams.prompter.asked.clear();

    // The address book's imports, of either kind.
    whenModal<contacts::TFm_CustomerInfo>([&](contacts::TFm_CustomerInfo* book) {
        child<QToolButton>(book, "TB_Import")->click();
        book->findChild<QAction*>(QStringLiteral("N_ImportExcel"))->trigger();
        book->reject();
    });
    trigger("N_CustomerInfo");
    ASSERT_EQ(seams.files.calls.size(), 4u);
    for (size_t i : {size_t(2), size_t(3)}) EXPECT_EQ(seams.files.calls[i].dir, sheets) << i;
    EXPECT_EQ(seams.files.calls[3].filter, ledger::kSheetFileFilter);
    EXPECT_NE(seams.files.calls[2].dir, appState().AppPath);
}

TEST_F(FileDialogStartTest, HistoryStartsInItsFolderMadeWhenMissing) {
    ASSERT_FALSE(QFileInfo::exists(appState().HistoryPath));
    trigger("N_History");
    ASSERT_EQ(seams.files.calls.size(), 1u);
    EXPECT_EQ(last().dir, appState().HistoryPath);
    EXPECT_TRUE(QFileInfo(appState().HistoryPath).isDir());
}

}  // namespace
}  // namespace pelmora::shell::test
