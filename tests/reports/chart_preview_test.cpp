// The chart print preview and the chart settings dialog on a real chart, with scripted printers
// that print into PDF files.

#include "reports/chart_preview_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "reports/chart_settings_dialog.h"
#include "reports/printer_check.h"
#include "reports/printers.h"
#include "reports/scripted_printers.h"
#include "support/pdf_text.h"
#include "support/scripted_seams.h"
#include "support/typing.h"
#include "ui/chart/chart.h"

namespace pelmora::reports {
namespace {

// A monthly bar chart with marks, as the statistics window draws it.
void fill(chart::Chart& c) {
    // Income is 1000·m and payout 700·m for months 1 to 6, labelled 1月 to 6月; the PDF test later
    // looks for the 3月 label and this title.
    chart::Series income(chart::SeriesKind::Bar, QStringLiteral("收入"), QColor(Qt::red));
    chart::Series payout(chart::SeriesKind::Bar, QStringLiteral("支出"), QColor(Qt::blue));
    for (int m = 1; m <= 6; ++m) {
        income.points.push_back({1000.0 * m, QStringLiteral("%1月").arg(m), {}});
        payout.points.push_back({700.0 * m, QStringLiteral("%1月").arg(m), {}});
    }
    c.addSeries(income);
    c.addSeries(payout);
    c.setTitleText(QStringLiteral("收支分析图"));
}

// Members are built in declaration order: dir exists before the scripted printers take its path,
// and those printers write their PDF files into dir, where the printing tests read them back.
class ChartPreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        fill(chart);
        // The 600 × 400 display size gives the 1.5 width-to-height ratio that the proportional
        // test expects on paper.
        chart.setDisplaySize(QSizeF(600, 400));
    }

