/*
 * Keeps at most one splash window alive, owned by a function-local static. ShowSplash creates,
 * centres, shows and paints it at once, then handles pending events other than user input so it
 * appears before start-up goes on. HideSplash closes and frees it, and Fm_Splash returns it or
 * null. The picture fills the fixed client area, and the version text is set each time the window
 * is shown.
 */
#include "shell/splash_window.h"

#include <QApplication>
#include <QLabel>
#include <memory>

#include "shell/artwork.h"
#include "storage/table_access.h"
#include "ui/form_style.h"

namespace pelmora::shell {
namespace {

constexpr QSize kClientSize(562, 320);

std::unique_ptr<TFM_Splash>& splash() {
    static std::unique_ptr<TFM_Splash> instance;
    return instance;
}

}  // namespace

TFM_Splash::TFM_Splash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint),
      picture_(new QLabel(this)),
      versionLabel_(new QLabel(this)) {
    setObjectName(QStringLiteral("FM_Splash"));
    setFont(FormFont());
    setFixedSize(kClientSize);

    picture_->setObjectName(QStringLiteral("Image1"));
    picture_->setGeometry(rect());
    picture_->setPixmap(SplashPicture(kClientSize));

    versionLabel_->setObjectName(QStringLiteral("Label1"));
    QFont versionFont = FormFont();
    versionFont.setPixelSize(29);
    versionLabel_->setFont(versionFont);
    versionLabel_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    // 562 − 260 = 302 and 320 − 60 = 260, so the 240 × 40 box ends 20 px from the right and bottom
    // edges.
    versionLabel_->setGeometry(kClientSize.width() - 260, kClientSize.height() - 60, 240, 40);
    versionLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void TFM_Splash::showEvent(QShowEvent* event) {
    versionLabel_->setText(QStringLiteral("版本 ") + storage::GetAppVersion());
    QWidget::showEvent(event);
}

void ShowSplash() {
    if (splash()) return;
    splash() = std::make_unique<TFM_Splash>();
    TFM_Splash* window = splash().get();
    ui::CenterOnScreen(window);
    window->show();
    // repaint paints at once rather than queueing, so the picture shows even while start-up keeps
    // the event loop busy.
    window->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void HideSplash() {
    if (!splash()) return;
    splash()->close();
    splash().reset();
}

TFM_Splash* Fm_Splash() { return splash().get(); }

}  // namespace pelmora::shell
