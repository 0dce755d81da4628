#pragma once
// The progress window TFm_Progress that long operations show modeless while they work, and its
// one global instance.

#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace pelmora::ui {

// Client area 377 × 58, dialog frame with minimise and maximise buttons but no close button,
// always on top, font "宋体" 9 pt. The label Label1 (12 high) and the bar ProgressBar1 (21
// high) sit at the bottom, the label above the bar, each the full width. Every property keeps
// its value in a field and reads it back from there.
class TFm_Progress final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Title READ Title WRITE setTitle)
    Q_PROPERTY(QString Tip READ Tip WRITE setTip)
    Q_PROPERTY(int MaxValue READ MaxValue WRITE setMaxValue)
    Q_PROPERTY(int Progress READ Progress WRITE setProgress)
public:
    explicit TFm_Progress(QWidget* parent = nullptr);

    QString Title() const { return title_; }
    // Also the window caption.
    void setTitle(const QString& value);
    QString Tip() const { return tip_; }
    // Also the text of Label1.
    void setTip(const QString& value);
    int MaxValue() const { return maxValue_; }
    // Also the bar's maximum.
    void setMaxValue(int value);
    int Progress() const { return progress_; }
    // Moves the bar, then processes every pending event (input included) so that the program's
    // windows stay painted and usable during the caller's loop. Callers must therefore expect
    // anything a user can do meanwhile, including closing other windows.
    void setProgress(int value);
    // As setProgress, but lets only painting and timers run, no user input: for loops over data
    // that a user's action could change or free meanwhile.
    void setProgressWithoutInput(int value);

private:
    void moveBar(int value);

    QLabel* tipLabel_;
    QProgressBar* bar_;
    QString title_;
    QString tip_;
    int maxValue_ = 100;
    int progress_ = 0;
};

// Creates the progress window without a parent (it belongs to the application), sets Title,
// Tip, MaxValue = maximum and Progress = 0, centres it on the screen, shows it modeless and
// paints it before returning. Callers pair it with HideProgress and never nest the pair; a
// window still shown from an earlier call is freed first.
void ShowProgress(int maximum, const QString& title, const QString& tip);
// Closes and frees the progress window; nothing happens when none is shown.
void HideProgress();
// The progress window between ShowProgress and HideProgress, otherwise null.
TFm_Progress* Fm_Progress();

}  // namespace pelmora::ui
