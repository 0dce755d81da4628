/*
 * Tests the report preview window, the page-margin dialog and the printer check by driving their
 * widgets, which are found by object name. Each test points user-scope settings at a temporary
 * directory and installs scripted seams, so stored margins start empty and the messages shown are
 * recorded for checking. A modal dialog is answered by a zero-delay timer that clicks a named
 * button once the dialog's own event loop runs. The tests cover the toolbar, zoom state, page
 * navigation, storing and applying margins, printing to a PDF file, closing the window, and the
 * printer probe.
 */
#include "reports/print_preview_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QValidator>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include "platform/registry.h"
#include "reports/page_margin_dialog.h"
#include "reports/page_margins.h"
#include "reports/printer_check.h"
#include "reports/sample_report.h"
#include "support/scripted_seams.h"

namespace pelmora::reports {
namespace {

// The information message expected after margins are confirmed in the dialog.
const QString kChanged = QStringLiteral("设置已修改，将在下次进入打印预览窗口时生效!");

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Keeps each test's settings apart from the others. The test that expects no keys after
        // cancelling relies on this starting empty.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath("settings"));
    }

    static Report smallReport(int perCategory = 12) {
        // Margins of 0.25 differ from the 0.15 default, so the tests can tell whether showing the
        // window replaced them.
        Report r = test::sampleReport(test::sampleLedger(perCategory));
        r.page.margins = Margins::all(0.25);
        return r;
    }

    static QToolButton* button(QWidget* w, int n) {
        // Returns nullptr when no button has that name, yet callers dereference the result
        // directly.
        return w->findChild<QToolButton*>(QStringLiteral("ToolButton%1").arg(n));
    }
    static QLineEdit* edit(QWidget* w, int n) {
        return w->findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(n));
    }

    // Answers the next modal dialog by clicking its button of that name.
    static void clickInNextDialog(const QString& buttonName, std::function<void(QWidget*)> before = {}) {
        // The zero-delay timer fires only once the event loop runs, which here means inside the
        // modal dialog's exec. So this must be called before the click that opens the dialog. An
        // ASSERT inside the lambda ends only the lambda.
        QTimer::singleShot(0, [buttonName, before] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            if (before) before(dialog);
            dialog->findChild<QPushButton*>(buttonName)->click();
        });
    }

    QTemporaryDir dir;
    pelmora::test::ScopedSeams seams;
};

// Each button sits in the toolbar through a QWidgetAction, and items records it as
// "name:text:tooltip", with "|" for each separator. Buttons 9 and 10 have an empty tooltip.
TEST_F(PreviewTest, ToolBarHasTheButtonsCaptionsHintsAndSeparatorsInOrder) {
    TrbPrintPreview w(smallReport());
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("报表预览"));
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
    auto* bar = w.findChild<QToolBar*>("ToolBar1");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(w.findChild<QStatusBar*>("StatusBar1"), nullptr);
    EXPECT_EQ(w.centralWidget(), w.viewer());

    QStringList items;
    for (QAction* a : bar->actions()) {
        if (a->isSeparator()) {
            items << "|";
        } else if (auto* wa = qobject_cast<QWidgetAction*>(a)) {
            auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(wa));
            ASSERT_NE(b, nullptr);
            items << b->objectName() + ":" + b->text() + ":" + b->toolTip();
            EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
            EXPECT_FALSE(b->icon().isNull());
        }
    }
    EXPECT_EQ(items, QStringList({"ToolButton1:打 印:打印报表", "ToolButton2:全 页:整页预览报表",
                                  "ToolButton3:全 窗:按窗口大小预览报表",
                                  "ToolButton4:100%:按100%比例预览报表", "|", "ToolButton5:首 页:第一页",
                                  "ToolButton6:前 页:前一页", "ToolButton7:后 页:下一页",
                                  "ToolButton8:末 页:最后一页", "|", "ToolButton9:页边距设置:", "|",
                                  "ToolButton10: 关 闭 :"}));
}

