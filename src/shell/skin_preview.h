#pragma once
// The skins of the main window: their names as the options dialog lists them, the frame colours
// each one gives the navigator and the status bar, and the small picture of a main window in
// that skin that the options dialog shows as its preview. Needs a QGuiApplication.

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <optional>
#include <vector>

namespace pelmora::shell {

struct SkinChoice {
    int index;        // -1 = no skin, 0..5 the stored skins
    QString caption;  // the radio button's text
};

// "不使用皮肤" (-1), "默认风格" (0), "蓝色梦幻" (1), "都市风情" (2), "青青河草" (3),
// "Office2007风格" (4), "Vista风格" (5), in this order.
const std::vector<SkinChoice>& SkinChoices();

struct FrameColors {
    QColor navigatorBar;
    QColor navigatorGroups;
    QColor statusPanes;
    QColor groupCaptionFont;
};

// The frame colours of a skin index; -1 shares those of 0. Nothing for any other index.
std::optional<FrameColors> frameColors(int skinIndex);

// A miniature main window in the skin's frame colours (title bar, menu bar, navigator with its
// groups, an empty client area and the status bar), to fill `size`. An unknown index gives the
// colours of "不使用皮肤".
QPixmap SkinPreview(int skinIndex, QSize size);

}  // namespace pelmora::shell
