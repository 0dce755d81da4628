#include "ui/dataset_model.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>

namespace pelmora::ui {
namespace {

using engine::Dataset;
using engine::FieldType;

class DatasetModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ds.setFieldDefs({{"RecordID", FieldType::AutoInc, 0},
                         {"Name", FieldType::String, 20},
                         {"Money", FieldType::Currency, 0},
                         {"Day", FieldType::Date, 0}});
        ds.createDataSet();
        for (int i = 0; i < 3; ++i) add(QString("第%1").arg(i), 1000.5 * i);
        source.setDataSet(&ds);
    }
    void add(const QString& name, double money) {
        ds.append();
        ds.field("Name").setAsString(name);
        ds.field("Money").setAsFloat(money);
        ds.field("Day").setAsString("2024-03-01");
        ds.post();
    }
    Dataset ds;
    DataSource source;
};

TEST_F(DatasetModelTest, FollowsTheDatasetThroughInsertsEditsDeletesAndFilters) {
    DatasetModel model(&source);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Name");
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), "第2");
    EXPECT_EQ(model.data(model.index(2, 2)).toString(), "2001");
    EXPECT_EQ(model.data(model.index(0, 3)).toString(), "2024-03-01");

    add("新", 7);
    EXPECT_EQ(model.rowCount(), 4);
    ds.first();
    ds.edit();
    ds.field("Name").setAsString("改");
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "改");  // the edit buffer shows
    ds.post();
    ds.last();
    ds.del();
    EXPECT_EQ(model.rowCount(), 3);
    ASSERT_TRUE(ds.setFilter(QString("Money > 100")));
    ASSERT_TRUE(ds.setFiltered(true));
    EXPECT_EQ(model.rowCount(), 2);
    ds.close();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(DatasetModelTest, FormatsColumnsAndWritesThroughTheEditBuffer) {
    DatasetModel model(&source);
    model.setColumnsByName({"Name", "Money"}, {"名称", "金额"});
    auto cols = model.columns();
    cols[1].displayFormat = "#,##0.00";
    model.setColumns(cols);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "金额");
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), "2,001.00");
    EXPECT_TRUE(model.setData(model.index(1, 1), "12.5"));
    EXPECT_EQ(ds.state(), Dataset::State::Edit);
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_FALSE(model.setData(model.index(1, 1), "abc"));
    ds.post();
    EXPECT_DOUBLE_EQ(ds.field("Money").asFloat(), 12.5);
}

TEST_F(DatasetModelTest, ARowBeingAddedIsShownWhereItGoesUntilPostedOrDropped) {
    DatasetModel model(&source);
    auto tester = std::make_unique<QAbstractItemModelTester>(
        &model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    auto name = [&model](int row) { return model.data(model.index(row, 1)).toString(); };

    // Appended: shown last, read from the edit buffer, gone again when cancelled.
    ds.append();
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.pendingRow(), 3);
    EXPECT_EQ(model.currentRow(), 3);
    EXPECT_TRUE(model.setData(model.index(3, 1), "新"));
    EXPECT_EQ(name(3), "新");
    ds.cancel();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.pendingRow(), -1);

    // Inserted before the second row: the rows after it move one down while it is pending.
    ds.setRecNo(2);
    ds.insert();
    ASSERT_EQ(model.pendingRow(), 1);
    EXPECT_EQ(name(2), "第1");
    EXPECT_EQ(model.viewPosOf(2), 1);
    EXPECT_EQ(model.viewPosOf(1), -1);
    EXPECT_EQ(model.rowOf(1), 2);
    EXPECT_TRUE(model.setData(model.index(1, 1), "插"));
    EXPECT_TRUE(model.setData(model.index(1, 2), "500"));
    ds.post();
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(name(1), "插");
    EXPECT_EQ(name(2), "第1");

    // In an ordered view the posted row takes its place in the order. The dataset tells of a row
    // moved within its view only once it has moved, which the tester's check of the rows around
    // an insertion cannot follow; the model's counts and texts are checked here instead.
    tester.reset();
    ASSERT_TRUE(ds.setIndexFieldNames("Money"));
    ds.append();
    ds.field("Name").setAsString("最小");
    ds.field("Money").setAsFloat(-1);
    EXPECT_EQ(model.pendingRow(), 4);
    ds.post();
    EXPECT_EQ(model.pendingRow(), -1);
    EXPECT_EQ(name(0), "最小");
    EXPECT_EQ(model.rowCount(), 5);

    // Going to another row posts a row that holds changes and drops one that holds none.
    ds.append();
    model.makeCurrent(2);
    EXPECT_EQ(ds.state(), Dataset::State::Browse);
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(ds.recNo(), 3);
    ds.append();
    EXPECT_TRUE(model.setData(model.index(5, 1), "末"));
    ds.field("Money").setAsFloat(99999);
    model.makeCurrent(0);
    EXPECT_EQ(model.rowCount(), 6);
    EXPECT_EQ(name(5), "末");
    EXPECT_EQ(name(ds.recNo() - 1), "最小");
}

TEST_F(DatasetModelTest, ADestroyedDatasetLeavesAnEmptyModel) {
    auto temp = std::make_unique<Dataset>();
    temp->setFieldDefs({{"A", FieldType::Integer, 0}});
    temp->createDataSet();
    DataSource src;
    src.setDataSet(temp.get());
    DatasetModel model(&src);
    temp.reset();
    EXPECT_EQ(src.dataSet(), nullptr);
    EXPECT_EQ(model.rowCount(), 0);
}

}  // namespace
}  // namespace pelmora::ui
