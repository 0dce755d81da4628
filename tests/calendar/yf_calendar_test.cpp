/*
 * Tests the month-grid calendar widget through its public surface: grid geometry, selection by
 * mouse and arrow keys, painted colours sampled from rendered images, the diary line taken from a
 * bound dataset, and the GradientFill helper. The fixture pins a date in a month that starts on a
 * Thursday and sizes the widget so every cell is exactly 100 by 66 pixels. Tests can then address
 * cells by column and row and sample pixels at known offsets. Colour checks count pixels that fall
 * in broad hue bands rather than matching exact values, so antialiased text still counts.
 */
#include "calendar/widgets/yf_calendar.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "engine/dataset.h"
#include "support/scripted_seams.h"

namespace pelmora::tools {
namespace {

using engine::Dataset;
using engine::FieldType;

// Pixels of the image inside `rect` for which `is` holds.
int countPixels(const QImage& image, const QRect& rect,
                const std::function<bool(const QColor&)>& is) {
    // The loops use QRect's inclusive right() and bottom(), so they visit exactly width × height
    // pixels; the empty-cell check compares against that total.
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (is(image.pixelColor(x, y))) ++n;
    return n;
}

// The bands are wide so that glyph edges blended with the background still count; greenish uses
// lower limits than the other two.
bool reddish(const QColor& c) { return c.red() > 150 && c.green() < 110 && c.blue() < 110; }
bool bluish(const QColor& c) { return c.blue() > 150 && c.red() < 110 && c.green() < 110; }
bool greenish(const QColor& c) { return c.green() > 70 && c.red() < 90 && c.blue() < 90; }

class TyfCalendarTest : public ::testing::Test {
protected:
    // 7 × 100 + 6 by 7 × 66 + 6 gives seven columns and seven rows (the weekday row plus six week
    // rows) of 100 × 66 pixels, with six one-pixel grid lines between them, so cellRect(1, 1)
    // starts at (101, 67).
    TyfCalendarTest() {
        grid.SetCalendarDate(QDate(2024, 2, 10));
        grid.resize(7 * 100 + 6, 7 * 66 + 6);
    }

    QImage paint() {
        // render() paints the widget into the image without it ever being shown on screen.
        QImage image(grid.size(), QImage::Format_RGB32);
        grid.render(&image);
        return image;
    }
    // Only the day number goes to the layout, so the date must lie in the month the widget is
    // displaying.
    QRect cellOf(const QDate& date) const {
        const QPoint cell = grid.layout().cellOfDay(date.day());
        return grid.cellRect(cell.x(), cell.y());
    }
    void clickCell(int column, int row) {
        QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.cellRect(column, row).center());
    }

    // A diary table with the window's fields.
    void makeDiary(std::initializer_list<std::pair<QDate, const char*>> rows) {
        // The test expects the earlier of two rows posted for the same day to be the one shown, so
        // the order of the rows passed in matters.
        diary.setFieldDefs(
            {{"DiaryDate", FieldType::Date, 0}, {"Content", FieldType::String, 3000}});
        diary.createDataSet();
        for (const auto& [date, text] : rows) {
            diary.append();
            diary.field("DiaryDate").setAsDate(date);
            diary.field("Content").setAsString(QString::fromUtf8(text));
            diary.post();
        }
        diary.setIndexFieldNames("DiaryDate");
        grid.setDateFieldName("DiaryDate");
        grid.setContentFieldName("Content");
        grid.setDataSet(&diary);
    }

