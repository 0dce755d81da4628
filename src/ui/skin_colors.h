#pragma once
// The colours that grids and tree lists take from the skin in use.

#include <QColor>
#include <optional>

namespace pelmora::ui {

struct SkinColors {
    QColor gridGroupPanel;
    QColor gridGroupNode;
    QColor gridHeader;
    QColor treeGroupNode;
    QColor treeHeader;
    QColor treeBand;
};

// The colours of a skin index (-1 = no skin, 0..5 the stored skins); nothing for any other
// index, whose windows keep the colours they have. "No skin" uses the palette's button face and
// shadow colours.
std::optional<SkinColors> skinColors(int skinIndex);

}  // namespace pelmora::ui