TEST_F(PreviewTest, ZoomButtonsShowTheViewersModeAsPressed) {
    TrbPrintPreview w(smallReport());
    w.show();
    // Three digits give the checked state of buttons 2, 3 and 4, which stand for fit-in-view,
    // fit-to-width and 100%.
    auto pressed = [&] {
        return QString("%1%2%3").arg(int(button(&w, 2)->isChecked())).arg(int(button(&w, 3)->isChecked()))
            .arg(int(button(&w, 4)->isChecked()));
    };
    EXPECT_EQ(w.viewer()->zoomMode(), QPrintPreviewWidget::FitInView);
    EXPECT_EQ(pressed(), "100");

    button(&w, 3)->click();
    EXPECT_EQ(w.viewer()->zoomMode(), QPrintPreviewWidget::FitToWidth);
    EXPECT_EQ(pressed(), "010");

    button(&w, 4)->click();
    EXPECT_EQ(w.viewer()->zoomMode(), QPrintPreviewWidget::CustomZoom);
    EXPECT_DOUBLE_EQ(w.viewer()->zoomFactor(), 1.0);
    EXPECT_EQ(pressed(), "001");

    button(&w, 4)->click();
    // The zoom buttons act as an exclusive set, so clicking the checked one does not uncheck it.
    EXPECT_EQ(pressed(), "001") << "pressing the pressed button keeps it pressed";

    button(&w, 2)->click();
    EXPECT_EQ(w.viewer()->zoomMode(), QPrintPreviewWidget::FitInView);
    EXPECT_EQ(pressed(), "100");

    // A mode changed behind the buttons' back shows when the window is activated.
    w.activateWindow();
    // The window must really be active before the check; otherwise the activation event sent below
    // would prove nothing.
    QApplication::processEvents();
    ASSERT_TRUE(w.isActiveWindow());
    w.viewer()->fitToWidth();
    // Changing the viewer directly leaves the buttons stale until an ActivationChange event makes
    // the window read the mode again.
    EXPECT_EQ(pressed(), "100");
    QEvent activation(QEvent::ActivationChange);
    QApplication::sendEvent(&w, &activation);
    EXPECT_EQ(pressed(), "010");
}

TEST_F(PreviewTest, NavigationMovesThroughThePagesAndTheStatusBarFollows) {
    // Thirty rows per category are enough for at least three pages. Page numbers start at 1, and
    // the status bar shows the current page, then the total.
    TrbPrintPreview w(smallReport(30));
    w.show();
    const int pages = w.viewer()->pageCount();
    ASSERT_GE(pages, 3);
    auto* status = w.findChild<QStatusBar*>("StatusBar1");
    EXPECT_EQ(w.viewer()->currentPage(), 1);

    button(&w, 8)->click();
    EXPECT_EQ(w.viewer()->currentPage(), pages);
    EXPECT_EQ(status->currentMessage(), QStringLiteral("第 %1 页 共 %1 页").arg(pages));
    button(&w, 7)->click();
    // Buttons 5 to 8 are first, previous, next and last page. Next stops at the last page and
    // previous stops at the first.
    EXPECT_EQ(w.viewer()->currentPage(), pages) << "no page after the last";
    button(&w, 6)->click();
    EXPECT_EQ(w.viewer()->currentPage(), pages - 1);
    button(&w, 5)->click();
    EXPECT_EQ(w.viewer()->currentPage(), 1);
    button(&w, 6)->click();
    EXPECT_EQ(w.viewer()->currentPage(), 1) << "no page before the first";
    button(&w, 7)->click();
    EXPECT_EQ(w.viewer()->currentPage(), 2);
    EXPECT_EQ(status->currentMessage(), QStringLiteral("第 2 页 共 %1 页").arg(pages));
}

TEST_F(PreviewTest, ShowingAppliesTheStoredMarginsOrTheirDefault) {
    {
        TrbPrintPreview w(smallReport());
        // Margins are read and applied in showEvent, not in the constructor.
        EXPECT_EQ(w.report().page.margins, Margins::all(0.25)) << "nothing applied before showing";
        w.show();
        EXPECT_EQ(w.report().page.margins, Margins::all(0.15));
    }
    platform::WriteRegSetting("PageMarginUp", "0.5");
    platform::WriteRegSetting("PageMarginLeft", "1");
    platform::WriteRegSetting("PageMarginRight", "-2");  // ignored: the report keeps its own
    // An empty value falls back to the 0.15 default, unlike the invalid right margin. This gives
    // {top 0.5, left 1, right 0.25, bottom 0.15}.
    platform::WriteRegSetting("PageMarginDown", "");
    TrbPrintPreview w(smallReport());
    w.show();
    EXPECT_EQ(w.report().page.margins, (Margins{0.5, 1, 0.25, 0.15}));
}

