// The main window's entries "密码管理" and "证件管理" in the running program.

#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "certificates/cert_manage_window.h"
#include "shell/group_bar.h"
#include "support/program_windows.h"
#include "users/input_pass_dialog.h"
#include "vault/pass_manage_window.h"

namespace pelmora::shell::test {
namespace {

using pelmora::test::child;
using pelmora::test::whenModal;

// Fixture built on the running program's main window; each test drives its entries and checks the
// MDI area's sub-windows.
class ToolEntriesTest : public pelmora::test::ProgramWindowTest {
protected:
    // Answers the login-password prompt: the right (empty) password, or cancel.
    static void answerPrompt(bool right) {
        // whenModal sets up the answer ahead of time, so call this just before the trigger or
        // click that shows the prompt; BitBtn1 accepts and BitBtn2 cancels.
        whenModal<users::TFm_InputPass>([right](users::TFm_InputPass* prompt) {
            child(prompt, right ? "BitBtn1" : "BitBtn2")->click();
        });
    }
    // Counts every sub-window, including the plain QWidgets that tests add as filler.
    int moduleWindows() const { return int(main->mdiArea()->subWindowList().size()); }
    QWidget* active() const {
        // Null when no sub-window is active, so a comparison with a module window holds only while
        // that window is in front.
        QMdiSubWindow* sub = main->mdiArea()->activeSubWindow();
        return sub ? sub->widget() : nullptr;
    }
};

// The menu entry, the tool button and the navigator link "密码管理" ask for the login password
// first; a refused prompt opens nothing, and the one vault window is brought forward.
TEST_F(ToolEntriesTest, ThePasswordVaultOpensOnlyAfterTheLoginPassword) {
    auto* menuEntry = main->findChild<QAction*>(QStringLiteral("N_PassManage"));
    auto* toolButton = main->findChild<ActionLink*>(QStringLiteral("TB_PassManage"));
    auto* navigatorLink = main->findChild<ActionLink*>(QStringLiteral("NL_PassManage"));
    ASSERT_NE(menuEntry, nullptr);
    ASSERT_NE(toolButton, nullptr);
    ASSERT_NE(navigatorLink, nullptr);

    // With a refused prompt, neither the vault nor any sub-window may exist afterwards.
    answerPrompt(false);
    menuEntry->trigger();
    EXPECT_EQ(tools::Fm_PassManage(), nullptr);
    EXPECT_EQ(moduleWindows(), 0);

    answerPrompt(true);
    toolButton->click();
    tools::TFm_PassManage* vault = tools::Fm_PassManage();
    ASSERT_NE(vault, nullptr);
    EXPECT_EQ(active(), vault);

    // Puts a filler window in front, so the next entry has to bring the vault forward.
    main->mdiArea()->addSubWindow(new QWidget)->show();
    answerPrompt(true);
    navigatorLink->click();
    EXPECT_EQ(active(), vault);
    main->mdiArea()->addSubWindow(new QWidget)->show();
    answerPrompt(false);
    menuEntry->trigger();
    EXPECT_NE(active(), vault) << "a refused prompt does not bring it forward";
    // Two fillers plus the vault make 3, so the later entries reused the single vault window.
    EXPECT_EQ(moduleWindows(), 3) << "one vault window";
    EXPECT_TRUE(main->closeModuleWindows());
}

TEST_F(ToolEntriesTest, TheCertificateEntriesOpenOneCertificateWindow) {
    auto* menuEntry = main->findChild<QAction*>(QStringLiteral("N_CertManage"));
    auto* navigatorLink = main->findChild<ActionLink*>(QStringLiteral("NL_CertManage"));
    ASSERT_NE(menuEntry, nullptr);
    ASSERT_NE(navigatorLink, nullptr);
    EXPECT_EQ(menuEntry->text(), "证件管理");
    EXPECT_EQ(navigatorLink->text(), "证件管理");

    menuEntry->trigger();
    tools::TFm_CertManage* certificates = tools::Fm_CertManage();
    ASSERT_NE(certificates, nullptr);
    EXPECT_EQ(active(), certificates);
    main->mdiArea()->addSubWindow(new QWidget)->show();
    navigatorLink->click();
    EXPECT_EQ(active(), certificates);
    EXPECT_EQ(moduleWindows(), 2);

    // Turning functions off disables the menu entry, but the windows that are already open stay
    // until closeModuleWindows.
    main->EnableFunctions(false);
    EXPECT_FALSE(menuEntry->isEnabled());
    EXPECT_TRUE(main->closeModuleWindows());
    // Flushes pending deferred deletions before checking that Fm_CertManage reports null again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(tools::Fm_CertManage(), nullptr);
}

}  // namespace
}  // namespace pelmora::shell::test