    // Members are built in declaration order and destroyed in reverse, so the seams outlive both
    // objects and the widget goes before the dataset it points to.
    test::ScopedSeams seams;
    Dataset diary;
    TyfCalendar grid;
};

TEST(TyfCalendarSize, CellsShareTheSizeLessTheGridLines) {
    test::ScopedSeams seams;
    TyfCalendar grid;
    // The default 500 × 280 leaves (500 − 6) / 7 = 70 pixels per column and (280 − 6) / 7 = 39 per
    // row after the six one-pixel lines, with fractions dropped.
    EXPECT_EQ(grid.size(), QSize(500, 280));
    EXPECT_EQ(grid.sizeHint(), QSize(500, 280));
    grid.setPreferredCellSize(QSize(100, 66));
    // A preferred cell size changes only the hint; the cell sizes stay at 70 × 39 until the widget
    // is actually resized.
    EXPECT_EQ(grid.sizeHint(), QSize(706, 468));
    EXPECT_EQ(grid.columnWidth(), 70);
    EXPECT_EQ(grid.rowHeight(), 39);
    grid.resize(706, 468);
    EXPECT_EQ(grid.columnWidth(), 100);
    EXPECT_EQ(grid.rowHeight(), 66);
    EXPECT_EQ(grid.cellRect(1, 1), QRect(101, 67, 100, 66));
    grid.setGridLineWidth(3);
    // Three-pixel lines take 6 × 3 = 18 pixels, leaving 688 / 7 = 98 pixels per column.
    EXPECT_EQ(grid.columnWidth(), (706 - 18) / 7);
    EXPECT_EQ(grid.cellAt(QPoint(5, 5)), QPoint(0, 0));
    // Seven 98-pixel columns plus 18 pixels of lines end at x = 703, so x = 705 falls outside the
    // grid.
    EXPECT_EQ(grid.cellAt(QPoint(705, 2)), QPoint(-1, -1)) << "beyond the last column";
}

TEST_F(TyfCalendarTest, AClickOnADaySelectsItAndRaisesOnChangeOnce) {
    QSignalSpy changed(&grid, &TyfCalendar::changed);
    QSignalSpy clicked(&grid, &TyfCalendar::clicked);
    // February 2024 starts on a Thursday: column 4 of row 1.
    clickCell(5, 1);
    // Cell (5, 1) is the Friday beside the month's first Thursday, so it holds day 2; the single
    // click raises changed and clicked once each.
    EXPECT_EQ(grid.calendarDate(), QDate(2024, 2, 2));
    EXPECT_EQ(grid.selectedCell(), QPoint(5, 1));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(clicked.count(), 1);

    clickCell(0, 1);  // no day there
    clickCell(0, 0);  // the weekday row
    EXPECT_EQ(grid.calendarDate(), QDate(2024, 2, 2));
    EXPECT_EQ(changed.count(), 1);

    // While the widget is read-only, a click on (6, 3), which holds day 17, must leave the date
    // unchanged.
    grid.setReadOnly(true);
    clickCell(6, 3);
    EXPECT_EQ(grid.calendarDate(), QDate(2024, 2, 2));
    grid.setReadOnly(false);

    QSignalSpy doubleClicked(&grid, &TyfCalendar::doubleClicked);
    // A double-click is reported again once read-only is switched off.
    QTest::mouseDClick(&grid, Qt::LeftButton, {}, grid.cellRect(6, 3).center());
    EXPECT_EQ(doubleClicked.count(), 1);
}

TEST_F(TyfCalendarTest, ArrowKeysMoveOnlyBetweenDays) {
    grid.SetCalendarDate(QDate(2024, 2, 1));
    // Day 1 sits in column 4, so moving Left would land on an empty cell and is refused.
    QTest::keyClick(&grid, Qt::Key_Left);  // column 3 of row 1 is empty
    EXPECT_EQ(grid.day(), 1);
    QTest::keyClick(&grid, Qt::Key_Right);
    EXPECT_EQ(grid.day(), 2);
    // Down moves one row, seven days: 2 + 7 = 9.
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.day(), 9);
    QTest::keyClick(&grid, Qt::Key_Up);
    QTest::keyClick(&grid, Qt::Key_Up);  // into the weekday row: stays
    EXPECT_EQ(grid.day(), 2);
}

TEST_F(TyfCalendarTest, CellsAreDrawnInTheirColours) {
    grid.SetCalendarDate(QDate(2024, 2, 10));
    const QImage image = paint();

    // The weekday row runs from the desktop colour at the top to the filler colour.
    const QRect header = grid.cellRect(3, 0);
    // The header cell's top and bottom pixels show the gradient's start and end colours.
    EXPECT_EQ(image.pixelColor(header.left() + 1, header.top()), TyfCalendar::desktopColor());
    EXPECT_EQ(image.pixelColor(header.left() + 1, header.bottom()), TyfCalendar::fillerColor());
    // Cells without a day are filled.
    const QRect empty = grid.cellRect(0, 1);
    EXPECT_EQ(
        countPixels(image, empty, [](const QColor& c) { return c == TyfCalendar::fillerColor(); }),
        empty.width() * empty.height());
    // The selected day is drawn on the gradient, the others on the window colour.
    const QRect selected = cellOf(QDate(2024, 2, 10));
    // The sample one pixel inside the top-right corner lands on the gradient start in the selected
    // cell and on white in any other day cell.
    EXPECT_EQ(image.pixelColor(selected.right() - 1, selected.top()), TyfCalendar::desktopColor());
    const QRect plain = cellOf(QDate(2024, 2, 13));
    EXPECT_EQ(image.pixelColor(plain.right() - 1, plain.top()), QColor(Qt::white));

    // 13 February: day and lunar day in blue, nothing red.
    EXPECT_GT(countPixels(image, plain, bluish), 20);
    EXPECT_EQ(countPixels(image, plain, reddish), 0);
    // 4 February, 立春: both lines red.
    const QRect term = cellOf(QDate(2024, 2, 4));
    EXPECT_GT(countPixels(image, term, reddish), 40);
    EXPECT_EQ(countPixels(image, term, bluish), 0);
    // 14 February: the festival line red, the lunar day blue.
    const QRect festival = cellOf(QDate(2024, 2, 14));
    // More than 20 red pixels together with more than 10 blue ones show that the cell's two lines
    // are drawn in different colours.
    EXPECT_GT(countPixels(image, festival, reddish), 20);
    EXPECT_GT(countPixels(image, festival, bluish), 10);
}

