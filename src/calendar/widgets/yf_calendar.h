#pragma once
// TyfCalendar: the month grid of the perpetual calendar. Seven columns and seven rows: row 0
// the weekday names on a gradient, rows 1..6 the weeks of the current month. Every day cell
// shows the day number with its festivals, below it the solar term or the lunar month or day
// (lunar_calendar.h), and the first line of that date's diary entry in green when a diary
// dataset is set. It keeps one current date (calendar_month.h) and raises changed() once for
// every changed part of it.
//
// Size rule: the column width is (width − 6 × GridLineWidth) ÷ 7 and the row height
// (height − 6 × GridLineWidth) ÷ 7; created 500 × 280.

#include <QDate>
#include <QWidget>
#include <vector>

#include "calendar/calendar_month.h"

class QPainter;

namespace pelmora::engine {
class Dataset;
}
namespace pelmora::ui {
class DataSource;
}

namespace pelmora::tools {

// Fills the rectangle with a vertical gradient (direction 0, the only one drawn): below 2 steps
// the start colour alone; otherwise max(2, min(steps, height)) bands of height ÷ bands pixels,
// band k in start + (end − start) × k ÷ (bands − 1) (rounded), and the rows below the last
// whole band in the end colour.
void GradientFill(QPainter& painter, const QRect& rect, const QColor& start, int steps,
                  int direction, const QColor& end);

class TyfCalendar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Year READ year WRITE setYear)
    Q_PROPERTY(int Month READ month WRITE setMonth)
    Q_PROPERTY(int Day READ day WRITE setDay)
    Q_PROPERTY(int StartOfWeek READ startOfWeek WRITE setStartOfWeek)
    Q_PROPERTY(bool UseCurrentDate READ useCurrentDate WRITE setUseCurrentDate)
    Q_PROPERTY(bool ReadOnly READ readOnly WRITE setReadOnly)
    Q_PROPERTY(int GridLineWidth READ gridLineWidth WRITE setGridLineWidth)
public:
    explicit TyfCalendar(QWidget* parent = nullptr);
    ~TyfCalendar() override;

    // ---- the date (calendar_month.h states the rules)
    QDate calendarDate() const { return month_.date(); }
    int year() const { return month_.year(); }
    int month() const { return month_.month(); }
    int day() const { return month_.day(); }
    void setYear(int year) { month_.setYear(year); }
    void setMonth(int month) { month_.setMonth(month); }
    void setDay(int day) { month_.setDay(day); }
    void SetCalendarDate(const QDate& date) { month_.setDate(date); }
    void StepMonth(int step) { month_.stepMonth(step); }
    void StepYear(int step) { month_.stepYear(step); }
    int startOfWeek() const { return month_.startOfWeek(); }
    void setStartOfWeek(int dayFromSunday) { month_.setStartOfWeek(dayFromSunday); }
    bool useCurrentDate() const { return month_.useCurrentDate(); }
    void setUseCurrentDate(bool on) { month_.setUseCurrentDate(on); }
    const CalendarMonth& layout() const { return month_; }

    // While set, clicks and keys do not move the date.
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool on) { readOnly_ = on; }

    // ---- the diary source: the dataset is not owned and must outlive the grid or be set to
    // null first. The grid repaints when its rows change and never moves its cursor.
    void setDataSet(engine::Dataset* dataSet);
    engine::Dataset* dataSet() const;
    void setDateFieldName(const QString& name);
    void setContentFieldName(const QString& name);
    // The first line of the content of the first row (in the dataset's order) dated `date`;
    // empty when there is none or no diary source.
    QString diaryLineOf(const QDate& date) const;

    // ---- geometry
    int gridLineWidth() const { return gridLineWidth_; }
    void setGridLineWidth(int width);
    int columnWidth() const;
    int rowHeight() const;
    QRect cellRect(int column, int row) const;
    // Where a day cell's texts go: the day number with its festivals, on as many lines as the
    // names take so that none is cut, then the lunar line and the diary line below them. Empty
    // rectangles for texts the cell does not have (and for cells without a day).
    struct DayCellLayout {
        QRect head;
        QRect lunar;
        QRect diary;
    };
    DayCellLayout dayCellLayout(int column, int row, const QString& diaryLine) const;
    // The cell at a point of the widget; (-1, -1) outside every cell.
    QPoint cellAt(const QPoint& pos) const;
    // The size asked for in layouts: cells of this size with the lines between them (500 × 280
    // until set).
    void setPreferredCellSize(const QSize& cell);
    QSize sizeHint() const override;
    // The cell of the current day.
    QPoint selectedCell() const { return month_.cellOfDay(month_.day()); }

    // The colours of the cells.
    static QColor desktopColor();
    static QColor fillerColor();

Q_SIGNALS:
    // OnChange: the date changed (once per changed part).
    void changed();
    void clicked();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void paintCell(QPainter& painter, int column, int row, const QString& diaryLine);
    // The diary's first lines of a month, by day (index 0 unused); one pass over the rows.
    std::vector<QString> diaryLinesOfMonth(int year, int month) const;
    void selectCell(int column, int row);

    CalendarMonth month_;
    bool readOnly_ = false;
    int gridLineWidth_ = 1;
    QSize preferredCellSize_;
    ui::DataSource* diarySource_;
    QString dateFieldName_;
    QString contentFieldName_;
};

}  // namespace pelmora::tools
