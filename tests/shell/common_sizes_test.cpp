// The program at the two common screen sizes, 1024 × 768 and 1280 × 800: the main tool bar shows
// 退出系统 down to 800 pixels, cascaded and maximised module windows keep to the work area, and
// the dialogs most used lay out their controls without a strip left over. With
// PELMORA_SCREENSHOT_DIR set, each window is written there as "<name>-<width>x<height>.png"
// (tools/screenshots.sh --windows takes them on a real display, frames included).

#include <QAction>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include "budgets/budget_manage_window.h"
#include "calendar/calendar_month.h"
#include "calendar/calendar_window.h"
#include "calendar/widgets/yf_calendar.h"
#include "goods/goods_manage_window.h"
#include "ledger/account_edit_dialog.h"
#include "ledger/account_manage_window.h"
#include "ledger/ledger_dialogs.h"
#include "ledger/transfer_dialog.h"
#include "platform/http.h"
#include "platform/http_batch.h"
#include "securities/stock_account_edit_dialog.h"
#include "securities/stock_account_window.h"
#include "securities/stock_trade_dialog.h"
#include "shell/help_window.h"
#include "stats/finance_stat_window.h"
#include "support/layout_fixture.h"
#include "ui/data_source.h"
#include "ui/form_style.h"
#include "users/input_pass_dialog.h"

