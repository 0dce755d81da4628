/*
 * Paints a month of the lunar calendar as a grid of equal cells with grid-line gaps. Row 0 shows
 * the captions that month_ supplies, and each day cell shows the day and its festivals, the solar
 * term or lunar name, and the diary's first line. The diary lines are read from the data set
 * attached through diarySource_, with one scan of all records per paint. Any change of the source
 * repaints the grid. Mouse clicks and arrow keys choose a day through month_.setDay. month_'s
 * callbacks, set in the constructor, repaint the widget and emit changed().
 */
#include "calendar/widgets/yf_calendar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "base/gbk.h"
#include "calendar/lunar_calendar.h"
#include "engine/dataset.h"
#include "ui/data_source.h"
#include "ui/form_style.h"

namespace pelmora::tools {

namespace {

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 128, 0);
const QColor kWindow(255, 255, 255);
const QColor kGridLine(192, 192, 192);

// Computed in double so a × b cannot overflow int. lround rounds halves away from zero.
int mulDivRounded(int a, int b, int c) { return int(std::lround(double(a) * b / c)); }

// Cuts at the first CR or LF, so both Windows and Unix line ends end the diary's first line.
QString firstLine(const QString& text) {
    const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    return end < 0 ? text : text.left(end);
}

// The day number and its festivals, wrapped where a line ends (Chinese between any two
// characters).
constexpr int kHeadFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

}  // namespace

void GradientFill(QPainter& painter, const QRect& rect, const QColor& start, int steps,
                  int direction, const QColor& end) {
    if (rect.isEmpty()) return;
    // Only a vertical gradient, direction 0, is drawn. Any other direction, or fewer than two
    // steps, fills with the start colour alone.
    if (steps < 2 || direction != 0) {
        painter.fillRect(rect, start);
        return;
    }
    // Bands are clamped between 2 and the rect's height. Height 25 with 10 steps gives 10 bands of
    // 2 px, coloured start + (end − start) × k / 9 for band k.
    const int bands = std::max(2, std::min(steps, rect.height()));
    const int bandHeight = rect.height() / bands;
    const int last = bands - 1;
    for (int k = 0; k < bands; ++k) {
        const QColor c(start.red() + mulDivRounded(end.red() - start.red(), k, last),
                       start.green() + mulDivRounded(end.green() - start.green(), k, last),
                       start.blue() + mulDivRounded(end.blue() - start.blue(), k, last));
        painter.fillRect(QRect(rect.left(), rect.top() + k * bandHeight, rect.width(), bandHeight),
                         c);
    }
    const int filled = bands * bandHeight;
    // The integer division leaves a strip at the bottom, 5 px in that example, which is filled
    // with the end colour.
    if (filled < rect.height())
        painter.fillRect(
            QRect(rect.left(), rect.top() + filled, rect.width(), rect.height() - filled), end);
}

TyfCalendar::TyfCalendar(QWidget* parent)
    : QWidget(parent), diarySource_(new ui::DataSource(this)) {
    setFont(ui::FormFont());
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole rect before drawing, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    month_.setOnRelayout([this] { update(); });
    month_.setOnChange([this] { Q_EMIT changed(); });
    const auto repaint = [this] { update(); };
    // Any change of the data set, its current record or its rows repaints the grid so the diary
    // lines stay current.
    connect(diarySource_, &ui::DataSource::dataSetChanged, this, repaint);
    connect(diarySource_, &ui::DataSource::recordChanged, this, repaint);
    connect(diarySource_, &ui::DataSource::rowInserted, this, repaint);
    connect(diarySource_, &ui::DataSource::rowRemoved, this, repaint);
    connect(diarySource_, &ui::DataSource::rowChanged, this, repaint);
    resize(500, 280);
}

// The data set is detached while the widget is still whole. diarySource_ is a child and is deleted
// by QObject afterwards.
TyfCalendar::~TyfCalendar() { diarySource_->setDataSet(nullptr); }

QColor TyfCalendar::desktopColor() { return QColor(166, 202, 240); }
QColor TyfCalendar::fillerColor() { return QColor(255, 251, 240); }

void TyfCalendar::setDataSet(engine::Dataset* dataSet) {
    diarySource_->setDataSet(dataSet);
    update();
}

engine::Dataset* TyfCalendar::dataSet() const { return diarySource_->dataSet(); }

void TyfCalendar::setDateFieldName(const QString& name) {
    dateFieldName_ = name;
    update();
}

void TyfCalendar::setContentFieldName(const QString& name) {
    contentFieldName_ = name;
    update();
}

void TyfCalendar::setGridLineWidth(int width) {
    // Negative widths are clamped to 0, so there are no grid gaps at all.
    gridLineWidth_ = std::max(0, width);
    update();
}

