#include "ui/form_style.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace pelmora::ui {

QFont FormFont(int pointSize) {
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(pointSize);
    return font;
}

void CenterOnScreen(QWidget* window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!window || !screen) return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

}  // namespace pelmora::ui
