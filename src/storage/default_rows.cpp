// The rows a new data file or a new user needs before any window is used: the user's
// categories, banks, goods categories, trading-fee rows, loan terms and contact group, the two
// global dictionaries, and the built-in stock and fund lists.
//
// A per-user set is inserted only when the user has no row in the table, so it is inserted once
// per user and table (and again after the user deleted all of his rows).

#include <QFile>

#include "platform/seams.h"
#include "storage/default_stock_charges.h"
#include "storage/table_access.h"
#include "storage/table_check.h"

namespace pelmora::storage::tablecheck {

namespace {

// Loads the current user's rows into the table's data-module dataset; when he has none, fill
// appends the set for him and the table is saved.
void insertForUser(TDM_Main& dm, const std::string& fileType,
                   const std::function<void(Dataset&, int user)>& fill) {
    const int user = currentUser();
    Dataset& ds = dm.datasetOf(fileType);
    if (!loadForUser(ds, fileType, user) || !ds.isEmpty()) return;
    fill(ds, user);
    save(ds, fileType);
}

// Loads the whole table into its data-module dataset; when it is empty, fill appends the rows
// and the table is saved.
void insertWhenEmpty(TDM_Main& dm, const std::string& fileType,
                     const std::function<void(Dataset&)>& fill) {
    Dataset& ds = dm.datasetOf(fileType);
    if (!loadAll(ds, fileType) || !ds.isEmpty()) return;
    fill(ds);
    save(ds, fileType);
}

// Appends one row per text into a text field.
void appendNames(Dataset& ds, const char* field, std::initializer_list<const char*> names,
                 int user) {
    for (const char* name : names) {
        ds.append();
        ds.field(field).setAsString(QString::fromUtf8(name));
        ds.field("UserNum").setAsInteger(user);
        ds.post();
    }
}

}  // namespace

void insertDefaultCategories(TDM_Main& dm) {
    struct Category {
        const char* type;
        const char* name;
    };
    static const Category kCategories[] = {
        {"收入", "工资"},     {"收入", "利息收入"}, {"支出", "利息支出"}, {"支出", "银行费用"},
        {"收入", "奖金"},     {"收入", "分红"},     {"收入", "额外津贴"}, {"收入", "礼物收入"},
        {"收入", "出卖物品"}, {"收入", "其他收入"}, {"支出", "生活费"},   {"支出", "交通费"},
        {"支出", "服装"},     {"支出", "购置物品"}, {"支出", "外出就餐"}, {"支出", "休闲娱乐"},
        {"支出", "渡假"},     {"支出", "慈善"},     {"支出", "教育"},     {"支出", "订阅报刊"},
        {"支出", "电话费"},   {"支出", "Internet"}, {"支出", "医疗保健"}, {"支出", "修理"},
        {"支出", "租金"},     {"支出", "送礼"},     {"支出", "汽车"},
    };
    const int user = currentUser();
    Dataset& ds = dm.CDS_HappenType;
    if (!loadForUser(ds, "HappenType", user)) return;
    if (ds.isEmpty())
        for (const Category& c : kCategories) {
            ds.append();
            ds.field("Type").setAsString(QString::fromUtf8(c.type));
            ds.field("TypeName").setAsString(QString::fromUtf8(c.name));
            ds.field("ParentNodeID").setAsInteger(0);
            ds.field("UserNum").setAsInteger(user);
            ds.post();
        }
    // Every category of the user sits in the tree and has a place in its order.
    for (ds.first(); !ds.eof(); ds.next()) {
        const bool noParent = ds.field("ParentNodeID").isNull();
        const bool noOrder = ds.field("OrderNum").isNull();
        if (!noParent && !noOrder) continue;
        ds.edit();
        if (noParent) ds.field("ParentNodeID").setAsInteger(0);
        if (noOrder) ds.field("OrderNum").setAsInteger(ds.field("RecordID").asInteger());
        ds.post();
    }
    if (ds.hasChanges()) save(ds, "HappenType");
}

void insertDefaultBanks(TDM_Main& dm) {
    insertForUser(dm, "BankInfo", [](Dataset& ds, int user) {
        appendNames(
            ds, "BankName",
            {"中国银行", "中国工商银行", "中国建设银行", "中国农业银行", "招商银行", "中国人民银行",
             "中国交通银行", "上海银行", "中信实业银行", "中银网", "北京市商业银行", "光大银行",
             "深圳发展银行", "上海浦东发展银行", "中国民生银行", "华夏银行", "国家开发银行"},
            user);
    });
}

void insertDefaultGoodTypes(TDM_Main& dm) {
    insertForUser(dm, "GoodType", [](Dataset& ds, int user) {
        appendNames(ds, "GoodTypeName",
                    {"不动产类", "交通工具类", "家俱类", "电器类", "服饰类", "收藏类", "办公文教类",
                     "杂项类"},
                    user);
    });
}

void insertDefaultStockCharges(TDM_Main& dm) {
    insertForUser(dm, "StockCharge", [](Dataset& ds, int user) { AppendDefaultStockCharges(ds, user); });
}

void insertDefaultMonths(TDM_Main& dm) {
    struct Term {
        int type;
        const char* name;
        int months;
    };
    static const Term kTerms[] = {
        {1, "1年(12期)", 12},     {2, "2年(24期)", 24},     {3, "3年(36期)", 36},
        {4, "4年(48期)", 48},     {5, "5年(60期)", 60},     {6, "6年(72期)", 72},
        {7, "7年(84期)", 84},     {8, "8年(96期)", 96},     {9, "9年(108期)", 108},
        {10, "15年(180期)", 180}, {11, "20年(240期)", 240}, {12, "30年(360期)", 360},
    };
    insertForUser(dm, "Months", [](Dataset& ds, int user) {
        for (const Term& t : kTerms) {
            ds.append();
            ds.field("MonthsType").setAsInteger(t.type);
            ds.field("MonthsName").setAsString(QString::fromUtf8(t.name));
            ds.field("Months").setAsInteger(t.months);
            ds.field("IsSys").setAsInteger(1);
            ds.field("UserNum").setAsInteger(user);
            ds.post();
        }
    });
}

void insertDefaultContactGroup(TDM_Main& dm) {
    const int user = currentUser();
    Dataset& groups = dm.CDS_CustomerGroup;
    if (!loadForUser(groups, "CustomerGroup", user) || !groups.isEmpty()) return;
    // The group and its contacts change together.
    inUnit([&] {
        groups.append();
        groups.field("GroupName").setAsString(QStringLiteral("默认分类"));
        groups.field("ParentGroupID").setAsInteger(0);
        groups.field("GroupType").setAsInteger(1);
        groups.field("CreateDate").setAsDate(platform::clock().today());
        groups.field("UserNum").setAsInteger(user);
        groups.post();
        const int groupId = groups.field("GroupID").asInteger();
        save(groups, "CustomerGroup");
        Dataset& contacts = dm.CDS_CustomerInfo;
        if (!loadForUser(contacts, "CustomerInfo", user)) return;
        for (contacts.first(); !contacts.eof(); contacts.next()) {
            contacts.edit();
            contacts.field("GroupID").setAsInteger(groupId);
            contacts.post();
        }
        save(contacts, "CustomerInfo");
    });
}

void insertSexDic(TDM_Main& dm) {
    insertWhenEmpty(dm, "SexDic", [](Dataset& ds) {
        for (const auto& [num, name] : {std::pair{0, "男"}, std::pair{1, "女"}}) {
            ds.append();
            ds.field("SexNum").setAsInteger(num);
            ds.field("SexName").setAsString(QString::fromUtf8(name));
            ds.post();
        }
    });
}

void insertReturnModes(TDM_Main& dm) {
    insertWhenEmpty(dm, "ReturnMode", [](Dataset& ds) {
        for (const auto& [id, name] : {std::pair{1, "等额法"}, std::pair{2, "递减法"}}) {
            ds.append();
            ds.field("ReturnModeID").setAsInteger(id);
            ds.field("ReturnModeName").setAsString(QString::fromUtf8(name));
            ds.post();
        }
    });
}

void installCodeList(TDM_Main& dm, const TableDef& def) {
    if (file().hasTable(def.fileType)) return;
    const QString resource = def.fileType == "StockCode" ? QStringLiteral(":/code_lists/STOCK")
                                                         : QStringLiteral(":/code_lists/FUND");
    QFile packet(resource);
    if (!packet.open(QIODevice::ReadOnly))
        throw EngineError(QStringLiteral("程序中缺少内置的代码表。").toStdString());
    const QByteArray bytes = packet.readAll();
    // The list's layout is the packet's own.
    Dataset& list = dm.datasetOf(def.fileType);
    list.close();
    if (!list.loadFromPacket(std::string_view(bytes.constData(), size_t(bytes.size()))))
        throw EngineError(QStringLiteral("程序中内置的代码表已损坏。").toStdString());
    inUnit([&] {
        Dataset empty;
        empty.setFieldDefs(list.fieldDefs());
        createTable(empty, def.fileType, QString::fromStdString(def.title));
        save(list, def.fileType);
    });
}

}  // namespace pelmora::storage::tablecheck

namespace pelmora::storage {

void AppendDefaultStockCharges(engine::Dataset& ds, int user) {
    static const char* const kFields[] = {"StampTaxRate", "CommisionRate",   "LowCommision",
                                          "TransferRate", "LowTransfer",     "BalanceRate",
                                          "HighBalance",  "TakeUpCommision", "AtoneforCommision"};
    static const double kRates[7][9] = {
        {0.001, 0.0015, 5, 0.001, 1, 0, 0, 0, 0}, {0.001, 0.0015, 0, 0, 0, 0.0005, 0, 0, 0},
        {0.001, 0.0015, 5, 0, 0, 0, 0, 0, 0},     {0.001, 0.0015, 0, 0, 0, 0.0005, 500, 0, 0},
        {0, 0.0015, 5, 0, 0, 0, 0, 0, 0},         {0, 0.0015, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0.01, 0.005},
    };
    for (const auto& rates : kRates) {
        ds.append();
        for (int i = 0; i < 9; ++i) ds.field(kFields[i]).setAsFloat(rates[i]);
        ds.field("UserNum").setAsInteger(user);
        ds.post();
    }
}

}  // namespace pelmora::storage
