// The certificate windows inside the real program: the administrator of a new data file keeps
// his certificates, their owners taken from his family members.

#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>

#include "certificates/cert_manage_window.h"
#include "reports/print_preview_window.h"
#include "support/program_windows.h"
#include "support/typing.h"
#include "ui/controls/db_combo.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_column.h"
#include "ui/table_reports.h"

namespace pelmora::tools {
namespace {

using engine::Dataset;
using pelmora::test::child;
using pelmora::test::whenModal;
using platform::Answer;

class CertWindowsTest : public pelmora::test::ProgramWindowTest {
protected:
    // If the base SetUp fails fatally, returning here keeps the rest of SetUp from running.
    void SetUp() override {
        ProgramWindowTest::SetUp();
        if (HasFatalFailure()) return;
        Dataset members;
        ASSERT_TRUE(ui::LoadTable(members, ledger::kFamilyMemberTable, QString()));
        // UserNum 1 is the user whose certificates show up in stored() rows later on.
        members.append();
        members.field("UserNum").setAsInteger(1);
        members.field("NikeName").setAsString(QStringLiteral("本人"));
        members.field("MemberName").setAsString(QStringLiteral("张三"));
        members.post();
        ASSERT_TRUE(ui::SaveTable(members, ledger::kFamilyMemberTable));
        // RecordID is read back after the row is posted and saved; the tests select the owner in
        // the editor by this value.
        memberId = members.field("RecordID").asInteger();
    }
    // The window is opened through the main window's menu action and fetched with Fm_CertManage(),
    // which must return null once the window is gone.
    TFm_CertManage* openCertificates() {
        main->findChild<QAction*>(QStringLiteral("N_CertManage"))->trigger();
        return Fm_CertManage();
    }
    static void closeCertificates(TFm_CertManage* window) {
        child(window, "TB_Exit")->click();
        // The exit button only schedules deletion; flushing DeferredDelete destroys the window
        // now, so reopening it builds a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Reads the table from the file rather than the window's dataset, so only saved rows appear,
    // each as "UserNum CertName FamilyMember".
    static QStringList stored() {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, kCertManageTable, QString()));
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next())
            out << ds.field("UserNum").asString() + u' ' + ds.field("CertName").asString() + u' ' +
                       ds.field("FamilyMember").asString();
        return out;
    }

    int memberId = 0;
};

TEST_F(CertWindowsTest, ACertificateIsAddedWithItsOwnerAndNeedsAName) {
    TFm_CertManage* window = openCertificates();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "证件管理");
    QStringList captions;
    for (ui::GridColumn* column : window->grid()->headerColumns()) captions << column->caption();
    EXPECT_EQ(captions, (QStringList{"序号", "证件名称", "发证部门", "证件所有者", "发证日期",
                                     "有效期止", "放置位置", "备注"}));
    // CertNum has a grid column, but it is kept hidden.
    EXPECT_FALSE(window->grid()->columnByField(QStringLiteral("CertNum"))->isVisible());

    // whenModal installs the handler before the click that opens the editor modally, and the
    // handler runs inside that modal loop.
    whenModal<TFm_CertEdit>([this](TFm_CertEdit* editor) {
        EXPECT_EQ(editor->windowTitle(), "证书信息编辑");
        // This first OK with no name produces the single prompt checked after the add.
        child(editor, "BitBtn1")->click();
        EXPECT_TRUE(editor->isVisible()) << "stays open without a name";
        auto* name = child<QLineEdit>(editor, "Edt_CertName");
        name->setFocus();
        pelmora::test::typeText(name, QStringLiteral("身份证"));
        child<ui::DBLookupComboBox>(editor, "Cmb_FamilyMember")
            ->setKeyValue(QString::number(memberId));
        child(editor, "BitBtn1")->click();
    });
    child(window, "TB_Add")->click();
    EXPECT_EQ(seams.prompter.texts(), QStringList{"请填写证件名称！"});
    EXPECT_EQ(stored(), QStringList{QStringLiteral("1 身份证 %1").arg(memberId)});
    // OwnerName for the new row is looked up from the member table.
    EXPECT_EQ(window->book().certificates().field("OwnerName").asString(), "张三");

    // Cancelling a change keeps the row; deleting asks first.
    whenModal<TFm_CertEdit>([](TFm_CertEdit* editor) {
        auto* name = child<QLineEdit>(editor, "Edt_CertName");
        name->setFocus();
        pelmora::test::typeText(name, QStringLiteral("改"));
        // BitBtn2 throws away the typed change, so neither the file nor the dataset changes.
        child(editor, "BitBtn2")->click();
    });
    child(window, "TB_Edit")->click();
    EXPECT_EQ(stored(), QStringList{QStringLiteral("1 身份证 %1").arg(memberId)});
    EXPECT_EQ(window->book().certificates().field("CertName").asString(), "身份证");
    // The scripted Yes answers the delete question.
    seams.prompter.answers = {Answer::Yes};
    child(window, "TB_Delete")->click();
    EXPECT_EQ(stored(), QStringList());
}

TEST_F(CertWindowsTest, TheColumnLayoutReturnsWhenTheWindowIsOpenedAgain) {
    TFm_CertManage* window = openCertificates();
    ASSERT_NE(window, nullptr);
    ui::TdxDBGrid* grid = window->grid();
    // Both the changed width and the moved position must survive closing and reopening the window.
    grid->columnByField(QStringLiteral("Remark"))->setWidth(222);
    grid->moveColumn(grid->columnByField(QStringLiteral("Position")), 1);
    closeCertificates(window);
    ASSERT_EQ(Fm_CertManage(), nullptr);

    window = openCertificates();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->grid()->columnByField(QStringLiteral("Remark"))->width(), 222);
    EXPECT_EQ(window->grid()->headerColumns().at(1)->caption(), "放置位置");
}

TEST_F(CertWindowsTest, PrintingOpensTheReportPreview) {
    TFm_CertManage* window = openCertificates();
    ASSERT_NE(window, nullptr);
    QString title;
    // The handler copies the report title before closing the preview, which ends the modal loop.
    whenModal<reports::TrbPrintPreview>([&title](reports::TrbPrintPreview* preview) {
        title = preview->report().title;
        preview->close();
    });
    child(window, "TB_Print")->click();
    EXPECT_EQ(title, "证件信息");
}

}  // namespace
}  // namespace pelmora::tools