namespace pelmora::shell::test {
namespace {

using pelmora::test::child;
using pelmora::test::whenModal;

// Every quote request fails as one to a server that is not found does.
class BrokenConnection final : public platform::HttpClient {
public:
    platform::HttpReply get(const QString&, int) override {
        platform::HttpReply reply;
        reply.error = platform::NetworkErrorText(6);
        return reply;
    }
    std::unique_ptr<platform::HttpBatch> startBatch(int overallMs) override {
        return platform::startCurlBatch(overallMs);
    }
};

class CommonSizesTest : public pelmora::test::WindowLayoutTest,
                        public ::testing::WithParamInterface<QSize> {
protected:
    void SetUp() override {
        WindowLayoutTest::SetUp();
        if (HasFatalFailure()) return;
        // Dialogs open as in the program: forms keep the size they open with.
        ui::InstallDialogRules();
        main->resize(GetParam());
        QCoreApplication::processEvents();
    }
    QString named(const char* name) const {
        return QStringLiteral("%1-%2x%3")
            .arg(QString::fromLatin1(name))
            .arg(GetParam().width())
            .arg(GetParam().height());
    }
    // Shows a form as it opens, lets it lay out and writes its picture. It keeps the size it
    // opens with, so that window managers draw no resize handle under its buttons.
    void shoot(QWidget* dialog, const char* name) {
        dialog->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << name;
        expectNoStrip(dialog);
        screenshot(named(name), dialog);
    }
    // The dialog's layout reaches its bottom edge: nothing is left below the buttons but the
    // layout's own margin.
    static void expectNoStrip(QWidget* dialog) {
        QLayout* layout = dialog->layout();
        ASSERT_NE(layout, nullptr) << dialog->objectName().toStdString();
        int bottom = 0;
        for (QWidget* w : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisible() && !w->isWindow()) bottom = std::max(bottom, w->geometry().bottom());
        const int margin = layout->contentsMargins().bottom();
        EXPECT_LE(dialog->height() - 1 - bottom, margin + 1)
            << dialog->objectName().toStdString() << ": " << dialog->height() - 1 - bottom
            << " pixels below the last control";
    }
};

TEST_P(CommonSizesTest, CascadedAndMaximisedModuleWindowsKeepToTheWorkArea) {
    whenModal<users::TFm_InputPass>(
        [](users::TFm_InputPass* prompt) { child(prompt, "BitBtn1")->click(); });
    QMdiArea* area = main->findChild<QMdiArea*>();
    const QRect work = area->viewport()->rect();
    // Each opens inside the work area, the second and later ones too.
    for (const char* entry : {"N_OnLoan", "N_Credit", "N_Debt", "N_Insurance", "N_DataManage",
                              "N_NoteMain", "N_CertManage", "N_Calendar"}) {
        ASSERT_NE(open(entry), nullptr) << entry;
        EXPECT_TRUE(work.contains(area->activeSubWindow()->geometry())) << entry;
    }
    main->findChild<QAction*>(QStringLiteral("N_Cascade"))->trigger();
    QCoreApplication::processEvents();
    for (QMdiSubWindow* sub : area->subWindowList()) {
        SCOPED_TRACE(sub->windowTitle().toStdString());
        EXPECT_TRUE(work.contains(sub->geometry()))
            << sub->x() << "," << sub->y() << " " << sub->width() << "×" << sub->height() << " in "
            << work.width() << "×" << work.height();
    }
    screenshot(named("cascade"));
    area->closeAllSubWindows();
    QCoreApplication::processEvents();

    // The goods window opens maximised, the yearly budgets are maximised by the user: either
    // fills the whole work area, also once the main window has grown from its designed size.
    for (const char* entry : {"N_GoodsManage", "N_YearBudget"}) {
        SCOPED_TRACE(entry);
        main->resize(898, 632);
        QCoreApplication::processEvents();
        QWidget* window = open(entry);
        ASSERT_NE(window, nullptr);
        auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
        ASSERT_NE(sub, nullptr);
        sub->showMaximized();
        QCoreApplication::processEvents();
        main->resize(GetParam());
        QCoreApplication::processEvents();
        EXPECT_EQ(sub->geometry(), area->viewport()->rect());
        EXPECT_EQ(window->geometry(), sub->contentsRect());
        screenshot(named(entry == std::string_view("N_GoodsManage") ? "goods" : "year-budgets"));
        sub->close();
        QCoreApplication::processEvents();
    }
}

TEST_P(CommonSizesTest, DialogsLeaveNoStripBelowTheirButtons) {
    main->findChild<QAction*>(QStringLiteral("N_AccountManage"))->trigger();
    auto* accounts = ledger::Fm_AccountManage();
    ASSERT_NE(accounts, nullptr);
    auto* source = accounts->findChild<ui::DataSource*>();
    ASSERT_NE(source, nullptr);
    {
        ledger::TFm_AccountEdit plain(accounts->accounts(), source, main);
        shoot(&plain, "account-edit");
    }
    {
        ledger::TFm_CashAccount cash(accounts->accounts(), source, main);
        shoot(&cash, "cash-account");
    }
    {
        ledger::TFm_Transfer transfer(main);
        shoot(&transfer, "transfer");
    }
    {
        stats::TFm_FinanceStat stat(QDate(2024, 1, 1), QDate(2024, 4, 1), main);
        shoot(&stat, "statistics");
    }
    {
        ledger::TFm_StatCondition range(QDate(2024, 3, 15), main);
        shoot(&range, "statistics-range");
    }
}

// The quote's failure under 价格 shows whole, on lines of their own.
TEST_P(CommonSizesTest, AFailedQuoteShowsWholeUnderThePrice) {
    BrokenConnection broken;
    platform::installHttpClient(&broken);
    securities::TFm_BuyStock buy(0, main);
    buy.show();
    QCoreApplication::processEvents();
    auto* code = child<QLineEdit>(&buy, "Edt_Code");
    code->setText(QStringLiteral("600000"));
    QFocusEvent left(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(code, &left);
    QCoreApplication::processEvents();
    platform::installHttpClient(nullptr);

    auto* quote = child<QLabel>(&buy, "Lbl_Quote");
    // A window manager answers the dialog's growth in its own time.
    (void)QTest::qWaitFor([&] { return quote->height() >= quote->heightForWidth(quote->width()); }, 2000);
    ASSERT_EQ(quote->text(), QStringLiteral("获取最新股价失败：找不到服务器，请检查服务器地址和网络,"
                                            "请手工输入价格。"));
    EXPECT_GE(quote->height(), quote->heightForWidth(quote->width()));
    const QRect commission = child<QWidget>(&buy, "Edt_Commision")->geometry();
    EXPECT_LE(quote->geometry().bottom(), commission.top());
    expectNoStrip(&buy);
    screenshot(named("buy-quote-failed"), &buy);
}

// Every festival name shows whole in its day cell, on more lines where it needs them, above the
// lunar date: in the calendar as it opens and maximised.
TEST_P(CommonSizesTest, TheCalendarShowsWholeFestivalNames) {
    auto* window = qobject_cast<tools::TFm_Calendar*>(open("N_Calendar"));
    ASSERT_NE(window, nullptr);
    tools::TyfCalendar* calendar = window->calendar();
    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "maximised" : "as opened");
        if (maximised) window->parentWidget()->showMaximized();
        QCoreApplication::processEvents();
        int festivals = 0;
        for (int month = 1; month <= 12; ++month) {
            calendar->SetCalendarDate(QDate(2024, month, 1));
            for (int row = 1; row < tools::kCalendarRows; ++row) {
                for (int column = 0; column < tools::kCalendarColumns; ++column) {
                    const auto at = calendar->dayCellLayout(column, row, QString());
                    if (at.head.isNull()) continue;  // no day there
                    SCOPED_TRACE(QStringLiteral("%1: %2, %3").arg(month).arg(column).arg(row).toStdString());
                    const QRect cell = calendar->cellRect(column, row);
                    if (at.head.height() > QFontMetrics(calendar->font()).height()) ++festivals;
                    EXPECT_TRUE(cell.contains(at.head));
                    EXPECT_TRUE(cell.contains(at.lunar));
                    EXPECT_FALSE(at.head.intersects(at.lunar));
                }
            }
        }
        if (!maximised) { EXPECT_GT(festivals, 0) << "some names take two lines"; }
        calendar->SetCalendarDate(QDate(2024, 7, 1));
        QCoreApplication::processEvents();
        screenshot(named(maximised ? "calendar-maximised" : "calendar"));
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, CommonSizesTest,
                         ::testing::Values(QSize(1024, 768), QSize(1280, 800)),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                             return std::to_string(info.param.width()) + "x" +
                                    std::to_string(info.param.height());
                         });

using MainWindowSizeTest = pelmora::test::WindowLayoutTest;

// At 800 pixels wide, the narrowest the program is used at, every tool button shows, the last
// one, 退出系统, wholly inside the tool bar.
TEST_F(MainWindowSizeTest, TheToolBarShowsExitDownTo800Pixels) {
    for (const int width : {898, 800}) {
        SCOPED_TRACE(width);
        main->resize(width, 600);
        QCoreApplication::processEvents();
        QToolBar* bar = main->toolBar();
        EXPECT_EQ(crowdedToolBars(main), QStringList());
        QWidget* exit = child<QWidget>(bar, "TB_Exit");
        ASSERT_NE(exit, nullptr);
        EXPECT_TRUE(exit->isVisible());
        EXPECT_TRUE(bar->rect().contains(exit->geometry()));
        screenshot(QStringLiteral("toolbar-%1").arg(width));
    }
}

// 帐户信息编辑 opens with the keyboard in its first field, not on its one tab.
TEST_F(MainWindowSizeTest, TheSecuritiesAccountEditorOpensInItsFirstField) {
    QString focused;
    whenModal<securities::TFM_StockAcountEdit>([&](securities::TFM_StockAcountEdit* editor) {
        QCoreApplication::processEvents();
        if (QWidget* f = editor->focusWidget()) focused = f->objectName();
        editor->reject();
    });
    QWidget* window = open("N_StockAccount");
    ASSERT_NE(window, nullptr);
    child(window, "TB_Add")->click();
    EXPECT_EQ(focused, QStringLiteral("DBEdit_AcountName"));
}

// Esc closes the help window, wherever its focus is.
TEST(HelpWindowKeys, EscapeClosesTheHelp) {
    QTemporaryDir folder;
    const std::vector<HelpTopic> topics = {{QStringLiteral("使用说明"), QStringLiteral("a.htm"), {}}};
    for (const char* focus : {"TV_Contents", "HelpPage"}) {
        SCOPED_TRACE(focus);
        auto* help = new TFm_Help(folder.path() + QLatin1Char('/'), topics);
        help->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<TFm_Help> alive(help);
        help->show();
        QWidget* target = help->findChild<QWidget*>(QString::fromLatin1(focus));
        ASSERT_NE(target, nullptr);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull());
        delete alive.data();
    }
}

}  // namespace
}  // namespace pelmora::shell::test