// The four boxes are top, left, right and bottom, and each starts at 0.15. OK stores each box's
// text unchanged, even when it is empty.
TEST_F(PreviewTest, MarginDialogShowsTheDefaultsAndStoresTheBoxesAsTheyStand) {
    TFM_PageMarginSet dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("页边距设置"));
    QStringList labels;
    for (int i = 1; i <= 4; ++i) {
        labels << dialog.findChild<QLabel*>(QStringLiteral("Label%1").arg(i))->text();
        ASSERT_NE(edit(&dialog, i), nullptr);
        EXPECT_EQ(edit(&dialog, i)->text(), QStringLiteral("0.15"));
        EXPECT_TRUE(edit(&dialog, i)->alignment() & Qt::AlignRight);
    }
    EXPECT_EQ(labels, QStringList({"上边距", "左边距", "右边距", "下边距"}));
    EXPECT_EQ(dialog.findChild<QPushButton*>("BitBtn1")->text(), QStringLiteral("确定(&O)"));
    EXPECT_EQ(dialog.findChild<QPushButton*>("BitBtn2")->text(), QStringLiteral("取消(&C)"));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << "fixed size";

    edit(&dialog, 1)->setText("0.3");
    edit(&dialog, 2)->clear();
    dialog.findChild<QPushButton*>("BitBtn1")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    const QSettings key(QSettings::NativeFormat, QSettings::UserScope, "Zelk", "Finance");
    EXPECT_TRUE(key.contains("PageMarginLeft")) << "an empty box is stored as an empty value";
    // The key exists, so the fallback "x" is not used and the stored empty string comes back.
    // PageMarginText is what turns an empty value into the default.
    EXPECT_EQ(platform::ReadRegSetting("PageMarginLeft", "x"), QString());
    EXPECT_EQ(PageMarginText("PageMarginLeft"), QStringLiteral("0.15"));
    EXPECT_EQ(platform::ReadRegSetting("PageMarginUp"), QStringLiteral("0.3"));
    EXPECT_EQ(platform::ReadRegSetting("PageMarginDown"), QStringLiteral("0.15"));

    TFM_PageMarginSet again;
    again.show();
    EXPECT_EQ(edit(&again, 1)->text(), QStringLiteral("0.3"));
    EXPECT_EQ(edit(&again, 2)->text(), QStringLiteral("0.15")) << "the empty value reads as the default";
}

// Only Acceptable counts as accepted, so text that is merely Intermediate also counts as rejected.
// Empty text, a leading dot and whole numbers pass; signs, exponents, a second dot, letters and
// commas fail.
TEST_F(PreviewTest, MarginBoxesTakeOnlyDecimalNumbers) {
    TFM_PageMarginSet dialog;
    dialog.show();
    const QValidator* v = edit(&dialog, 1)->validator();
    ASSERT_NE(v, nullptr);
    struct Case {
        const char* text;
        bool accepted;
    };
    for (const Case& c : {Case{"0.25", true}, Case{".5", true}, Case{"12", true}, Case{"", true},
                          Case{"-1", false}, Case{"1e3", false}, Case{"1.2.3", false},
                          Case{"a", false}, Case{"1,5", false}}) {
        QString text = c.text;
        int pos = 0;
        EXPECT_EQ(v->validate(text, pos) == QValidator::Acceptable, c.accepted) << c.text;
    }
}

TEST_F(PreviewTest, CancellingTheMarginDialogWritesNothing) {
    TFM_PageMarginSet dialog;
    dialog.show();
    edit(&dialog, 3)->setText("2");
    dialog.findChild<QPushButton*>("BitBtn2")->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    const QSettings key(QSettings::NativeFormat, QSettings::UserScope, "Zelk", "Finance");
    // Cancelling writes nothing, not even the boxes left at their defaults.
    EXPECT_TRUE(key.allKeys().isEmpty());
}

TEST_F(PreviewTest, ConfirmedMarginsAreAnnouncedAndAppliedToTheReport) {
    TrbPrintPreview w(smallReport());
    w.show();
    // Button 9 opens the margin dialog modally. The callback sets the bottom box before OK is
    // clicked.
    clickInNextDialog("BitBtn1", [](QWidget* dialog) {
        dialog->findChild<QLineEdit*>("Edit4")->setText("0.75");
    });
    button(&w, 9)->click();
    EXPECT_EQ(seams.prompter.texts(), QStringList({kChanged}));
    EXPECT_EQ(seams.prompter.asked.at(0).kind, platform::MessageKind::Information);
    // The confirmed bottom margin is applied to the report straight away, and the information
    // message is shown once.
    EXPECT_EQ(w.report().page.margins.bottom, 0.75);

    clickInNextDialog("BitBtn2", [](QWidget* dialog) {
        dialog->findChild<QLineEdit*>("Edit4")->setText("2");
    });
    button(&w, 9)->click();
    EXPECT_EQ(seams.prompter.texts().size(), 1) << "nothing after cancelling";
    EXPECT_EQ(w.report().page.margins.bottom, 0.75);
}

