/*
 * Maps a skin index to the six colours that grids and tree lists use. Index -1 takes them from the
 * application palette. Indexes 0 to 5 read a fixed table of colour texts, and any other index
 * gives nothing.
 */
#include "ui/skin_colors.h"

#include <QGuiApplication>
#include <QPalette>

namespace pelmora::ui {

std::optional<SkinColors> skinColors(int skinIndex) {
    if (skinIndex == -1) {
        const QPalette pal = QGuiApplication::palette();
        // The palette's Mid colour fills the panel slot and the Button face fills the other five.
        const QColor face = pal.color(QPalette::Button), shadow = pal.color(QPalette::Mid);
        return SkinColors{shadow, face, face, face, face, face};
    }
    struct Row {
        const char *panel, *node, *header, *treeNode, *treeHeader, *band;
    };
    static const Row kRows[] = {
        {"#6B85DC", "#D5DEF2", "#D5DEF2", "#D5DEF2", "#D5DEF2", "#D5DEF2"},
        {"#91BBFF", "#E8E8E8", "#E8E8E8", "#E8E8E8", "#E8E8E8", "#E8E8E8"},
        {"#91BBFF", "#E8E8E8", "#E8E8E8", "#E8E8E8", "#E8E8E8", "#E8E8E8"},
        {"#91BBFF", "#F1F1F0", "#F1F1F0", "#F1F1F0", "#F1F1F0", "#F1F1F0"},
        {"#6B85DC", "#D5DEF2", "#E3EEFD", "#6B85DC", "#D5DEF2", "#E3EEFD"},
        {"#91BBFF", "#E8E8E8", "#E8E8E8", "#91BBFF", "#E8E8E8", "#E8E8E8"},
    };
    // The check comes before indexing because kRows has exactly six rows, so an index such as 6 or
    // -2 returns nullopt.
    if (skinIndex < 0 || skinIndex > 5) return std::nullopt;
    const Row& r = kRows[skinIndex];
    return SkinColors{QColor(r.panel),    QColor(r.node),       QColor(r.header),
                      QColor(r.treeNode), QColor(r.treeHeader), QColor(r.band)};
}

}  // namespace pelmora::ui