// Six grid-line widths come off before the division, and the pixels the division leaves over stay
// background on the right and bottom.
int TyfCalendar::columnWidth() const { return (width() - 6 * gridLineWidth_) / kCalendarColumns; }
int TyfCalendar::rowHeight() const { return (height() - 6 * gridLineWidth_) / kCalendarRows; }

QRect TyfCalendar::cellRect(int column, int row) const {
    // Cell k starts after k cells and k grid lines, so the gap after each cell is gridLineWidth_
    // wide.
    return QRect(column * (columnWidth() + gridLineWidth_), row * (rowHeight() + gridLineWidth_),
                 columnWidth(), rowHeight());
}

QPoint TyfCalendar::cellAt(const QPoint& pos) const {
    for (int row = 0; row < kCalendarRows; ++row)
        for (int column = 0; column < kCalendarColumns; ++column)
            if (cellRect(column, row).contains(pos)) return {column, row};
    // A point in a grid gap or in the leftover margin hits no cell and gives (−1, −1).
    return {-1, -1};
}

void TyfCalendar::setPreferredCellSize(const QSize& cell) {
    preferredCellSize_ = cell;
    updateGeometry();
}

QSize TyfCalendar::sizeHint() const {
    // Without a preferred cell size the hint is the same 500 × 280 that the constructor resizes
    // to.
    if (!preferredCellSize_.isValid()) return {500, 280};
    return {kCalendarColumns * preferredCellSize_.width() + 6 * gridLineWidth_,
            kCalendarRows * preferredCellSize_.height() + 6 * gridLineWidth_};
}

std::vector<QString> TyfCalendar::diaryLinesOfMonth(int year, int month) const {
    std::vector<QString> lines;
    engine::Dataset* ds = dataSet();
    if (!ds || !ds->active() || ds->isEmpty()) return lines;
    const int dateField = ds->fieldIndex(dateFieldName_.toStdString());
    const int contentField = ds->fieldIndex(contentFieldName_.toStdString());
    if (dateField < 0 || contentField < 0) return lines;
    const int days = MonthLength(year, month);
    const double first = engine::encodeDate(year, month, 1);
    // The vector is indexed by day number, 1..days, and index 0 stays empty. That is what non-day
    // cells read, because their day is 0.
    lines.resize(size_t(days) + 1);
    std::vector<bool> found(size_t(days) + 1, false);
    for (int pos = 0; pos < ds->recordCount(); ++pos) {
        const engine::Value date = ds->valueAt(pos, dateField);
        if (!date.isFloat()) continue;
        // Dates are day counts with a time fraction, so first + 14.5 falls on day 15.
        const int day = int(std::floor(date.floatValue() - first)) + 1;
        // Only the first record of each day is used. Later records for the same day are skipped.
        if (day < 1 || day > days || found[size_t(day)]) continue;
        found[size_t(day)] = true;
        const engine::Value content = ds->valueAt(pos, contentField);
        // The content bytes are decoded as GBK and only their first line is kept.
        if (content.isBytes()) lines[size_t(day)] = firstLine(gbk::toUnicode(content.bytes()));
    }
    return lines;
}

QString TyfCalendar::diaryLineOf(const QDate& date) const {
    if (!date.isValid()) return {};
    // Each call scans the whole month, so this lookup is as costly as a repaint's scan.
    const std::vector<QString> lines = diaryLinesOfMonth(date.year(), date.month());
    return size_t(date.day()) < lines.size() ? lines[size_t(date.day())] : QString();
}

void TyfCalendar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The lines between the cells; what the integer division of the size leaves is background.
    painter.fillRect(rect(), palette().color(QPalette::Window));
    // The grid-line colour covers only up to the last cell's corner. The cells painted over it
    // leave the gaps as lines.
    painter.fillRect(
        QRect(QPoint(0, 0), cellRect(kCalendarColumns - 1, kCalendarRows - 1).bottomRight()),
        kGridLine);
    const std::vector<QString> diary = diaryLinesOfMonth(month_.year(), month_.month());
    for (int row = 0; row < kCalendarRows; ++row) {
        for (int column = 0; column < kCalendarColumns; ++column) {
            const int day = month_.dayAt(column, row);
            const QString line = size_t(day) < diary.size() ? diary[size_t(day)] : QString();
            paintCell(painter, column, row, line);
        }
    }
}

