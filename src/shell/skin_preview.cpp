/*
 * Lists the selectable skins and draws a miniature main window for each one. SkinChoices is a
 * fixed list that is built once. frameColors maps the indices -1 to 5 onto a six-row colour table,
 * with -1 folded onto row 0. SkinPreview takes the navigator and status-bar colours from
 * frameColors and the title gradient from titleColor, and falls back to the unskinned look for an
 * index frameColors does not know.
 */
#include "shell/skin_preview.h"

#include <QLinearGradient>
#include <QPainter>

namespace pelmora::shell {
namespace {

// Title-bar colours that tell the skins apart in their previews.
QColor titleColor(int skinIndex) {
    // Any index outside 1..5, -1 and 0 included, gets the default title colour.
    switch (skinIndex) {
        case 1:
            return QColor(0x3A, 0x6E, 0xD8);
        case 2:
            return QColor(0x70, 0x70, 0x70);
        case 3:
            return QColor(0x5A, 0x9A, 0x2E);
        case 4:
            return QColor(0x9D, 0xB5, 0xDD);
        case 5:
            return QColor(0x2B, 0x2B, 0x2B);
        default:
            return QColor(0x0A, 0x24, 0x6A);
    }
}

}  // namespace

const std::vector<SkinChoice>& SkinChoices() {
    // Built on the first call and kept for the rest of the run, so callers may hold on to the
    // returned reference.
    static const std::vector<SkinChoice> choices = {
        {-1, QStringLiteral("不使用皮肤")}, {0, QStringLiteral("默认风格")},
        {1, QStringLiteral("蓝色梦幻")},    {2, QStringLiteral("都市风情")},
        {3, QStringLiteral("青青河草")},    {4, QStringLiteral("Office2007风格")},
        {5, QStringLiteral("Vista风格")},
    };
    return choices;
}

std::optional<FrameColors> frameColors(int skinIndex) {
    struct Row {
        const char *bar, *groups, *panes, *caption;
    };
    static const Row kRows[] = {
        {"#6B85DC", "#D6DFF7", "#D6DFF7", "#3D95FF"}, {"#5296FF", "#C0D8FF", "#E8E8E8", "#3D95FF"},
        {"#BEBEBE", "#EBEBEB", "#F1F1F0", "#3D95FF"}, {"#BEE277", "#E7F3D3", "#F1F1F0", "#287A29"},
        {"#B6C3DE", "#E3EEFD", "#E8E8E8", "#3D95FF"}, {"#BEBEBE", "#EBEBEB", "#F1F1F0", "#3D95FF"},
    };
    // "No skin" borrows the colours of skin 0.
    if (skinIndex == -1) skinIndex = 0;
    // Any other index has no row; for example 6 or -2 gives nullopt.
    if (skinIndex < 0 || skinIndex > 5) return std::nullopt;
    const Row& r = kRows[skinIndex];
    return FrameColors{QColor(r.bar), QColor(r.groups), QColor(r.panes), QColor(r.caption)};
}

QPixmap SkinPreview(int skinIndex, QSize size) {
    const bool known = frameColors(skinIndex).has_value();
    // An unknown index is drawn with the colours of -1, that is row 0, so value() cannot fail
    // here. plain covers both unknown indices and -1, and gives them the unskinned title and menu
    // bar.
    const FrameColors colors = frameColors(known ? skinIndex : -1).value();
    const bool plain = !known || skinIndex == -1;

    QPixmap pixmap(size);
    pixmap.fill(QColor(0xD4, 0xD0, 0xC8));
    QPainter p(&pixmap);
    const int w = size.width(), h = size.height();
    // The bars scale with the picture but never shrink below a few pixels; for example a
    // 120-pixel-high preview gets a 10-pixel title, a 7-pixel menu and an 8-pixel status bar.
    const int titleH = qMax(h / 12, 6), menuH = qMax(h / 16, 4), statusH = qMax(h / 14, 5);
    const int navW = w / 4;

    QLinearGradient title(0, 0, w, 0);
    const QColor base = plain ? QColor(0x0A, 0x24, 0x6A) : titleColor(skinIndex);
    title.setColorAt(0, base);
    // The unskinned title fades much further toward white (250) than the skinned ones (160).
    title.setColorAt(1, base.lighter(plain ? 250 : 160));
    p.fillRect(QRect(0, 0, w, titleH), title);

    const QColor menuColor = plain ? QColor(0xD4, 0xD0, 0xC8) : colors.statusPanes;
    p.fillRect(QRect(0, titleH, w, menuH), menuColor);

    const QRect nav(0, titleH + menuH, navW, h - titleH - menuH - statusH);
    p.fillRect(nav, colors.navigatorBar);
    const int groupH = qMax(nav.height() / 6, 4), gap = qMax(nav.height() / 30, 2);
    // At most three groups are drawn, and the loop stops once the next group would reach the
    // navigator's bottom, so short previews show fewer groups.
    for (int i = 0, y = nav.top() + gap; i < 3 && y + groupH < nav.bottom(); ++i) {
        const QRect group(nav.left() + gap, y, nav.width() - 2 * gap, groupH);
        p.fillRect(group, colors.navigatorGroups);
        p.fillRect(QRect(group.left(), group.top(), group.width(), qMax(groupH / 4, 2)),
                   colors.groupCaptionFont);
        y += groupH + gap;
    }

    // The client area to the right of the navigator is a flat grey block.
    p.fillRect(QRect(navW, titleH + menuH, w - navW, nav.height()), QColor(0x80, 0x80, 0x80));

    const QRect status(0, h - statusH, w, statusH);
    p.fillRect(status, colors.statusPanes);
    p.setPen(colors.statusPanes.darker(130));
    // Four divider lines split the status bar into panes at fixed fractions of the width.
    for (int x : {w / 5, w * 2 / 5, w / 2, w * 3 / 5})
        p.drawLine(x, status.top() + 1, x, status.bottom() - 1);
    // The rectangle is shrunk by one so that the right and bottom outline falls on the pixmap.
    p.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return pixmap;
}

}  // namespace pelmora::shell
