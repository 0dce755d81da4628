// Bands over groups of the grid's columns: which captions sit under the band strip, what a click
// in the strip does, and the per-cell editing hook.

#include "grid_test_support.h"
#include "ui/grid/grid_header.h"
#include "ui/grid/grid_view.h"

namespace pelmora::ui::test {
namespace {

// Bands Income and PayOut under one caption and Remark under another, leaving Source in no band.
class GridBands : public GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        // Taken before any band is set, so the tests can check that the strip adds exactly
        // bandHeight.
        plainHeight = grid->header()->sizeHint().height();
        grid->setBands({{QStringLiteral("金额"), {col("Income"), col("PayOut")}},
                        {QStringLiteral("说明"), {col("Remark")}}});
    }
    GridHeader* header() { return static_cast<GridHeader*>(grid->header()); }
    // A left click in the band strip's height, over the column's section.
    void clickStrip(GridColumn* c) {
        QHeaderView* h = grid->header();
        // The point is 10 pixels into the column's section and 3 pixels down, which falls inside
        // the band strip at the header's top.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(c->index()) + 10, 3));
    }

    int plainHeight = 0;
};

TEST_F(GridBands, BandedColumnsSitUnderTheStripAndOthersSpanIt) {
    EXPECT_EQ(grid->bandOf(col("Income")), 0);
    EXPECT_EQ(grid->bandOf(col("Remark")), 1);
    // A column in no band gives -1.
    EXPECT_EQ(grid->bandOf(col("Source")), -1);
    EXPECT_GT(header()->bandHeight(), 0);
    EXPECT_EQ(grid->header()->sizeHint().height(), plainHeight + header()->bandHeight());
    EXPECT_TRUE(header()->underBand(col("PayOut")->index()));
    EXPECT_FALSE(header()->underBand(col("Source")->index()));

    // An empty band list removes the strip and brings back the plain header height.
    grid->setBands({});
    EXPECT_EQ(header()->bandHeight(), 0);
    EXPECT_EQ(grid->header()->sizeHint().height(), plainHeight);
}

TEST_F(GridBands, AClickInTheStripSortsOnlyByAColumnThatSpansIt) {
    clickStrip(col("Income"));
    EXPECT_EQ(col("Income")->sortOrder(), SortOrder::None) << "the band caption is no column's";
    clickStrip(col("Source"));
    // Source is in no band, so its caption spans the strip and a click there sorts it, moving it
    // from None to Ascending.
    EXPECT_EQ(col("Source")->sortOrder(), SortOrder::Ascending);
}

TEST_F(GridBands, ClearingTheColumnsClearsTheBandsAndForeignColumnsAreIgnored) {
    TdxDBGrid other;
    GridColumn* foreign = other.addColumn("Source", "收支分类");
    grid->setBands({{QStringLiteral("外"), {foreign, col("Source")}}});
    ASSERT_EQ(grid->bands().size(), 1u);
    // The other grid's column is dropped from the band, and only this grid's Source stays.
    EXPECT_EQ(grid->bands()[0].columns, std::vector<GridColumn*>{col("Source")});
    grid->clearColumns();
    EXPECT_FALSE(grid->hasBands());
}

TEST_F(GridBands, ACellEditingHookNarrowsTheEditableColumns) {
    grid->setEditable(true);
    col("Source")->setReadOnly(true);
    // The hook refuses row 1 in every column.
    grid->setCellEditableHook([](int row, int) { return row != 1; });
    GridModel* m = grid->model();
    EXPECT_TRUE(m->flags(m->indexOfViewRow(0, col("Remark")->index())) & Qt::ItemIsEditable);
    EXPECT_FALSE(m->flags(m->indexOfViewRow(1, col("Remark")->index())) & Qt::ItemIsEditable);
    // Source stays non-editable in row 0 even though the hook allows that row, because the column
    // is read-only.
    EXPECT_FALSE(m->flags(m->indexOfViewRow(0, col("Source")->index())) & Qt::ItemIsEditable);
}

}  // namespace
}  // namespace pelmora::ui::test
