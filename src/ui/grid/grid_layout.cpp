// Column layouts of a grid in an ini file (the window's file in SysCfg/). One section per grid;
// one key per column, named by GridColumn::layoutName(), whose value lists
//
//   visible,width,position,sort,sortIndex,groupIndex,alignment
//
// with visible 0/1, width in pixels, position in the display order from 0, sort 0 (none),
// 1 (ascending) or 2 (descending), sortIndex the column's place among the sorted columns (-1
// when unsorted), groupIndex the grouping level (-1 when not grouped) and alignment L, R or C.
// The key "GroupPanelVisible" (0/1) keeps the group panel. The frozen band is not kept.

#include <algorithm>

#include "platform/ini_file.h"
#include "storage/app_state.h"
#include "ui/grid/db_grid.h"

namespace pelmora::ui {

namespace {

const QString kGroupPanelKey = QStringLiteral("GroupPanelVisible");

struct SavedColumn {
    GridColumn* column = nullptr;
    bool visible = true;
    int width = 0, position = 0, sortIndex = -1, groupIndex = -1;
    SortOrder sort = SortOrder::None;
    Qt::Alignment alignment = Qt::AlignLeft;
};

QString alignmentCode(Qt::Alignment a) {
    a &= Qt::AlignHorizontal_Mask;
    return a == Qt::AlignRight ? QStringLiteral("R") : a == Qt::AlignHCenter ? QStringLiteral("C") : QStringLiteral("L");
}

bool parse(const QString& text, SavedColumn& out) {
    const QStringList p = text.split(QLatin1Char(','));
    if (p.size() != 7) return false;
    bool ok[6];
    out.visible = p[0].trimmed().toInt(&ok[0]) != 0;
    out.width = p[1].trimmed().toInt(&ok[1]);
    out.position = p[2].trimmed().toInt(&ok[2]);
    const int sort = p[3].trimmed().toInt(&ok[3]);
    out.sortIndex = p[4].trimmed().toInt(&ok[4]);
    out.groupIndex = p[5].trimmed().toInt(&ok[5]);
    if (!std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; })) return false;
    out.sort = sort == 1 ? SortOrder::Ascending : sort == 2 ? SortOrder::Descending : SortOrder::None;
    const QString a = p[6].trimmed().toUpper();
    out.alignment = a == QLatin1String("R") ? Qt::AlignRight : a == QLatin1String("C") ? Qt::AlignHCenter : Qt::AlignLeft;
    return out.width > 0;
}

}  // namespace

bool TdxDBGrid::saveLayout(const QString& iniPath, const QString& section) const {
    platform::IniFile ini(iniPath);
    for (const QString& key : ini.keys(section)) ini.deleteKey(section, key);
    const std::vector<GridColumn*> ordered = columnsInOrder();
    for (int pos = 0; pos < int(ordered.size()); ++pos) {
        GridColumn* c = ordered[size_t(pos)];
        const auto sortAt = std::find(sortColumns_.begin(), sortColumns_.end(), c);
        const int sortIndex = sortAt == sortColumns_.end() ? -1 : int(sortAt - sortColumns_.begin());
        const int sort = c->sortOrder() == SortOrder::Ascending ? 1 : c->sortOrder() == SortOrder::Descending ? 2 : 0;
        ini.writeString(section, c->layoutName(),
                        QStringLiteral("%1,%2,%3,%4,%5,%6,%7")
                            .arg(c->isVisible() ? 1 : 0)
                            .arg(c->width())
                            .arg(pos)
                            .arg(sort)
                            .arg(sortIndex)
                            .arg(c->groupIndex())
                            .arg(alignmentCode(c->alignment())));
    }
    ini.writeString(section, kGroupPanelKey, groupPanelVisible_ ? QStringLiteral("1") : QStringLiteral("0"));
    return ini.save();
}

