// The main window's status bar: the user pane, the clock, the weekday, the blinking alert label
// and the month totals.

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>

#include "platform/seams.h"
#include "shell/main_window.h"
#include "shell/main_window_logic.h"
#include "storage/app_state.h"

namespace pelmora::shell {
namespace {

// A sunken panel with 4-pixel side margins, which fitPane counts when it sizes the pane.
QLabel* pane(QStatusBar* bar, const char* name) {
    auto* label = new QLabel(bar);
    label->setObjectName(QString::fromLatin1(name));
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setContentsMargins(4, 0, 4, 0);
    return label;
}

// The designed width, or wider when the longest text the pane shows would not fit in the
// current font (bold for the alert label).
void fitPane(QFrame* pane, int designWidth, const QString& longest, bool bold = false) {
    QFont font = pane->font();
    font.setBold(bold);
    const QMargins margins = pane->contentsMargins();
    // For example, text 100 wide, margins 4 + 4 and a frame 1 wide on each side give 100 + 8 + 2 +
    // 4 = 114. That is less than a designed 130, so the pane stays 130.
    const int needed = QFontMetrics(font).horizontalAdvance(longest) + margins.left() +
                       margins.right() + 2 * pane->frameWidth() + 4;
    pane->setFixedWidth(std::max(designWidth, needed));
}

const QString kLongestClock = QStringLiteral("0000-00-00 00:00:00");
const QString kLongestWeekday = QStringLiteral("星期三");

}  // namespace

void TFm_Main::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("RzStatusBar1"));
    bar->setSizeGripEnabled(true);
    userPane_ = pane(bar, "RzStatusPane1");
    userPane_->setText(kNotLoggedInText);
    clockPane_ = pane(bar, "RzClockStatus1");
    clockPane_->setAlignment(Qt::AlignCenter);
    weekdayPane_ = pane(bar, "RzStatusPane2");
    weekdayPane_->setAlignment(Qt::AlignCenter);

    auto* glyph = new QFrame(bar);
    glyph->setObjectName(QStringLiteral("RzGlyphStatus2"));
    glyph->setFrameShape(QFrame::Panel);
    glyph->setFrameShadow(QFrame::Sunken);
    auto* glyphLayout = new QHBoxLayout(glyph);
    glyphLayout->setContentsMargins(2, 0, 2, 0);
    alertLabel_ = new QLabel(QStringLiteral("近期提醒"), glyph);
    alertLabel_->setObjectName(QStringLiteral("LblAlert"));
    alertLabel_->setAlignment(Qt::AlignCenter);
    alertLabel_->installEventFilter(this);
    glyphLayout->addWidget(alertLabel_);
    alertPane_ = glyph;

    monthTotalsPane_ = pane(bar, "RzMarqueeStatus1");
    bar->addWidget(userPane_);
    bar->addWidget(clockPane_);
    bar->addWidget(weekdayPane_);
    bar->addWidget(alertPane_);
    // The month totals get stretch 1, so they take whatever width the fixed-width panes leave.
    bar->addWidget(monthTotalsPane_, 1);
    setAlertLook(false);
    fitStatusPanes();

    const auto tick = [this] {
        clockPane_->setText(
            platform::clock().now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    };
    // Called once now so the clock is not empty during the timer's first second.
    tick();
    clockTimer_->setInterval(1000);
    connect(clockTimer_, &QTimer::timeout, this, tick);
    clockTimer_->start();
}

void TFm_Main::fitStatusPanes() {
    if (!alertLabel_) return;  // not built yet
    // Sized for the current user's text, so calling this again after a log-in widens the pane for
    // a long name.
    fitPane(userPane_, 160, UserPaneText(appState().CurrentUserName));
    fitPane(clockPane_, 130, kLongestClock);
    fitPane(weekdayPane_, 53, kLongestWeekday);
    // Measured in bold, the emphasised look, so the pane keeps the same width as the label blinks
    // between bold and plain.
    fitPane(static_cast<QFrame*>(alertPane_), 77, alertLabel_->text(), true);
}

void TFm_Main::ShowWeekday() { weekdayPane_->setText(WeekdayText(platform::clock().today())); }

void TFm_Main::ShowMonthTotals() {
    // An empty result leaves the pane's previous text in place.
    if (const auto text = ReadMonthTotalsText(platform::clock().today(), appState().CurrentUserNum))
        monthTotalsPane_->setText(*text);
}

void TFm_Main::setAlertLook(bool emphasised) {
    alertEmphasised_ = emphasised;
    QFont f = alertLabel_->font();
    f.setBold(emphasised);
    alertLabel_->setFont(f);
    QPalette p = alertLabel_->palette();
    p.setColor(QPalette::WindowText, emphasised ? QColor(Qt::red) : QColor(Qt::black));
    alertLabel_->setPalette(p);
}

void TFm_Main::setAlertsPending(bool pending) {
    setAlertLook(pending);
    if (pending)
        alertBlinkTimer_->start();
    else
        alertBlinkTimer_->stop();
}

// Flips the look on each call, so repeated calls alternate between bold red and plain black.
void TFm_Main::blinkAlert() { setAlertLook(!alertEmphasised_); }

void TFm_Main::onAlertLabelClicked() {
    // Stopping the timer freezes the label in whichever look it had at that moment. The opener
    // runs only when one is set.
    alertBlinkTimer_->stop();
    if (alertOpener_) alertOpener_();
}

bool TFm_Main::eventFilter(QObject* watched, QEvent* event) {
    if (watched == alertLabel_) {
        switch (event->type()) {
            case QEvent::Enter:
                alertLabel_->setCursor(Qt::PointingHandCursor);
                break;
            case QEvent::Leave:
                alertLabel_->unsetCursor();
                break;
            case QEvent::MouseButtonRelease:
                onAlertLabelClicked();
                // Returning true consumes the release, so the label does not process it further.
                return true;
            default:
                break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace pelmora::shell
