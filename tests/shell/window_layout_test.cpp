// The module windows laid out at 1280 × 800, as on a small screen: every tool button of their
// tool bars shows (none is hidden behind a tool bar's overflow button), the ledger's footer
// shows its whole figures and each module window opens inside the work area. With
// PELMORA_SCREENSHOT_DIR set, the windows are written there as PNG files.

#include <QAction>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "documents/data_manage_window.h"
#include "documents/note_dialogs.h"
#include "documents/note_main_window.h"
#include "ledger/account_balance.h"
#include "ledger/ledger_book.h"
#include "ledger/ledger_window.h"
#include "support/layout_fixture.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_footer.h"
#include "users/input_pass_dialog.h"
#include "vault/pass_manage_window.h"

namespace pelmora::shell::test {
namespace {

using pelmora::test::child;
using pelmora::test::whenModal;

using WindowLayoutTest = pelmora::test::WindowLayoutTest;

TEST_F(WindowLayoutTest, TheLedgerShowsItsToolButtonsAndTheWholeFiguresOfItsFooter) {
    std::vector<ledger::LedgerEntry> entries;
    for (const auto& [type, money] : {std::pair{ledger::kIncome, 1234567.89},
                                      {ledger::kPayout, 98765.43},
                                      {ledger::kPayout, 1000000.05}}) {
        ledger::LedgerEntry e;
        e.type = type;
        e.source = type == ledger::kIncome ? QStringLiteral("工资") : QStringLiteral("住房");
        e.money = money;
        e.date = QDate(2024, 3, 1);
        entries.push_back(e);
    }
    ASSERT_EQ(ledger::AddLedgerEntries(1, entries).size(), 3u);
    auto* ledgerWindow = qobject_cast<ledger::TFm_Quorvex*>(open("N_Quorvex"));
    ASSERT_NE(ledgerWindow, nullptr);
    ledgerWindow->showAllRecords();
    QCoreApplication::processEvents();
    EXPECT_EQ(crowdedToolBars(ledgerWindow), QStringList());

    ui::TdxDBGrid* grid = child<ui::TdxDBGrid>(ledgerWindow, "dxDBGrid1");
    auto* footer = static_cast<ui::GridFooter*>(grid->footer());
    ASSERT_TRUE(footer->isVisible());
    QFont bold = footer->font();
    bold.setBold(grid->footerBold());
    const QFontMetrics metrics(bold);
    int figures = 0;
    for (ui::GridColumn* column : grid->headerColumns()) {
        const QString text = grid->footerText(column);
        if (text.isEmpty()) continue;
        ++figures;
        EXPECT_LE(metrics.horizontalAdvance(text), footer->textRect(column).width())
            << text.toStdString() << " under " << column->caption().toStdString();
    }
    EXPECT_EQ(figures, 4) << "合计：, income, payout and 差额";
    EXPECT_EQ(grid->footerText(grid->columnByField(QStringLiteral("RealBalance"))),
              QStringLiteral("差额：135802.41"));
    screenshot(QStringLiteral("layout-ledger"));
}

TEST_F(WindowLayoutTest, DocumentsNotesAndTheVaultShowEveryToolButton) {
    QWidget* documents = open("N_DataManage");
    ASSERT_NE(documents, nullptr);
    EXPECT_EQ(crowdedToolBars(documents), QStringList());
    screenshot(QStringLiteral("layout-documents"));

    QWidget* notes = open("N_NoteMain");
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(crowdedToolBars(notes), QStringList());
    screenshot(QStringLiteral("layout-notes"));
    // The note editor, with the formatting bars of the documents window.
    bool edited = false;
    whenModal<tools::TFm_AddNote>([&](tools::TFm_AddNote* editor) {
        edited = true;
        QCoreApplication::processEvents();
        EXPECT_EQ(crowdedToolBars(editor), QStringList());
        screenshot(QStringLiteral("layout-note-editor"), editor);
        editor->reject();
    });
    notes->findChild<QAction*>(QStringLiteral("TB_AddNote"))->trigger();
    EXPECT_TRUE(edited);

    whenModal<users::TFm_InputPass>(
        [](users::TFm_InputPass* prompt) { child(prompt, "BitBtn1")->click(); });
    QWidget* vault = open("N_PassManage");
    ASSERT_NE(vault, nullptr);
    EXPECT_EQ(crowdedToolBars(vault), QStringList());
    screenshot(QStringLiteral("layout-vault"));
}

// Module windows opened one after another each lie wholly inside the main window's work area,
// however many are open, and the main tool bar shows every button down to 退出系统.
TEST_F(WindowLayoutTest, ModuleWindowsOpenInsideTheWorkAreaAndTheToolBarShowsEveryButton) {
    EXPECT_EQ(crowdedToolBars(main), QStringList());
    whenModal<users::TFm_InputPass>(
        [](users::TFm_InputPass* prompt) { child(prompt, "BitBtn1")->click(); });
    QMdiArea* area = main->findChild<QMdiArea*>();
    for (const char* entry : {"N_OnLoan", "N_Credit", "N_Debt", "N_Insurance", "N_DataManage",
                              "N_NoteMain", "N_PassManage", "N_Calendar", "N_CertManage"}) {
        SCOPED_TRACE(entry);
        ASSERT_NE(open(entry), nullptr);
        const QRect frame = area->activeSubWindow()->geometry();
        EXPECT_TRUE(area->viewport()->rect().contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "×" << frame.height()
            << " in " << area->viewport()->width() << "×" << area->viewport()->height();
    }
    screenshot(QStringLiteral("layout-module-windows"));
}

}  // namespace
}  // namespace pelmora::shell::test
