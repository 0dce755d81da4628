#pragma once
// Progress sinks that show the progress: the progress window TFm_Progress of the direct
// exports, and a label with a gauge on a wizard page or an import dialog.

#include <QElapsedTimer>
#include <QPointer>

#include "ui/progress_sink.h"
#include "spreadsheets/sheet_export.h"

class QLabel;
class QProgressBar;

namespace pelmora::spreadsheets {

// ShowProgress with the title (by default "数据导出") on begin(), HideProgress on end(). The bar
// and the tip repaint at most every 50 ms; user input waits until the work is done.
class ProgressWindowSink final : public ui::ProgressSink {
public:
    ProgressWindowSink();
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
class LabelGaugeSink final : public ui::ProgressSink {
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

// RunDirectExport with the progress window: what a window's own export button calls.
bool ShowDirectExport(engine::Dataset& ds, const SheetLayout& layout, const ExportFileDialog& dialog);

}  // namespace pelmora::spreadsheets
