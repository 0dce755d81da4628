#pragma once
// The splash window TFM_Splash, shown modeless from the start of start-up until the login.

#include <QWidget>

class QLabel;

namespace pelmora::shell {

// Borderless, without title-bar buttons, centred on the screen; a 562 × 320 picture with the
// version label "版本 " + the application version, set when the window is shown.
class TFM_Splash final : public QWidget {
    Q_OBJECT
public:
    explicit TFM_Splash(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* picture_;
    QLabel* versionLabel_;
};

// Creates the splash window, shows it without waiting and paints it at once. A splash that is
// already shown stays.
void ShowSplash();
// Closes and frees the splash window; nothing happens when none is shown.
void HideSplash();
// The splash window while it is shown, otherwise null.
TFM_Splash* Fm_Splash();

}  // namespace pelmora::shell
