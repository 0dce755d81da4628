/*
 * Builds the grid's column context menu once and ties each item to a grid call on the column the
 * grid recorded at the right click (menuColumn). add and addLine create the items in a fixed order
 * and give each one an object name. The handlers are then connected through item(), which finds
 * each action by that name. updateFor re-reads the grid's state before every popup. Handlers that
 * act on a single column do nothing when the grid holds no menu column.
 */
#include "ui/grid/column_menu.h"

#include <QPainter>
#include <QPixmap>

#include "ui/grid/db_grid.h"

namespace pelmora::ui {

namespace {

enum class Picture { Ascending, Descending, Delete, AlignLeft, AlignRight, AlignCenter, Hide };

// The small pictures of the menu, drawn rather than loaded: sort arrows, a cross, text lines.
QIcon picture(Picture kind) {
    // Every picture is drawn on a transparent 16×16 pixmap with the same dark blue ink, except the
    // cross, which is red.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x20, 0x40, 0x90);
    p.setPen(QPen(ink, 1.5));
    switch (kind) {
        case Picture::Ascending:
        case Picture::Descending: {
            const bool up = kind == Picture::Ascending;
            p.setBrush(ink);
            // The up arrow has its point at (8,2) and its base on y=9, and the shaft runs from 9
            // down to 14. The down arrow is the same shape mirrored, with the shaft from 2 to 7
            // above a point at (8,14).
            const QPolygonF arrow = up ? QPolygonF({QPointF(8, 2), QPointF(13, 9), QPointF(3, 9)})
                                       : QPolygonF({QPointF(3, 7), QPointF(13, 7), QPointF(8, 14)});
            p.drawPolygon(arrow);
            p.drawLine(QPointF(8, up ? 9 : 2), QPointF(8, up ? 14 : 7));
            break;
        }
        case Picture::Delete:
            p.setPen(QPen(QColor(0xC0, 0x20, 0x20), 2));
            p.drawLine(4, 4, 12, 12);
            p.drawLine(12, 4, 4, 12);
            break;
        case Picture::AlignLeft:
        case Picture::AlignRight:
        case Picture::AlignCenter:
            for (int i = 0; i < 4; ++i) {
                // Four lines at y = 3, 6, 9 and 12 alternate between 12 and 8 pixels long. Left
                // lines start at x=2. Right lines end at 14, so an 8-pixel line starts at x=6.
                // Centred lines start at 8−w/2, which is 2 for a 12-pixel line and 4 for an
                // 8-pixel one.
                const int w = i % 2 ? 8 : 12;
                const int x = kind == Picture::AlignLeft ? 2 : kind == Picture::AlignRight ? 14 - w : 8 - w / 2;
                p.drawLine(x, 3 + i * 3, x + w, 3 + i * 3);
            }
            break;
        case Picture::Hide:
            p.drawRect(2, 3, 12, 10);
            // A filled band along the top of the outlined box.
            p.fillRect(2, 3, 12, 3, ink);
            break;
    }
    return QIcon(pm);
}

}  // namespace

ColumnMenu::ColumnMenu(TdxDBGrid* grid) : QMenu(grid), grid_(grid) {
    setObjectName(QStringLiteral("pmColumnMenu"));
    // The sort items are checkable so that updateFor can tick the column's current order.
    add(this, "mipmSortAscending", QStringLiteral("升序(&A)"), picture(Picture::Ascending), true);
    add(this, "mipmSortDescending", QStringLiteral("降序(&C)"), picture(Picture::Descending), true);
    addLine("mipmLine1");
    add(this, "mipmGroupByThisField", QStringLiteral("按此字段分组"));
    add(this, "mipmRemoveThisColumn", QStringLiteral("删除列"), picture(Picture::Delete));
    // Checkable with no picture. Its check state is the value its triggered handler passes on.
    add(this, "mipmColumnSelector", QStringLiteral("字段选择器"), {}, true);
    addLine("mipmLine2");
    QMenu* align = addMenu(QStringLiteral("对齐方式"));
    align->setObjectName(QStringLiteral("mipmAlignmentMenu"));
    align->menuAction()->setObjectName(QStringLiteral("mipmAlignment"));
    add(align, "mipmAlignLeft", QStringLiteral("左对齐(&L)"), picture(Picture::AlignLeft), true);
    add(align, "mipmAlignRight", QStringLiteral("右对齐(&R)"), picture(Picture::AlignRight), true);
    add(align, "mipmAlignCenter", QStringLiteral("居中(&C)"), picture(Picture::AlignCenter), true);
    add(this, "mipmBestFit", QStringLiteral("最佳列宽(&F)"));
    addLine("mipmLine3");
    add(this, "mipmBestFitAll", QStringLiteral("最佳列宽(所有列)"));
    addLine("mipmLine4");
    add(this, "mipmRestoreDefault", QStringLiteral("显示数据数量"));
    addLine("mipmLine5");
    add(this, "mipmGroupPanel", QStringLiteral("分组面板"), picture(Picture::Hide));
    add(this, "mipmFixBand", QStringLiteral("冻结字段"));
    addLine("mipmLine6");
    add(this, "mipmExport", QStringLiteral("输出(&E)..."));

    // Connects the action that item() finds under that name. Every name passed here must have been
    // created above with add.
    auto on = [this](const char* name, auto handler) {
        connect(item(QString::fromLatin1(name)), &QAction::triggered, this, handler);
    };
    // Each lambda passes the descending flag that sort expects: false for the ascending item, true
    // for the descending one.
    on("mipmSortAscending", [this] { sort(false); });
    on("mipmSortDescending", [this] { sort(true); });
    on("mipmGroupByThisField", [this] {
        GridColumn* col = grid_->menuColumn();
        if (!col) return;
        // The panel is shown first so the new group button is visible. groupBy itself is asked for
        // even when the panel was already showing.
        if (!grid_->isGroupPanelVisible()) grid_->setGroupPanelVisible(true);
        grid_->groupBy(col);
    });
    on("mipmRemoveThisColumn", [this] {
        if (GridColumn* col = grid_->menuColumn()) grid_->hideColumn(col);
    });
    // The new check state goes straight to the grid, so unticking the item hides the chooser.
    on("mipmColumnSelector", [this](bool checked) { grid_->setColumnChooserVisible(checked); });
    const std::pair<const char*, Qt::Alignment> aligns[] = {
        {"mipmAlignLeft", Qt::AlignLeft}, {"mipmAlignRight", Qt::AlignRight}, {"mipmAlignCenter", Qt::AlignHCenter}};
    for (const auto& [name, a] : aligns) {
        // A structured binding cannot be captured by a lambda before C++20, so the value is copied
        // into a plain local first.
        const Qt::Alignment alignment = a;
        on(name, [this, alignment] {
            if (GridColumn* col = grid_->menuColumn()) col->setAlignment(alignment);
        });
    }
    on("mipmBestFit", [this] {
        if (GridColumn* col = grid_->menuColumn()) grid_->bestFit(col);
    });
    on("mipmBestFitAll", [this] { grid_->bestFitAll(); });
    on("mipmRestoreDefault", [this] { grid_->toggleRecordCount(); });
    // These three toggle from whatever state the grid has when the item is triggered, not from the
    // caption set when the menu opened.
    on("mipmGroupPanel", [this] { grid_->setGroupPanelVisible(!grid_->isGroupPanelVisible()); });
    on("mipmFixBand", [this] { grid_->setFrozenBand(!grid_->hasFrozenBand()); });
    on("mipmExport", [this] { grid_->exportRows(); });
}

QAction* ColumnMenu::add(QMenu* menu, const char* name, const QString& caption, const QIcon& icon,
                         bool checkable) {
    QAction* a = menu->addAction(icon, caption);
    a->setObjectName(QString::fromLatin1(name));
    a->setCheckable(checkable);
    return a;
}

void ColumnMenu::addLine(const char* name) { addSeparator()->setObjectName(QString::fromLatin1(name)); }

// findChild searches recursively by default, so it also finds the actions of the alignment
// sub-menu, which is a child of this menu.
QAction* ColumnMenu::item(const QString& name) const { return findChild<QAction*>(name); }

void ColumnMenu::sort(bool descending) {
    GridColumn* col = grid_->menuColumn();
    // Does nothing when no column was right-clicked.
    if (!col) return;
    grid_->sortBy(col, descending ? SortOrder::Descending : SortOrder::Ascending);
}

void ColumnMenu::updateFor(GridColumn* column) {
    // A null column leaves every caption, check mark and enabled state as it was.
    if (!column) return;
    item(QStringLiteral("mipmSortAscending"))->setChecked(column->sortOrder() == SortOrder::Ascending);
    item(QStringLiteral("mipmSortDescending"))->setChecked(column->sortOrder() == SortOrder::Descending);

    item(QStringLiteral("mipmGroupByThisField"))->setEnabled(grid_->canGroupBy(column));

    QAction* remove = item(QStringLiteral("mipmRemoveThisColumn"));
    remove->setText(column->isGrouped() ? QStringLiteral("取消按此字段分组") : QStringLiteral("删除列"));
    // A grouped column can always be ungrouped. Any other column can be hidden only while at least
    // two header columns remain, so the last shown column cannot be removed through this item.
    remove->setEnabled(column->isGrouped() || grid_->headerColumns().size() > 1);

    item(QStringLiteral("mipmColumnSelector"))->setChecked(grid_->isColumnChooserVisible());

    // Only the horizontal bits are compared. For example, AlignRight|AlignVCenter becomes
    // AlignRight and ticks only the right-align item.
    const Qt::Alignment h = column->alignment() & Qt::AlignHorizontal_Mask;
    item(QStringLiteral("mipmAlignLeft"))->setChecked(h == Qt::AlignLeft);
    item(QStringLiteral("mipmAlignRight"))->setChecked(h == Qt::AlignRight);
    item(QStringLiteral("mipmAlignCenter"))->setChecked(h == Qt::AlignHCenter);

    item(QStringLiteral("mipmRestoreDefault"))
        ->setText(grid_->disCount() ? QStringLiteral("不显示数据数量") : QStringLiteral("显示数据数量"));
    item(QStringLiteral("mipmGroupPanel"))
        ->setText(grid_->isGroupPanelVisible() ? QStringLiteral("隐藏分组依据框") : QStringLiteral("显示分组依据框"));
    item(QStringLiteral("mipmFixBand"))
        ->setText(grid_->hasFrozenBand() ? QStringLiteral("隐藏冻结字段") : QStringLiteral("显示冻结字段"));
}

void ColumnMenu::popupFor(GridColumn* column, const QPoint& globalPos) {
    // The states are refreshed before the menu becomes visible, so an opened menu always matches
    // this column.
    updateFor(column);
    popup(globalPos);
}

}  // namespace pelmora::ui