    // Finds a child by its objectName; when it is missing, the failure names the object.
    template <typename T>
    static T* child(QWidget* w, const char* name) {
        T* found = w->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Types a value into a margin box the way a user does: text, then Enter.
    static void type(QSpinBox* box, int value) {
        box->setFocus();
        // Selecting first makes the typed digits replace the old value instead of joining it.
        box->selectAll();
        QTest::keyClicks(box, QString::number(value));
        QTest::keyClick(box, Qt::Key_Return);
    }

    QTemporaryDir dir;
    pelmora::test::ScopedSeams seams;
    reports::test::ScopedPrinters scripted{dir.path()};
    chart::Chart chart;
};

TEST_F(ChartPreviewTest, OpensInLandscapeOnTheCurrentPrinterWithTheChartsSettings) {
    // Set to portrait before opening, so the landscape check below shows that opening the preview
    // turns the program's printer.
    ProgramPrinter().setPageOrientation(QPageLayout::Portrait);
    chart.setPrintProportional(false);
    // The margins are ordered left, top, right, bottom: here left 10, top 20, right 30, bottom 5,
    // which the spin-box checks below match one for one.
    chart.setPrintMargins({10, 20, 30, 5});
    chart.setPrintResolution(-40);
    TFM4ChartPreview w;
    w.setChart(&chart);
    w.show();

    EXPECT_EQ(w.windowTitle(), QStringLiteral("打印"));
    EXPECT_EQ(ProgramPrinter().pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_TRUE(child<QRadioButton>(&w, "RBLandscape")->isChecked());
    auto* printersBox = child<QComboBox>(&w, "CBPrinters");
    EXPECT_EQ(printersBox->count(), 2);
    EXPECT_EQ(printersBox->currentText(), QStringLiteral("书房打印机"));
    EXPECT_FALSE(child<QCheckBox>(&w, "CBProp")->isChecked());
    EXPECT_EQ(child<QScrollBar>(&w, "ChangeDetail")->value(), -40);
    EXPECT_EQ(child<QSpinBox>(&w, "SETopMa")->value(), 20);
    EXPECT_EQ(child<QSpinBox>(&w, "SELeftMa")->value(), 10);
    EXPECT_EQ(child<QSpinBox>(&w, "SERightMa")->value(), 30);
    EXPECT_EQ(child<QSpinBox>(&w, "SEBotMa")->value(), 5);
    EXPECT_FALSE(child<QPushButton>(&w, "BReset")->isEnabled()) << "margins as they opened";
    EXPECT_TRUE(child<QCheckBox>(&w, "ShowMarginsCB")->isChecked());
    EXPECT_EQ(chart.printMargins(), (chart::PrintMargins{10, 20, 30, 5})) << "opening changed nothing";
    // Buttons are matched by their caption among all push buttons, so this checks only that the
    // captions exist, not which object carries each.
    for (const char* caption : {"打印设置", "打印", "退出", "恢复边距"}) {
        bool found = false;
        for (auto* b : w.findChildren<QPushButton*>()) found = found || b->text() == QString::fromUtf8(caption);
        EXPECT_TRUE(found) << caption;
    }
}

TEST_F(ChartPreviewTest, ProportionalChartsOpenWithMarginsThatKeepTheirShape) {
    chart.setPrintProportional(true);
    // With proportional on, opening replaces these margins with ones that keep the chart's shape,
    // and those become the opening margins, so Reset starts disabled.
    chart.setPrintMargins({1, 1, 1, 1});
    TFM4ChartPreview w;
    w.setChart(&chart);
    w.show();
    const chart::PrintMargins m = chart.printMargins();
    EXPECT_EQ(w.openingMargins(), m);
    EXPECT_TRUE(child<QCheckBox>(&w, "CBProp")->isChecked());
    // layoutSheet is called directly so that chartRect reflects the current paper before it is
    // read.
    w.page()->layoutSheet();
    const SheetRect& r = w.page()->chartRect();
    EXPECT_NEAR(static_cast<double>(r.width()) / r.height(), 1.5, 0.05) << "the 600 x 400 shape";
    EXPECT_FALSE(child<QPushButton>(&w, "BReset")->isEnabled());
}

TEST_F(ChartPreviewTest, AMarginThatMeetsTheOppositeOneIsRefusedAndAnotherIsTaken) {
    chart.setPrintProportional(false);
    chart.setPrintMargins({15, 10, 50, 10});
    TFM4ChartPreview w;
    w.setChart(&chart);
    w.show();
    auto* left = child<QSpinBox>(&w, "SELeftMa");
    auto* reset = child<QPushButton>(&w, "BReset");

    // With a right margin of 50, a left margin of 60 reaches 110, which MarginAccepted refuses, so
    // the box goes back to 15 and nothing changes.
    type(left, 60);
    EXPECT_EQ(left->value(), 15) << "the box shows the left margin again";
    EXPECT_EQ(chart.printMargins().left, 15);
    EXPECT_FALSE(reset->isEnabled());

    // 40 + 50 = 90 stays below 100, so it is taken and Reset becomes enabled.
    type(left, 40);
    EXPECT_EQ(chart.printMargins().left, 40);
    EXPECT_TRUE(reset->isEnabled());
    w.page()->layoutSheet();
    EXPECT_EQ(w.page()->chartRect(), ChartRectOnPaper(w.page()->paperRect(), chart.printMargins()));

    // Reset goes back to the margins the window opened with, not to zeros.
    reset->click();
    EXPECT_EQ(chart.printMargins(), (chart::PrintMargins{15, 10, 50, 10}));
    EXPECT_EQ(left->value(), 15);
    EXPECT_FALSE(reset->isEnabled());
}

TEST_F(ChartPreviewTest, DraggingAnEdgeChangesTheMarginsAndClearsProportional) {
    chart.setPrintProportional(true);
    TFM4ChartPreview w;
    w.setChart(&chart);
    // A real size and an exposed window give the page the geometry that the mouse coordinates
    // below depend on.
    w.resize(900, 600);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto* proportional = child<QCheckBox>(&w, "CBProp");
    ASSERT_TRUE(proportional->isChecked());
    const chart::PrintMargins before = chart.printMargins();

    TTeePreviewPage* page = w.page();
    page->layoutSheet();
    const SheetRect r = page->chartRect();
    // The midpoint of the left edge, which the hit test reports as Left.
    const QPoint edge(r.left, (r.top + r.bottom) / 2);
    QTest::mousePress(page, Qt::LeftButton, {}, edge);
    EXPECT_EQ(page->dragMode(), DragMode::Left);
    // Moving the pointer 40 px left widens the chart, so the left margin shrinks while the right
    // one is untouched.
    QTest::mouseMove(page, edge - QPoint(40, 0));
    QTest::mouseRelease(page, Qt::LeftButton, {}, edge - QPoint(40, 0));

    EXPECT_LT(chart.printMargins().left, before.left);
    EXPECT_EQ(chart.printMargins().right, before.right);
    EXPECT_EQ(child<QSpinBox>(&w, "SELeftMa")->value(), chart.printMargins().left);
    EXPECT_FALSE(proportional->isChecked());
    EXPECT_FALSE(chart.printProportional());
    EXPECT_TRUE(child<QPushButton>(&w, "BReset")->isEnabled());
    // After a drag, the stored margins are worked out again from the rectangle on the paper.
    EXPECT_EQ(chart.printMargins(), MarginsOf(page->chartRect(), page->paperRect()));

    // Moving the whole chart keeps its size and also clears the flag once more set.
    ASSERT_NO_FATAL_FAILURE(pelmora::test::tickBox(proportional, true));
    EXPECT_TRUE(chart.printProportional());
    page->layoutSheet();
    const SheetRect again = page->chartRect();
    // The centre of the rectangle, which the hit test reports as Move.
    const QPoint inside((again.left + again.right) / 2, (again.top + again.bottom) / 2);
    QTest::mousePress(page, Qt::LeftButton, {}, inside);
    EXPECT_EQ(page->dragMode(), DragMode::Move);
    QTest::mouseMove(page, inside + QPoint(-15, 10));
    QTest::mouseRelease(page, Qt::LeftButton, {}, inside + QPoint(-15, 10));
    EXPECT_FALSE(chart.printProportional());
    EXPECT_FALSE(proportional->isChecked());
    page->layoutSheet();
    // Margins are whole percentages, so the width may differ by a pixel from rounding after a
    // move.
    EXPECT_NEAR(page->chartRect().width(), again.width(), 1);
}

TEST_F(ChartPreviewTest, OrientationPrinterChoiceAndSetupActOnTheProgramsPrinter) {
    TFM4ChartPreview w;
    w.setChart(&chart);
    w.show();
    // The radio button writes straight to the program's printer; the later layout shows an upright
    // sheet.
    child<QRadioButton>(&w, "RBPortrait")->click();
    EXPECT_EQ(ProgramPrinter().pageLayout().orientation(), QPageLayout::Portrait);
    w.page()->layoutSheet();
    EXPECT_LT(w.page()->paperRect().width(), w.page()->paperRect().height()) << "an upright sheet";

    auto* printersBox = child<QComboBox>(&w, "CBPrinters");
    // Picking the other printer by keyboard keeps the chosen portrait orientation.
    ASSERT_NO_FATAL_FAILURE(pelmora::test::chooseByKeys(printersBox, 0));
    EXPECT_EQ(CurrentPrinterName(), QStringLiteral("财务室打印机"));
    EXPECT_TRUE(child<QRadioButton>(&w, "RBPortrait")->isChecked());

    // The scripted setup dialog turns the page to landscape, and the radio buttons follow while
    // the printer choice stays the same.
    scripted.printers.setupTurnsTo = QPageLayout::Landscape;
    child<QPushButton>(&w, "BSetupPrinter")->click();
    EXPECT_EQ(scripted.printers.setups, 1);
    EXPECT_TRUE(child<QRadioButton>(&w, "RBLandscape")->isChecked());
    EXPECT_EQ(printersBox->currentText(), QStringLiteral("财务室打印机"));

    // The detail scroll bar writes the chart's print resolution as soon as its value changes.
    child<QScrollBar>(&w, "ChangeDetail")->setValue(-70);
    EXPECT_EQ(chart.printResolution(), -70);
}

TEST_F(ChartPreviewTest, PrintingPutsTheChartInsideItsMarginsOnTheSheet) {
    if (!pelmora::test::PdfToTextAvailable()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    struct Case {
        chart::PrintMargins margins;
        const char* file;
    };
    // Margins are percentages of the page; the two cases put the left margin at 10 % and 40 %.
    const Case cases[] = {{{10, 12, 15, 20}, "narrow"}, {{40, 25, 8, 10}, "wide"}};
    // Each printer is named after its case, so its job lands in dir as name.pdf.
    scripted.printers.installed = {QStringLiteral("narrow"), QStringLiteral("wide")};
    double leftmost[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const Case& c = cases[i];
        chart.setPrintProportional(false);
        chart.setPrintMargins(c.margins);
        TFM4ChartPreview w;
        w.setChart(&chart);
        w.show();
        auto* printersBox = child<QComboBox>(&w, "CBPrinters");
        // Emitting activated runs the window's handler as a user's pick would.
        Q_EMIT printersBox->activated(printersBox->findText(QString::fromUtf8(c.file)));
        child<QPushButton>(&w, "BPrint")->click();
        // A print with a printer installed must not raise any prompt.
        EXPECT_TRUE(seams.prompter.asked.empty());

        const QString pdf = dir.filePath(QString::fromUtf8(c.file) + ".pdf");
        QProcess info;
        info.start("pdfinfo", {pdf});
        ASSERT_TRUE(info.waitForFinished(60000));
        EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QStringLiteral("收支分析图")))
            << "the print job is named after the chart";
        const QString text = pelmora::test::PdfPages(pdf).join(QString());
        for (const char* label : {"收支分析图", "收入", "支出", "3月"}) {
            EXPECT_TRUE(pelmora::test::PdfTextHolds(text, QString::fromUtf8(label))) << label;
        }
        // A4 landscape: 842 x 595 points.
        const auto words = pelmora::test::PdfWords(pdf, dir.filePath("words.html"));
        ASSERT_GT(words.size(), 10u);
        // W and H are A4 landscape in points. Each word must lie inside the margins, e.g. with
        // left 40 no word may start before 0.40 × 841.89 − 0.5 ≈ 336.3.
        const double W = 841.89, H = 595.28, slack = 0.5;
        leftmost[i] = W;
        for (const auto& word : words) {
            EXPECT_GE(word.xMin, c.margins.left * W / 100 - slack) << word.text.toStdString();
            EXPECT_LE(word.xMax, W - c.margins.right * W / 100 + slack) << word.text.toStdString();
            EXPECT_GE(word.yMin, c.margins.top * H / 100 - slack) << word.text.toStdString();
            EXPECT_LE(word.yMax, H - c.margins.bottom * H / 100 + slack) << word.text.toStdString();
            leftmost[i] = std::min(leftmost[i], word.xMin);
        }
        // The axis labels begin within 6 % of the page width past the left margin, so the chart
        // fills its area rather than merely staying inside it.
        EXPECT_LT(leftmost[i], (c.margins.left + 6) * W / 100) << "the axis labels start near the margin";
    }
    // The left margins differ by 30 %, about 252.6 points; at least 25 %, about 210.5 points, must
    // show up in where the text starts.
    EXPECT_GT(leftmost[1] - leftmost[0], 0.25 * 841.89);
}

// Printed through the preview, a chart reaches the printer as lines and texts, in every kind and
// with the 3D view: nothing in it needs flattening into a picture of the sheet.
TEST_F(ChartPreviewTest, AChartPrintsAsVectorsWhoseTextsCanBeFound) {
    if (!pelmora::test::PdfToTextAvailable())
        GTEST_SKIP() << "pdftotext and pdftops (poppler-utils) are not installed";
    scripted.printers.installed = {QStringLiteral("bar"), QStringLiteral("pie")};
    for (const chart::SeriesKind kind : {chart::SeriesKind::Bar, chart::SeriesKind::Pie}) {
        const QString name =
            kind == chart::SeriesKind::Bar ? QStringLiteral("bar") : QStringLiteral("pie");
        SCOPED_TRACE(name.toStdString());
        chart::Chart c;
        c.setTitleText(QStringLiteral("收支分析图"));
        c.setDisplaySize(QSizeF(600, 400));
        chart::Series series(kind, QStringLiteral("支出"), QColor(Qt::blue));
        series.marksVisible = true;
        for (const char* label : {"餐饮", "交通", "住房"})
            series.points.push_back({300, QString::fromUtf8(label), {}});
        c.addSeries(series);
        // view3D is read, changed and written back, so its other settings stay as they were.
        chart::View3D view = c.view3D();
        view.enabled = true;
        c.setView3D(view);
        TFM4ChartPreview w;
        w.setChart(&c);
        w.show();
        auto* printersBox = child<QComboBox>(&w, "CBPrinters");
        Q_EMIT printersBox->activated(printersBox->findText(name));
        child<QPushButton>(&w, "BPrint")->click();
        const QString pdf = dir.filePath(name + QStringLiteral(".pdf"));
        // Checks that the page contains no image standing in for drawn content.
        EXPECT_TRUE(
            pelmora::test::PdfPrintsAsVectors(pdf, dir.filePath(QStringLiteral("page.ps"))));
        const QString text = pelmora::test::PdfPages(pdf).join(QString());
        for (const QString& label :
             {QStringLiteral("收支分析图"), QStringLiteral("餐饮"), QStringLiteral("住房")})
            EXPECT_TRUE(pelmora::test::PdfTextHolds(text, label)) << label.toStdString();
    }
}

TEST_F(ChartPreviewTest, ShowChartPrintPreviewIsModalAndRedrawsTheChartAfterwards) {
    QSignalSpy redrawn(&chart, &chart::Chart::changed);
    // The zero-delay timer fires only once the modal loop inside ShowChartPrintPreview handles
    // events, so it finds the open dialog and closes it; a failed ASSERT leaves only the lambda.
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("打印"));
        dialog->findChild<QPushButton*>("BClose")->click();
    });
    ShowChartPrintPreview(nullptr, chart);
    // Exactly one change signal, from the redraw after the dialog closes.
    EXPECT_EQ(redrawn.count(), 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ChartPreviewTest, WithoutPrintersThePrinterCheckSaysSo) {
    // An empty printer list makes the check fail and show exactly one message.
    scripted.printers.installed.clear();
    EXPECT_FALSE(CheckPrinterInstalled());
    EXPECT_EQ(seams.prompter.texts(), QStringList{QStringLiteral("打印机没有安装。")});
}

