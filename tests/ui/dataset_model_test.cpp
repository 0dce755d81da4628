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
