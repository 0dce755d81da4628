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
    RzStatusPane1 = pane(bar, "RzStatusPane1");
    RzStatusPane1->setText(kNotLoggedInText);
    RzClockStatus1 = pane(bar, "RzClockStatus1");
    RzClockStatus1->setAlignment(Qt::AlignCenter);
    RzStatusPane2 = pane(bar, "RzStatusPane2");
    RzStatusPane2->setAlignment(Qt::AlignCenter);

    auto* glyph = new QFrame(bar);
    glyph->setObjectName(QStringLiteral("RzGlyphStatus2"));
    glyph->setFrameShape(QFrame::Panel);
    glyph->setFrameShadow(QFrame::Sunken);
    auto* glyphLayout = new QHBoxLayout(glyph);
    glyphLayout->setContentsMargins(2, 0, 2, 0);
    LblAlert = new QLabel(QStringLiteral("近期提醒"), glyph);
    LblAlert->setObjectName(QStringLiteral("LblAlert"));
    LblAlert->setAlignment(Qt::AlignCenter);
    LblAlert->installEventFilter(this);
    glyphLayout->addWidget(LblAlert);
    RzGlyphStatus2 = glyph;

    RzMarqueeStatus1 = pane(bar, "RzMarqueeStatus1");
    bar->addWidget(RzStatusPane1);
    bar->addWidget(RzClockStatus1);
    bar->addWidget(RzStatusPane2);
    bar->addWidget(RzGlyphStatus2);
    bar->addWidget(RzMarqueeStatus1, 1);
    setAlertLook(false);
    fitStatusPanes();

    const auto tick = [this] {
        RzClockStatus1->setText(
            platform::clock().now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    };
    tick();
    clockTimer_->setInterval(1000);
    connect(clockTimer_, &QTimer::timeout, this, tick);
    clockTimer_->start();
}

void TFm_Main::fitStatusPanes() {
    if (!LblAlert) return;  // not built yet
    fitPane(RzStatusPane1, 160, UserPaneText(appState().CurrentUserName));
    fitPane(RzClockStatus1, 130, kLongestClock);
    fitPane(RzStatusPane2, 53, kLongestWeekday);
    fitPane(static_cast<QFrame*>(RzGlyphStatus2), 77, LblAlert->text(), true);
}

void TFm_Main::ShowWeekday() { RzStatusPane2->setText(WeekdayText(platform::clock().today())); }

void TFm_Main::ShowMonthTotals() {
    if (const auto text = ReadMonthTotalsText(platform::clock().today(), appState().CurrentUserNum))
        RzMarqueeStatus1->setText(*text);
}

void TFm_Main::setAlertLook(bool emphasised) {
    alertEmphasised_ = emphasised;
    QFont f = LblAlert->font();
    f.setBold(emphasised);
    LblAlert->setFont(f);
    QPalette p = LblAlert->palette();
    p.setColor(QPalette::WindowText, emphasised ? QColor(Qt::red) : QColor(Qt::black));
    LblAlert->setPalette(p);
}

void TFm_Main::setAlertsPending(bool pending) {
    setAlertLook(pending);
    if (pending)
        Tim_CreditCardAlert->start();
    else
        Tim_CreditCardAlert->stop();
}

void TFm_Main::blinkAlert() { setAlertLook(!alertEmphasised_); }

void TFm_Main::LblAlertClick() {
    Tim_CreditCardAlert->stop();
    if (alertOpener_) alertOpener_();
}

bool TFm_Main::eventFilter(QObject* watched, QEvent* event) {
    if (watched == LblAlert) {
        switch (event->type()) {
            case QEvent::Enter:
                LblAlert->setCursor(Qt::PointingHandCursor);
                break;
            case QEvent::Leave:
                LblAlert->unsetCursor();
                break;
            case QEvent::MouseButtonRelease:
                LblAlertClick();
                return true;
            default:
                break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace pelmora::shell