// Reuses the preview fixture for its chart, seams and scripted printers.
class ChartSettingsTest : public ChartPreviewTest {};

TEST_F(ChartSettingsTest, WithoutThreeDTheBarsAndRestoreAreDisabled) {
    chart.set3D(false);
    TFm4ChartSet dialog(chart);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("设置"));
    // The five 3D bars and Button1, which only make sense with the 3D view.
    const char* threeD[] = {"ScrollBar1", "ScrollBar2", "ScrollBar3", "ScrollBar4", "ScrollBar5", "Button1"};
    for (const char* name : threeD) {
        EXPECT_FALSE(dialog.findChild<QWidget*>(name)->isEnabled()) << name;
    }
    auto* check = child<QCheckBox>(&dialog, "CheckBox3");
    // CheckBox3 turns the chart's 3D view on and off and enables or disables these controls with
    // it.
    check->click();
    EXPECT_TRUE(chart.view3D().enabled);
    for (const char* name : threeD) EXPECT_TRUE(dialog.findChild<QWidget*>(name)->isEnabled()) << name;
    check->click();
    EXPECT_FALSE(chart.view3D().enabled);
    for (const char* name : threeD) EXPECT_FALSE(dialog.findChild<QWidget*>(name)->isEnabled()) << name;
}

TEST_F(ChartSettingsTest, ControlsShowTheChartAndActOnItAtOnce) {
    chart::View3D v;
    v.enabled = true;
    // The size bar ends at 200, so 250 is shown at 200 while the chart keeps 250 until the bar is
    // moved.
    v.zoom = 250;  // beyond the size bar
    v.elevation = 331;
    v.rotation = 360;
    v.horizontalOffset = 7;
    chart.setView3D(v);
    chart.setGradientVisible(true);
    chart.setLegendVisible(false);
    TFm4ChartSet dialog(chart);
    dialog.show();

    EXPECT_TRUE(child<QCheckBox>(&dialog, "CheckBox1")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(&dialog, "CheckBox2")->isChecked());
    EXPECT_EQ(child<QScrollBar>(&dialog, "ScrollBar3")->value(), 200) << "shown at the bar's end";
    EXPECT_EQ(chart.view3D().zoom, 250) << "showing it changes nothing";
    EXPECT_EQ(child<QScrollBar>(&dialog, "ScrollBar4")->value(), 331);
    EXPECT_EQ(child<QScrollBar>(&dialog, "ScrollBar1")->value(), 0) << "offsets are not read";
    EXPECT_EQ(child<QScrollBar>(&dialog, "ScrollBar5")->value(), 0) << "rotation is not read";

    QSignalSpy changed(&chart, &chart::Chart::changed);
    child<QScrollBar>(&dialog, "ScrollBar1")->setValue(35);
    child<QScrollBar>(&dialog, "ScrollBar2")->setValue(20);
    child<QScrollBar>(&dialog, "ScrollBar4")->setValue(300);
    child<QScrollBar>(&dialog, "ScrollBar5")->setValue(45);
    // Each bar writes its value to the chart at once; this one sets zoom to 150.
    child<QScrollBar>(&dialog, "ScrollBar3")->setValue(150);
    EXPECT_EQ(chart.view3D().horizontalOffset, 35);
    EXPECT_EQ(chart.view3D().verticalOffset, 20);
    EXPECT_EQ(chart.view3D().elevation, 300);
    EXPECT_EQ(chart.view3D().rotation, 45);
    EXPECT_EQ(chart.view3D().zoom, 150);
    // Button1 sets zoom back to 100 and moves the size bar with it.
    child<QPushButton>(&dialog, "Button1")->click();
    EXPECT_EQ(chart.view3D().zoom, 100);
    EXPECT_EQ(child<QScrollBar>(&dialog, "ScrollBar3")->value(), 100);
    // Five bar changes and the reset give at least six redraws.
    EXPECT_GE(changed.count(), 6) << "each change redraws the chart";

    // CheckBox1 switches the gradient and CheckBox2 the legend, each the opposite of what it
    // showed.
    child<QCheckBox>(&dialog, "CheckBox1")->click();
    EXPECT_FALSE(chart.gradient().visible);
    child<QCheckBox>(&dialog, "CheckBox2")->click();
    EXPECT_TRUE(chart.legendVisible());

    std::vector<QColor> offered;
    std::optional<QColor> answer = QColor(0x12, 0x34, 0x56);
    // The chooser stands in for the colour dialog: it records the colour offered and returns
    // answer, where an empty answer means cancelled.
    dialog.setColorChooser([&](const QColor& initial) {
        offered.push_back(initial);
        return answer;
    });
    // Shape1 sets the chart colour and repaints its swatch, Shape2 the gradient start and Shape3
    // the gradient end.
    child<QPushButton>(&dialog, "Shape1")->click();
    EXPECT_EQ(chart.color(), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(child<QPushButton>(&dialog, "Shape1")->property("swatchColor").value<QColor>(), chart.color());
    answer = QColor(Qt::yellow);
    child<QPushButton>(&dialog, "Shape2")->click();
    EXPECT_EQ(chart.gradient().start, QColor(Qt::yellow));
    answer.reset();
    const QColor end = chart.gradient().end;
    child<QPushButton>(&dialog, "Shape3")->click();
    EXPECT_EQ(chart.gradient().end, end) << "cancelled";
    // Three clicks, three offers; the cancelled one was offered the current gradient end.
    ASSERT_EQ(offered.size(), 3u);
    EXPECT_EQ(offered[2], end) << "the dialog opens on the present colour";
}

}  // namespace
}  // namespace pelmora::reports
