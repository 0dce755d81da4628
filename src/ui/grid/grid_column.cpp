/*
 * Implements the column setters. Each stores the new value and reports it to the grid through
 * columnChanged with a Change kind, and only when the value differs. Width is clamped to at least
 * 1 in the constructor and in setWidth. Hiding is handed to the grid's hideColumn, which also
 * ungroups and unfreezes the column; showing only sets the flag and reports it.
 */
#include "ui/grid/grid_column.h"

#include "ui/grid/db_grid.h"

namespace pelmora::ui {

// The grid is the QObject parent, so the column is destroyed with it.
GridColumn::GridColumn(TdxDBGrid* grid, int index, QString fieldName, QString caption, int width)
    : QObject(grid),
      grid_(grid),
      index_(index),
      fieldName_(std::move(fieldName)),
      caption_(std::move(caption)),
      width_(qMax(1, width)) {}

QString GridColumn::layoutName() const { return objectName().isEmpty() ? fieldName_ : objectName(); }

void GridColumn::setFieldName(const QString& name) {
    if (fieldName_ == name) return;
    fieldName_ = name;
    grid_->columnChanged(this, TdxDBGrid::Change::Field);
}

void GridColumn::setCaption(const QString& caption) {
    if (caption_ == caption) return;
    caption_ = caption;
    grid_->columnChanged(this, TdxDBGrid::Change::Caption);
}

void GridColumn::setWidth(int pixels) {
    // setWidth(0) or a negative width stores 1.
    pixels = qMax(1, pixels);
    if (width_ == pixels) return;
    width_ = pixels;
    grid_->columnChanged(this, TdxDBGrid::Change::Width);
}

void GridColumn::setVisible(bool on) {
    if (visible_ == on) return;
    if (!on) {
        // No columnChanged here: hideColumn resyncs the headers itself.
        grid_->hideColumn(this);
        return;
    }
    visible_ = true;
    grid_->columnChanged(this, TdxDBGrid::Change::Visible);
}

void GridColumn::setAlignment(Qt::Alignment a) {
    // Vertical bits are dropped. alignmentSet_ is marked even when the value is unchanged, so an
    // explicit choice is recorded.
    a &= Qt::AlignHorizontal_Mask;
    alignmentSet_ = true;
    if (alignment_ == a) return;
    alignment_ = a;
    grid_->columnChanged(this, TdxDBGrid::Change::Look);
}

void GridColumn::setDisplayFormat(const QString& format) {
    if (displayFormat_ == format) return;
    displayFormat_ = format;
    grid_->columnChanged(this, TdxDBGrid::Change::Format);
}

void GridColumn::setCheckedValue(const QString& value) {
    if (checkedValue_ == value) return;
    checkedValue_ = value;
    grid_->columnChanged(this, TdxDBGrid::Change::Look);
}

void GridColumn::setReadOnly(bool on) {
    if (readOnly_ == on) return;
    readOnly_ = on;
    grid_->columnChanged(this, TdxDBGrid::Change::Look);
}

void GridColumn::setFooter(const SummaryItem& summary) {
    if (footer_ == summary) return;
    footer_ = summary;
    grid_->columnChanged(this, TdxDBGrid::Change::Footer);
}

}  // namespace pelmora::ui
