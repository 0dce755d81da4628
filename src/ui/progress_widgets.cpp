/*
 * Two progress sinks that throttle repainting to kRepaintMs using the timer sincePaint_.
 * ProgressWindowSink counts steps in position_ and pushes them to the global progress window
 * through setProgressWithoutInput. LabelGaugeSink drives a caller's label and gauge and sets the
 * wait cursor once. It pumps only non-input events, so the loop's data stays untouched.
 */
#include "ui/progress_widgets.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>

#include "ui/progress_window.h"

namespace pelmora::ui {
namespace {

// How often a running loop repaints its progress.
constexpr qint64 kRepaintMs = 50;

// User input is excluded, so the dataset a loop walks cannot change under it.
void paintPending() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

}  // namespace

void ProgressWindowSink::begin(int maximum, int position, const QString& tip) {
    ShowProgress(maximum, title_, tip);
    position_ = position;
    // ShowProgress already sets the bar to 0, so only a nonzero start needs another update.
    if (position_ != 0) Fm_Progress()->setProgressWithoutInput(position_);
    sincePaint_.start();
}

void ProgressWindowSink::setTip(const QString& tip) {
    // Null once HideProgress has run, and then the tip is dropped.
    if (TFm_Progress* window = Fm_Progress()) {
        window->setTip(tip);
        window->setProgressWithoutInput(position_);
        sincePaint_.restart();
    }
}

void ProgressWindowSink::advance() {
    ++position_;
    idle();
}

void ProgressWindowSink::idle() {
    TFm_Progress* window = Fm_Progress();
    // 1000 advances in 200 ms repaint about four times.
    if (!window || sincePaint_.elapsed() < kRepaintMs) return;
    window->setProgressWithoutInput(position_);
    sincePaint_.restart();
}

void ProgressWindowSink::end() { HideProgress(); }

LabelGaugeSink::LabelGaugeSink(QLabel* label, QProgressBar* gauge) : label_(label), gauge_(gauge) {}

LabelGaugeSink::~LabelGaugeSink() {
    if (cursorSet_) QApplication::restoreOverrideCursor();
}

void LabelGaugeSink::begin(int maximum, int position, const QString& tip) {
    position_ = position;
    if (label_) {
        label_->setText(tip);
        label_->show();
    }
    if (gauge_) {
        // A floor of 1 keeps a zero maximum from turning the gauge into a busy indicator.
        gauge_->setRange(0, std::max(maximum, 1));
        gauge_->setValue(std::clamp(position, 0, std::max(maximum, 1)));
        gauge_->show();
    }
    // The override cursor is pushed only once, so begin twice without end does not stack it; the
    // destructor pops it if end never came.
    if (!cursorSet_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        cursorSet_ = true;
    }
    repaintSoon(true);
}

void LabelGaugeSink::setTip(const QString& tip) {
    if (label_) label_->setText(tip);
    repaintSoon(true);
}

void LabelGaugeSink::advance() {
    ++position_;
    repaintSoon(false);
}

void LabelGaugeSink::idle() { repaintSoon(false); }

void LabelGaugeSink::end() {
    if (label_) label_->hide();
    if (gauge_) gauge_->hide();
    if (cursorSet_) {
        QApplication::restoreOverrideCursor();
        cursorSet_ = false;
    }
}

void LabelGaugeSink::repaintSoon(bool force) {
    // An invalid timer (before the first paint) always repaints; begin and setTip force a repaint.
    if (!force && sincePaint_.isValid() && sincePaint_.elapsed() < kRepaintMs) return;
    if (gauge_) gauge_->setValue(std::clamp(position_, gauge_->minimum(), gauge_->maximum()));
    paintPending();
    sincePaint_.start();
}

}  // namespace pelmora::ui
