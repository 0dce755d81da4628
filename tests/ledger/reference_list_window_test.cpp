/*
 * Drives the family-member and bank list windows through the main window and checks what reaches
 * storage. withList registers a whenModal handler for the list window, triggers the named action,
 * runs the test body inside the dialog and then closes it. Nested whenModal handlers take over the
 * editor, import and export dialogs that toolbar buttons open. seams.prompter records message
 * texts and supplies queued answers, and stored reads back the saved rows of user 1.
 */
#include "ledger/reference_list_window.h"

#include <QFile>
#include <QLineEdit>
#include <QToolButton>

#include "ledger/import_family_member_dialog.h"
#include "ledger/ledger_window_fixture.h"
#include "shell/group_bar.h"
#include "spreadsheets/export_wizard_dialog.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"
#include "support/typing.h"
#include "ui/grid/db_grid.h"

namespace pelmora::ledger::test {
namespace {

class ReferenceListWindowTest : public ProgramWindowTest {
protected:
    // Runs `act` on the list window opened by the main window's command.
    template <class W>
    void withList(const char* command, const std::function<void(W*)>& act) {
        // shown is set only if a W actually opened, so the check at the end fails when the action
        // opens nothing.
        bool shown = false;
        whenModal<W>([&](W* w) {
            shown = true;
            act(w);
            w->close();
        });
        // Triggered after the handler is registered, so the handler is in place when the modal
        // window appears.
        main->findChild<QAction*>(QString::fromLatin1(command))->trigger();
        EXPECT_TRUE(shown) << command;
    }

    static void type(QWidget* editor, const char* name, const QString& text) {
        auto* edit = child<QLineEdit>(editor, name);
        // Selecting everything first makes the typed text replace the current contents instead of
        // appending to them.
        edit->selectAll();
        pelmora::test::typeText(edit, text);
    }