TEST_F(PreviewTest, PrintingToAPdfFileNeedsNoPrinterAndHoldsTheWindowBusy) {
    TrbPrintPreview w(smallReport(30));
    w.show();
    const QString pdf = dir.filePath("printed.pdf");
    // The chooser replaces the print dialog. Returning true with PDF output and a file name prints
    // without a printer, and returning false cancels.
    w.setPrinterChooser([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    int printed = 0;
    // Runs after each printed page with its number, which lets the test look at the window while
    // printing is still going on. The toolbar is disabled and shows a wait cursor, the close
    // button keeps an arrow cursor, and close() returns false.
    w.setPagePrintedHook([&](int page) {
        printed = page;
        EXPECT_TRUE(w.printing());
        EXPECT_FALSE(w.findChild<QToolBar*>("ToolBar1")->isEnabled());
        EXPECT_FALSE(button(&w, 2)->isEnabled());
        EXPECT_EQ(w.viewer()->cursor().shape(), Qt::WaitCursor);
        EXPECT_EQ(w.findChild<QStatusBar*>("StatusBar1")->cursor().shape(), Qt::WaitCursor);
        EXPECT_EQ(button(&w, 10)->cursor().shape(), Qt::ArrowCursor);
        EXPECT_FALSE(w.close()) << "closing is refused while printing";
        EXPECT_TRUE(w.isVisible());
    });
    button(&w, 1)->click();
    // The hook's last call had the last page number, so every page was printed.
    EXPECT_EQ(printed, w.viewer()->pageCount());
    EXPECT_FALSE(w.printing());
    EXPECT_TRUE(w.findChild<QToolBar*>("ToolBar1")->isEnabled());
    EXPECT_TRUE(button(&w, 2)->isEnabled());
    EXPECT_NE(w.viewer()->cursor().shape(), Qt::WaitCursor);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A PDF file starts with the bytes "%PDF-".
    EXPECT_TRUE(file.read(5) == "%PDF-");

    w.setPrinterChooser([](QPrinter&) { return false; });
    printed = 0;
    button(&w, 1)->click();
    EXPECT_EQ(printed, 0) << "cancelling the print dialog prints nothing";
}

TEST_F(PreviewTest, TheCloseButtonEndsThePreviewAndFreesItsWindow) {
    // The preview as its opener shows it: the close button must end the modal preview and free
    // the window. Should it stay, the guard frees it after a while and the test fails.
    QPointer<TrbPrintPreview> shown;
    bool stayed = false;
    QTimer::singleShot(0, [&shown] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* preview = qobject_cast<TrbPrintPreview*>(w)) shown = preview;
        if (shown) button(shown, 10)->click();
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&shown, &stayed] {
        stayed = true;
        // delete on a null QPointer does nothing, so this is safe to reach even after the window
        // is already gone.
        delete shown.data();
    });
    guard.start(5000);
    // Runs the preview modally and returns only once the window has closed.
    PreviewReport(smallReport());
    // Delivers pending DeferredDelete events, so a window freed with deleteLater is really deleted
    // before the QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(stayed) << "the close button left the preview open";
    EXPECT_TRUE(shown.isNull()) << "closing frees the window";
}

TEST_F(PreviewTest, PrinterCheckShowsTheMessageOnlyWithoutPrinters) {
    // The scripted probe replaces real printer detection. With no printer, the check shows a
    // single Error message and returns false.
    installPrinterProbe([] { return false; });
    EXPECT_FALSE(PrinterInstalled());
    EXPECT_FALSE(CheckPrinterInstalled());
    ASSERT_EQ(seams.prompter.texts(), QStringList({"打印机没有安装。"}));
    EXPECT_EQ(seams.prompter.asked.at(0).kind, platform::MessageKind::Error);

    installPrinterProbe([] { return true; });
    EXPECT_TRUE(CheckPrinterInstalled());
    EXPECT_EQ(seams.prompter.texts().size(), 1);
    // Installing an empty function ends the test with neither scripted answer in place.
    installPrinterProbe({});
}

}  // namespace
}  // namespace pelmora::reports
