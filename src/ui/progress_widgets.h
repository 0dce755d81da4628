#pragma once
// Progress sinks that show the progress: the progress window TFm_Progress (the direct exports,
// a loan's schedule, the balance sheet's quotes), and a label with a gauge on a wizard page or
// an import dialog.

#include <QElapsedTimer>
#include <QPointer>

#include "ui/progress_sink.h"

class QLabel;
class QProgressBar;

namespace pelmora::ui {

// ShowProgress with the title on begin(), HideProgress on end(). The bar and the tip repaint at
// most every 50 ms; user input waits until the work is done.
class ProgressWindowSink final : public ProgressSink {
public:
    explicit ProgressWindowSink(QString title) : title_(std::move(title)) {}
    void begin(int maximum, int position, const QString& tip) override;
    void setTip(const QString& tip) override;
    void advance() override;
    void idle() override;
    void end() override;

private:
    QString title_;
    int position_ = 0;
    QElapsedTimer sincePaint_;
};

// Shows the label (with the tip) and the gauge on begin() with the hourglass cursor, hides
// both and restores the cursor on end(). Either may be null. Repaints as ProgressWindowSink.
class LabelGaugeSink final : public ProgressSink {
public:
    LabelGaugeSink(QLabel* label, QProgressBar* gauge);
    ~LabelGaugeSink() override;
    void begin(int maximum, int position, const QString& tip) override;
    void setTip(const QString& tip) override;
    void advance() override;
    void idle() override;
    void end() override;

private:
    void repaintSoon(bool force);
    QPointer<QLabel> label_;
    QPointer<QProgressBar> gauge_;
    int position_ = 0;
    bool cursorSet_ = false;
    QElapsedTimer sincePaint_;
};

}  // namespace pelmora::ui