TEST_F(TyfCalendarTest, TheDiaryShowsTheFirstLineOfTheFirstEntryInGreen) {
    makeDiary({{QDate(2024, 2, 5), "第一行\r\n第二行"},
               {QDate(2024, 2, 6), "早的"},
               {QDate(2024, 2, 6), "晚的"},
               {QDate(2024, 3, 5), "三月"}});
    // Only the text before the first CR LF is shown, and a date in another month is still found.
    EXPECT_EQ(grid.diaryLineOf(QDate(2024, 2, 5)), "第一行");
    EXPECT_EQ(grid.diaryLineOf(QDate(2024, 2, 6)), "早的");
    EXPECT_EQ(grid.diaryLineOf(QDate(2024, 2, 7)), "");
    EXPECT_EQ(grid.diaryLineOf(QDate(2024, 3, 5)), "三月");

    // Putting the cursor on a row other than the first makes the check meaningful: painting must
    // leave it on row 3.
    diary.setRecNo(3);
    const QImage image = paint();
    EXPECT_EQ(diary.recNo(), 3) << "painting leaves the cursor alone";
    EXPECT_GT(countPixels(image, cellOf(QDate(2024, 2, 5)), greenish), 5);
    EXPECT_EQ(countPixels(image, cellOf(QDate(2024, 2, 7)), greenish), 0);

    // Once the dataset is unbound, no diary text is painted.
    grid.setDataSet(nullptr);
    EXPECT_EQ(countPixels(paint(), cellOf(QDate(2024, 2, 5)), greenish), 0);
}

// The first and last months of the supported range, and the years at the ends of the date
// range, paint without reading outside the tables (the sanitizers watch).
TEST_F(TyfCalendarTest, MonthsAtTheEndsOfTheRangesPaint) {
    for (const QDate& d : {QDate(1900, 1, 1), QDate(1899, 12, 31), QDate(2100, 12, 31),
                           QDate(2101, 1, 1), QDate(1, 1, 1), QDate(9999, 12, 31)}) {
        // Each date is kept exactly as given, including dates outside the range the tables cover,
        // down to year 1 and up to year 9999.
        grid.SetCalendarDate(d);
        EXPECT_EQ(grid.calendarDate(), d);
        EXPECT_FALSE(paint().isNull());
    }
}

TEST(GradientFill, BandsFromStartToEndAndTheRestInTheEndColour) {
    QImage image(4, 7, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    {
        QPainter p(&image);
        // Three steps over seven rows give bands two rows high: the start colour, the halfway
        // colour (red 128, green 50, blue 5), then the end colour, with the leftover row also in
        // the end colour.
        GradientFill(p, image.rect(), QColor(0, 0, 0), 3, 0, QColor(255, 100, 10));
    }
    const QColor rows[7] = {{0, 0, 0},      {0, 0, 0},      {128, 50, 5},  {128, 50, 5},
                            {255, 100, 10}, {255, 100, 10}, {255, 100, 10}};
    for (int y = 0; y < 7; ++y) EXPECT_EQ(image.pixelColor(2, y), rows[y]) << y;

    {
        QPainter p(&image);
        // With a single step the whole rectangle takes the start colour, checked here at the
        // bottom-left pixel.
        GradientFill(p, image.rect(), QColor(1, 2, 3), 1, 0, QColor(255, 255, 255));
    }
    EXPECT_EQ(image.pixelColor(0, 6), QColor(1, 2, 3)) << "below two steps: the start colour";
}

}  // namespace
}  // namespace pelmora::tools
