#pragma once
// Skin colours for grids and tree lists, from the skin in use (appState().CurrentSkinIndex) and
// the colour table of skin_colors.h. Windows call them when a grid or tree list is created or
// shown, and the options dialog on every open window's grids after the skin changed. A skin
// index outside -1..5 leaves the colours as they are.

class QTreeView;

namespace pelmora::ui {

class TdxDBGrid;

// The group panel, the group rows and the header of the grid.
void ApplyGridColors(TdxDBGrid* grid);

// A tree list: its header takes the header colour; rows that have children (the group nodes)
// take the group-node colour; the band colour is kept in the view's property "bandColor" for a
// tree list that draws bands. Rows are coloured through the view's item delegate when it is a
// plain QStyledItemDelegate (which this replaces); a view with a delegate of its own reads the
// property "groupNodeColor" instead.
void ApplyTreeListColors(QTreeView* tree);

}  // namespace pelmora::ui