bool TdxDBGrid::loadLayout(const QString& iniPath, const QString& section) {
    const platform::IniFile ini(iniPath);
    if (ini.keys(section).isEmpty()) return false;
    std::vector<SavedColumn> saved;
    for (GridColumn* c : columns_) {
        if (!ini.hasKey(section, c->layoutName())) continue;
        SavedColumn s;
        s.column = c;
        if (parse(ini.readString(section, c->layoutName()), s)) saved.push_back(s);
    }

    // Display order: the named columns by their saved position, then the others as they were.
    std::vector<SavedColumn> byPosition = saved;
    std::stable_sort(byPosition.begin(), byPosition.end(),
                     [](const SavedColumn& a, const SavedColumn& b) { return a.position < b.position; });
    std::vector<int> order;
    for (const SavedColumn& s : byPosition) order.push_back(s.column->index());
    for (int i : order_)
        if (std::find(order.begin(), order.end(), i) == order.end()) order.push_back(i);
    order_ = order;
    std::stable_partition(order_.begin(), order_.end(), [this](int i) { return columns_[size_t(i)]->frozen_; });

    for (GridColumn* c : groupColumns_) c->groupIndex_ = -1;
    for (GridColumn* c : columns_) c->sortOrder_ = SortOrder::None;
    groupColumns_.clear();
    groupOrders_.clear();
    sortColumns_.clear();
    for (const SavedColumn& s : saved) {
        GridColumn* c = s.column;
        c->width_ = s.width;
        c->alignment_ = s.alignment;
        c->alignmentSet_ = true;
        if (c->isCustomizable()) c->visible_ = s.visible;
    }
    std::vector<SavedColumn> grouped, sorted;
    for (const SavedColumn& s : saved) {
        if (s.groupIndex >= 0 && s.column->allowGrouping() && s.column->isCustomizable()) grouped.push_back(s);
        else if (s.sort != SortOrder::None && s.column->allowSorting()) sorted.push_back(s);
    }
    std::stable_sort(grouped.begin(), grouped.end(),
                     [](const SavedColumn& a, const SavedColumn& b) { return a.groupIndex < b.groupIndex; });
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const SavedColumn& a, const SavedColumn& b) { return a.sortIndex < b.sortIndex; });
    for (const SavedColumn& s : grouped) {
        if (!isDataField(s.column)) continue;
        groupColumns_.push_back(s.column);
        groupOrders_.push_back(s.sort == SortOrder::Descending ? SortOrder::Descending : SortOrder::Ascending);
    }
    for (const SavedColumn& s : sorted) {
        if (!isDataField(s.column)) continue;
        s.column->sortOrder_ = s.sort;
        sortColumns_.push_back(s.column);
    }
    // A layout that hides every column would leave nothing to right-click: the first one stays.
    if (headerColumns().empty() && groupColumns_.empty())
        for (int i : order_)
            if (columns_[size_t(i)]->isCustomizable()) {
                columns_[size_t(i)]->visible_ = true;
                break;
            }
    if (ini.hasKey(section, kGroupPanelKey))
        setGroupPanelVisible(ini.readString(section, kGroupPanelKey) == QLatin1String("1"));
    pushLooks();
    applyGrouping();
    return true;
}

namespace {

QString layoutSection(const QObject* grid) {
    return grid->objectName().isEmpty() ? QStringLiteral("Grid") : grid->objectName();
}

}  // namespace

// Without a settings folder (no data folder set up) there is nowhere to keep a layout: the file
// would land in whatever the working folder happens to be.
bool TdxDBGrid::saveSysCfgLayout(const QString& fileName) const {
    if (appState().SysCfgPath.isEmpty()) return false;
    return saveLayout(appState().SysCfgPath + fileName, layoutSection(this));
}

bool TdxDBGrid::loadSysCfgLayout(const QString& fileName) {
    if (appState().SysCfgPath.isEmpty()) return false;
    return loadLayout(appState().SysCfgPath + fileName, layoutSection(this));
}

}  // namespace pelmora::ui