    static QStringList stored(const std::string& table, const char* field) {
        Dataset ds;
        // Only user 1's rows are read.
        EXPECT_TRUE(ui::LoadTable(ds, table, QStringLiteral("UserNum=1")));
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next()) out << ds.field(field).asString();
        return out;
    }
};

// Each list is opened twice: once through a navigator link and once through a menu action. Both
// counters must reach 2.
TEST_F(ReferenceListWindowTest, TheMenusAndTheNavigatorOpenBothLists) {
    int members = 0, banks = 0;
    whenModal<TFM_FamilyMember>([&](TFM_FamilyMember* w) {
        ++members;
        EXPECT_EQ(w->windowTitle(), QStringLiteral("家庭成员"));
        w->close();
    });
    main->findChild<shell::ActionLink*>(QStringLiteral("NL_FamilyMember"))->click();
    whenModal<TFm_BankInfo>([&](TFm_BankInfo* w) {
        ++banks;
        EXPECT_EQ(w->windowTitle(), QStringLiteral("银行机构"));
        // A fresh database holds 17 banks, which the delete test relies on.
        EXPECT_EQ(w->list().dataSet().recordCount(), 17) << "the default banks";
        w->close();
    });
    main->findChild<shell::ActionLink*>(QStringLiteral("NL_Bank"))->click();
    withList<TFM_FamilyMember>("N_FamilyMember", [&](TFM_FamilyMember*) { ++members; });
    withList<TFm_BankInfo>("N_Bank", [&](TFm_BankInfo*) { ++banks; });
    EXPECT_EQ(members, 2);
    EXPECT_EQ(banks, 2);
}

// Text made only of spaces counts as blank, so each save attempt shows a message and leaves the
// editor open. No row reaches the dataset or the table.
TEST_F(ReferenceListWindowTest, AMemberWithABlankFormOfAddressIsRefusedAndNothingIsWritten) {
    withList<TFM_FamilyMember>("N_FamilyMember", [this](TFM_FamilyMember* w) {
        whenModal<TFm_FamilyMemberEdit>([this](TFm_FamilyMemberEdit* e) {
            EXPECT_EQ(e->windowTitle(), QStringLiteral("家庭成员信息编辑"));
            type(e, "Edt_NikeName", QStringLiteral("   "));
            type(e, "Edt_MemberName", QStringLiteral("张三"));
            child(e, "BitBtn1")->click();
            EXPECT_TRUE(e->isVisible()) << "the editor stays open";
            type(e, "Edt_NikeName", QStringLiteral("父亲"));
            type(e, "Edt_MemberName", QStringLiteral(" "));
            child(e, "BitBtn1")->click();
            EXPECT_TRUE(e->isVisible());
            e->close();
        });
        child(w, "TB_Add")->click();
        EXPECT_EQ(w->list().dataSet().recordCount(), 0);
    });
    EXPECT_EQ(seams.prompter.texts(),
              QStringList({"称谓不能为空，请输入！", "姓名不能为空，请输入！"}));
    EXPECT_TRUE(stored("FamilyMember", "MemberName").isEmpty());
}

// BitBtn3 saves and clears the form for the next entry. BitBtn2 then closes the editor, and the
// empty third row is dropped, leaving the dataset browsing two records.
TEST_F(ReferenceListWindowTest, SaveAndAddTwiceKeepsTwoMembersAndCancellingDropsTheThirdRow) {
    withList<TFM_FamilyMember>("N_FamilyMember", [this](TFM_FamilyMember* w) {
        whenModal<TFm_FamilyMemberEdit>([this](TFm_FamilyMemberEdit* e) {
            const QString names[][2] = {{"父亲", "张大"}, {"母亲", "李二"}};
            for (const auto& n : names) {
                type(e, "Edt_NikeName", n[0]);
                type(e, "Edt_MemberName", n[1]);
                child(e, "BitBtn3")->click();
                EXPECT_TRUE(child<QLineEdit>(e, "Edt_NikeName")->text().isEmpty());
            }
            child(e, "BitBtn2")->click();
        });
        child(w, "TB_Add")->click();
        EXPECT_EQ(w->list().dataSet().recordCount(), 2);
        EXPECT_EQ(w->list().dataSet().state(), engine::Dataset::State::Browse);
    });
    EXPECT_EQ(stored("FamilyMember", "MemberName"), QStringList({"张大", "李二"}));
    EXPECT_TRUE(seams.prompter.texts().isEmpty());
}

// The first bank is edited: the blank name is refused, then the new name is saved. The last bank
// is deleted after confirmation, taking 17 banks down to 16.
TEST_F(ReferenceListWindowTest, BanksAreEditedAndDeletedThroughTheList) {
    withList<TFm_BankInfo>("N_Bank", [this](TFm_BankInfo* w) {
        whenModal<TFM_BankInfoEdit>([this](TFM_BankInfoEdit* e) {
            EXPECT_EQ(e->windowTitle(), QStringLiteral("银行机构"));
            type(e, "Edt_BankName", QStringLiteral(" "));
            child(e, "BitBtn1")->click();
            type(e, "Edt_BankName", QStringLiteral("中国邮政储蓄银行"));
            child(e, "BitBtn1")->click();
        });
        w->list().dataSet().first();
        child(w, "TB_Edit")->click();
        // The answer is queued before the click so the delete confirmation receives Yes.
        seams.prompter.answers = {Answer::Yes};
        w->list().dataSet().last();
        child(w, "TB_Delete")->click();
    });
    const QStringList banks = stored("BankInfo", "BankName");
    EXPECT_EQ(banks.size(), 16);
    EXPECT_EQ(banks.first(), QStringLiteral("中国邮政储蓄银行"));
    EXPECT_EQ(seams.prompter.texts(),
              QStringList({"银行名称不能为空，请输入！", "您确信要删除当前记录吗？"}));
}

TEST_F(ReferenceListWindowTest, TheMemberImportMapsTheSheetsHeadersAndShowsTheRowsAtOnce) {
    const QString path = programDir.filePath(QStringLiteral("members.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Header row 姓名,称谓,电话 with two data rows. The padded " 母亲 " shows that imported values are
    // stored without trimming.
    file.write(QStringLiteral("姓名,称谓,电话\n张大,父亲,123\n李二, 母亲 ,456\n").toUtf8());
    file.close();
    seams.files.paths = {path};
    withList<TFM_FamilyMember>("N_FamilyMember", [this](TFM_FamilyMember* w) {
        whenModal<TFm_ImportFamilyMember>([](TFm_ImportFamilyMember* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("导入家庭成员"));
            std::vector<int> entries;
            for (const spreadsheets::MapRow& column : d->import().map())
                entries.push_back(column.InnerFieldNum);
            // One entry per sheet column in header order: 姓名 gets 2, 称谓 gets 1 and 电话 gets 0.
            EXPECT_EQ(entries, (std::vector<int>{2, 1, 0}));
            child(d, "Btn_Import")->click();
            d->close();
        });
        child(w, "TB_Import")->click();
        EXPECT_EQ(w->list().dataSet().recordCount(), 2);
        // The file dialog was asked with the spreadsheet filter.
        EXPECT_EQ(seams.files.calls.back().filter, kSheetFileFilter);
    });
    EXPECT_EQ(stored("FamilyMember", "NikeName"), QStringList({"父亲", " 母亲 "}));
    EXPECT_EQ(stored("FamilyMember", "MemberName"), QStringList({"张大", "李二"}));
}

// The wizard receives the list's four columns, paired as English name to caption, and proposes a
// file name built from the list title.
TEST_F(ReferenceListWindowTest, TheMemberExportHandsTheListToTheWizard) {
    withList<TFM_FamilyMember>("N_FamilyMember", [](TFM_FamilyMember* w) {
        whenModal<spreadsheets::TFm_ExportToExcel>([](spreadsheets::TFm_ExportToExcel* wizard) {
            QStringList captions;
            for (const auto& f : wizard->fieldTable())
                captions << f.InnerEnFieldName + "=" + f.InnerFieldName;
            EXPECT_EQ(captions, QStringList({"RecId=序号", "NikeName=称谓", "MemberName=姓名",
                                             "Remark=备注"}));
            EXPECT_EQ(wizard->proposedFileName(), QStringLiteral("家庭成员.xlsx"));
            wizard->close();
        });
        child(w, "TB_Export")->click();
    });
}

}  // namespace
}  // namespace pelmora::ledger::test
