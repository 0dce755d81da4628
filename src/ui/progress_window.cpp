#include "ui/progress_window.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "ui/form_style.h"

namespace pelmora::ui {
namespace {

constexpr QSize kClientSize(377, 58);

std::unique_ptr<TFm_Progress>& progressWindow() {
    static std::unique_ptr<TFm_Progress> instance;
    return instance;
}

}  // namespace

TFm_Progress::TFm_Progress(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowStaysOnTopHint),
      tipLabel_(new QLabel(this)),
      bar_(new QProgressBar(this)) {
    setObjectName(QStringLiteral("Fm_Progress"));
    setFont(FormFont());
    setFixedSize(kClientSize);

    tipLabel_->setObjectName(QStringLiteral("Label1"));
    tipLabel_->setFixedHeight(12);
    bar_->setObjectName(QStringLiteral("ProgressBar1"));
    bar_->setFixedHeight(21);
    bar_->setTextVisible(false);
    bar_->setRange(0, maxValue_);
    bar_->setValue(progress_);

    // Both controls hug the bottom edge, the label above the bar; the space above stays empty.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    layout->addWidget(tipLabel_);
    layout->addWidget(bar_);
}

void TFm_Progress::setTitle(const QString& value) {
    title_ = value;
    setWindowTitle(value);
}

void TFm_Progress::setTip(const QString& value) {
    tip_ = value;
    tipLabel_->setText(value);
}

void TFm_Progress::setMaxValue(int value) {
    maxValue_ = value;
    // A range of 0..0 would turn the bar into a busy indicator; an empty maximum shows an
    // empty bar instead.
    bar_->setRange(0, std::max(value, 1));
}

void TFm_Progress::setProgress(int value) {
    moveBar(value);
    QCoreApplication::processEvents();
}

void TFm_Progress::setProgressWithoutInput(int value) {
    moveBar(value);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFm_Progress::moveBar(int value) {
    progress_ = value;
    // The bar ignores values outside its range; steps beyond the maximum keep it full.
    bar_->setValue(std::clamp(value, bar_->minimum(), bar_->maximum()));
}

void ShowProgress(int maximum, const QString& title, const QString& tip) {
    HideProgress();
    progressWindow() = std::make_unique<TFm_Progress>();
    TFm_Progress* window = progressWindow().get();
    window->setTitle(title);
    window->setTip(tip);
    window->setMaxValue(maximum);
    window->setProgress(0);
    window->show();
    // Centred with its frame, which is known once the window is shown.
    CenterOnScreen(window);
    window->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void HideProgress() {
    if (!progressWindow()) return;
    progressWindow()->close();
    progressWindow().reset();
}

TFm_Progress* Fm_Progress() { return progressWindow().get(); }

}  // namespace pelmora::ui
