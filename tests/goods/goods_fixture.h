#pragma once
// Common ground of the goods tests: a data file with the goods tables, scripted seams, a
// logged-in user, and helpers that write goods, categories and loans straight into the tables.

#include <gtest/gtest.h>

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

#include "engine/dataset.h"
#include "goods/goods_book.h"
#include "goods/goods_types.h"
#include "liabilities/loan_book.h"
#include "storage/app_state.h"
#include "support/data_file_fixture.h"
#include "support/scripted_seams.h"
#include "support/table_rows.h"
#include "ui/table_reports.h"

namespace pelmora::goods::test {

using engine::Dataset;

class GoodsTest : public pelmora::test::DataFileTest {
protected:
    void SetUp() override {
        DataFileTest::SetUp();
        for (const char* t : {kGoodsTable, kGoodTypeTable, liabilities::kOnLoanAccountTable})
            pelmora::test::createCatalogueTable(t);
        appState() = AppState{};
        appState().CurrentUserNum = kUser;
        appState().CurrentUserName = QStringLiteral("admin");
        appState().LoggedIn = true;
    }
    void TearDown() override {
        appState() = AppState{};
        DataFileTest::TearDown();
    }

    static constexpr int kUser = 1;

    struct Item {
        QString type{};
        QString name{};
        double amount = 1;
        double cost = 0;
        double price = 0;
        std::optional<int> sortNum{};
        int user = kUser;
        QDate bought{};
    };
    // An item written straight into GoodsManage; its RecordID.
    static int addItem(const Item& item) {
        return pelmora::test::appendRow(kGoodsTable, [&](Dataset& ds) {
            ds.field("UserNum").setAsInteger(item.user);
            ds.field("GoodsType").setAsString(item.type);
            ds.field("GoodsName").setAsString(item.name);
            ds.field("Amount").setAsFloat(item.amount);
            ds.field("Cost").setAsCurrency(item.cost);
            ds.field("Price").setAsCurrency(item.price);
            if (item.sortNum) ds.field("SortNum").setAsInteger(*item.sortNum);
            if (item.bought.isValid()) ds.field("BuyDate").setAsDate(item.bought);
        });
    }
    // A category written straight into GoodType; its RecordID.
    static int addType(const QString& name, int parent = 0, int user = kUser) {
        return pelmora::test::appendRow(kGoodTypeTable, [&](Dataset& ds) {
            ds.field("UserNum").setAsInteger(user);
            ds.field("GoodTypeName").setAsString(name);
            ds.field("ParentRecordID").setAsInteger(parent);
        });
    }
    // A loan whose financed asset is of that category.
    static void addLoan(int assetType, int user = kUser) {
        pelmora::test::appendRow(liabilities::kOnLoanAccountTable, [&](Dataset& ds) {
            ds.field("UserNum").setAsInteger(user);
            ds.field("AssetType").setAsInteger(assetType);
            ds.field("AssetName").setAsString(QStringLiteral("住房"));
        });
    }
    // The stored goods of the user in SortNum order as "name|type|amount|cost|price|date",
    // or the fields asked for.
    static QStringList storedGoods(const QStringList& fields = {"GoodsName", "GoodsType", "Amount",
                                                                "Cost", "Price", "BuyDate"}) {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, kGoodsTable, QStringLiteral("UserNum=%1").arg(kUser)));
        QStringList out;
        if (!ds.active()) return out;
        ds.setIndexFieldNames("SortNum;RecordID");
        for (ds.first(); !ds.eof(); ds.next()) {
            QStringList row;
            for (const QString& f : fields) row << ds.field(f.toStdString()).asString();
            out << row.join(u'|');
        }
        return out;
    }

    pelmora::test::ScopedSeams seams;
};

}  // namespace pelmora::goods::test