TyfCalendar::DayCellLayout TyfCalendar::dayCellLayout(int column, int row,
                                                     const QString& diaryLine) const {
    const QRect cell = cellRect(column, row);
    // Row 0 holds captions, so it has no date and gets an empty layout.
    const QDate date = row == 0 ? QDate() : month_.dateAt(column, row);
    if (cell.isEmpty() || !date.isValid()) return {};
    const DayCellTexts texts = DayCellTextsOf(date);
    const QFontMetrics metrics(font());
    // The lines sit at 2, 15 and 35 pixels from the top, or lower where the font is taller or
    // the festivals take more than one line.
    const int lineHeight = metrics.height();
    const int headTop = 2;
    const QRect headRoom(cell.left() + 2, cell.top() + headTop, cell.width() - 2,
                         cell.height() - headTop);
    DayCellLayout layout;
    layout.head = metrics.boundingRect(headRoom, kHeadFlags, texts.head);
    // wrapped is how much taller the head is than one line. It pushes the lunar and diary lines
    // down together.
    const int wrapped = std::max(0, layout.head.height() - lineHeight);
    const int lunarTop = std::max(15, headTop + lineHeight) + wrapped;
    // With a 12 px line and a one-line head: lunarTop = 15 and diaryTop = max(35, 29) = 35. If the
    // head wraps to 24 px, both move down 12 px, to 27 and 47.
    const int diaryTop = std::max(35, lunarTop - wrapped + lineHeight + 2) + wrapped;
    // The lunar line is indented by the font's point size plus 10 px.
    const int lunarLeft = QFontInfo(font()).pointSize() + 10;
    if (!texts.lunar.isEmpty())
        layout.lunar = QRect(cell.left() + lunarLeft, cell.top() + lunarTop,
                             cell.width() - lunarLeft, lineHeight);
    if (!diaryLine.isEmpty())
        layout.diary = QRect(cell.left() + 2, cell.top() + diaryTop, cell.width() - 4, lineHeight);
    return layout;
}

void TyfCalendar::paintCell(QPainter& painter, int column, int row, const QString& diaryLine) {
    const QRect cell = cellRect(column, row);
    if (cell.isEmpty()) return;
    painter.save();
    painter.setClipRect(cell);
    painter.setFont(font());
    const QFontMetrics metrics(font());
    if (row == 0) {
        // The caption row always uses the desktop-to-filler gradient, one band per pixel of
        // height.
        GradientFill(painter, cell, desktopColor(), cell.height(), 0, fillerColor());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine,
                         month_.cellCaption(column, row));
        painter.restore();
        return;
    }
    const QDate date = month_.dateAt(column, row);
    // Grid cells with no date of this month are filled with the filler colour.
    if (!date.isValid()) {
        painter.fillRect(cell, fillerColor());
        painter.restore();
        return;
    }
    const bool selected = QPoint(column, row) == selectedCell();
    painter.fillRect(cell, kWindow);
    // The selected day gets the caption gradient over its white fill.
    if (selected) GradientFill(painter, cell, desktopColor(), cell.height(), 0, fillerColor());

    const DayCellTexts texts = DayCellTextsOf(date);
    const DayCellLayout at = dayCellLayout(column, row, diaryLine);
    painter.setPen(texts.headMarked ? kRed : kBlue);
    painter.drawText(at.head, kHeadFlags, texts.head);
    painter.setPen(texts.lunarIsTerm ? kRed : kBlue);
    painter.drawText(at.lunar, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, texts.lunar);
    painter.setPen(kGreen);
    painter.drawText(at.diary, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     metrics.elidedText(diaryLine, Qt::ElideRight, at.diary.width()));

    // The dotted focus frame is drawn only while the widget has the keyboard focus.
    if (selected && hasFocus()) {
        QPen focus(palette().color(QPalette::WindowText), 1, Qt::DotLine);
        painter.setPen(focus);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(cell.adjusted(1, 1, -2, -2));
    }
    painter.restore();
}

void TyfCalendar::selectCell(int column, int row) {
    // In read-only mode neither clicks nor arrow keys change the day.
    if (readOnly_) return;
    const int day = month_.dayAt(column, row);
    // Caption cells and cells without a day report 0 and are ignored.
    if (day == 0) return;
    // No update() here. The repaint and changed() are left to month_'s callbacks set in the
    // constructor.
    month_.setDay(day);
}

void TyfCalendar::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const QPoint cell = cellAt(event->position().toPoint());
    if (cell.x() >= 0) selectCell(cell.x(), cell.y());
    // clicked() is emitted for every left press, even one that hits no cell or comes in read-only
    // mode.
    Q_EMIT clicked();
}

void TyfCalendar::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) Q_EMIT doubleClicked();
}

void TyfCalendar::keyPressEvent(QKeyEvent* event) {
    // Arrow keys move one cell from the selection. selectCell drops a move onto a cell that has no
    // day.
    QPoint cell = selectedCell();
    switch (event->key()) {
        case Qt::Key_Left:
            cell.rx() -= 1;
            break;
        case Qt::Key_Right:
            cell.rx() += 1;
            break;
        case Qt::Key_Up:
            cell.ry() -= 1;
            break;
        case Qt::Key_Down:
            cell.ry() += 1;
            break;
        default:
            // All other keys go to QWidget's default handling.
            QWidget::keyPressEvent(event);
            return;
    }
    selectCell(cell.x(), cell.y());
}

}  // namespace pelmora::tools
