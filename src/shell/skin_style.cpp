#include "shell/main_window_logic.h"
#include "shell/skin_preview.h"

namespace pelmora::shell {
namespace {

QString hex(const QColor& c) { return c.name(QColor::HexRgb); }

}  // namespace

QString SkinStyleSheet(int skinIndex) {
    if (skinIndex < 0) return {};
    const std::optional<FrameColors> frame = frameColors(skinIndex);
    if (!frame) return {};
    const QColor bar = frame->navigatorBar;
    const QColor light = frame->navigatorGroups;
    const QColor pane = frame->statusPanes;
    const QColor caption = frame->groupCaptionFont;
    const QColor top = light.lighter(108);
    const QColor border = bar.darker(115);
    const QColor hover = light.darker(108);
    const QColor selection = light.darker(125);

    QString css;
    css += QStringLiteral(
               "QMenuBar { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 %1, stop:1 %2);"
               " border-bottom: 1px solid %3; }"
               "QMenuBar::item { padding: 3px 8px; background: transparent; }"
               "QMenuBar::item:selected { background: %4; border: 1px solid %3; }")
               .arg(hex(top), hex(light), hex(border), hex(hover));
    css += QStringLiteral(
               "QMenu { background: #FFFFFF; border: 1px solid %1; }"
               "QMenu::item { padding: 4px 24px 4px 24px; }"
               "QMenu::item:selected { background: %2; color: #000000; }"
               "QMenu::item:disabled { color: #A0A0A0; }"
               "QMenu::separator { height: 1px; background: %2; margin: 3px 6px; }")
               .arg(hex(border), hex(light));
    css += QStringLiteral(
               "QToolBar { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 %1, stop:1 %2);"
               " border-bottom: 1px solid %3; spacing: 1px; }"
               "QToolBar QToolButton { border: 1px solid transparent; border-radius: 3px; }"
               // A button with a drop-down part keeps room for it beside its caption.
               "QToolBar QToolButton[popupMode=\"1\"] { padding-right: 14px; }"
               "QToolBar QToolButton:hover { background: %4; border-color: %3; }"
               "QToolBar QToolButton:pressed { background: %3; }")
               .arg(hex(top), hex(light), hex(border), hex(hover));
    css += QStringLiteral(
               "QStatusBar { background: %1; border-top: 1px solid %2; }"
               "QStatusBar::item { border: none; }"
               "QStatusBar QLabel, QStatusBar QFrame { background: %1; }")
               .arg(hex(pane), hex(border));
    css += QStringLiteral(
               "QPushButton { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #FFFFFF, "
               "stop:1 %1); border: 1px solid %2; border-radius: 3px; padding: 3px 12px; }"
               "QPushButton:hover { background: %3; }"
               "QPushButton:pressed { background: %2; }"
               "QPushButton:disabled { color: #A0A0A0; }")
               .arg(hex(light), hex(border), hex(hover));
    css += QStringLiteral(
               "QLineEdit, QComboBox, QSpinBox, QDateEdit, QTextEdit, QPlainTextEdit "
               "{ border: 1px solid %1; background: #FFFFFF; }"
               // With a border rule the drop-down arrow is drawn inside the box but not
               // counted in its width: keep room for it so short items are not cut off.
               "QComboBox { padding-right: 18px; }"
               // Chosen entries and text keep the skin's highlight with dark text, also in a
               // drop-down list, which draws its entries with the box's own rule.
               "QLineEdit, QComboBox, QSpinBox, QDateEdit, QTextEdit, QPlainTextEdit, "
               "QAbstractItemView { selection-background-color: %4; selection-color: #000000; }"
               "QGroupBox { border: 1px solid %1; margin-top: 8px; }"
               "QGroupBox::title { subcontrol-origin: margin; left: 8px; color: %2; }"
               "QTabBar::tab { background: %3; border: 1px solid %1; padding: 3px 10px; }"
               "QTabBar::tab:selected { background: #FFFFFF; }")
               .arg(hex(border), hex(caption), hex(light), hex(selection));
    css += QStringLiteral(
               "QScrollBar:vertical { background: %1; width: 14px; }"
               "QScrollBar:horizontal { background: %1; height: 14px; }"
               "QScrollBar::handle { background: %2; border-radius: 3px; min-height: 20px;"
               " min-width: 20px; }")
               .arg(hex(light), hex(bar));
    css += QStringLiteral("QProgressBar::chunk { background: %1; }").arg(hex(bar));
    return css;
}

}  // namespace pelmora::shell
