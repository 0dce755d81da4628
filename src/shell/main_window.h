#pragma once
// The main window TFm_Main: the MDI frame that every module window opens in. Its start-up and
// shut-down logic lives in Startup; the window forwards its show, close and timer events there.

#include <QMainWindow>

class QMdiArea;
class QTimer;

namespace pelmora::shell {

class Startup;

class TFm_Main final : public QMainWindow {
    Q_OBJECT
public:
    // `startup` must outlive the window.
    explicit TFm_Main(Startup& startup, QWidget* parent = nullptr);
    ~TFm_Main() override;

    QMdiArea* mdiArea() const { return MDIClient; }
    // Closes every module window; false when one of them refused and is still open.
    bool closeModuleWindows();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void Timer1Timer();
    void N_OnlineUpdateClick();

    Startup& startup_;
    QMdiArea* MDIClient;
    // The one-shot start timer, started by the first show.
    QTimer* Timer1;
};

// The main window while it exists, otherwise null.
TFm_Main* Fm_Main();

}  // namespace pelmora::shell
