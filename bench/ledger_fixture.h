#pragma once
// Shared pieces of the storage benchmarks: the ledger table's definitions, a generator of
// realistic ledger rows, the seeding of a data file's ledger with them, a data file made of such
// a ledger alone, and readings of the process's resident memory.

#include <malloc.h>

#include <QDate>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/gbk.h"
#include "base/status.h"
#include "bench_support.h"
#include "engine/dataset.h"
#include "engine/schema.h"
#include "engine/value.h"
#include "platform/sheets/sheet_writer.h"
#include "storage/data_file.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::bench {

using engine::Dataset;
using engine::FieldDef;
using engine::FieldType;
using engine::IndexDef;

inline std::vector<FieldDef> ledgerFields() {
    using T = FieldType;
    std::vector<FieldDef> f = {
        {"RecordID", T::AutoInc, 0},      {"RecordDate", T::Date, 0},
        {"Type", T::String, 10},          {"Money", T::Currency, 0},
        {"Source", T::String, 100},       {"Remark", T::String, 500},
        {"RealBalance", T::Currency, 0},  {"Account", T::String, 40},
        {"RecordType", T::Integer, 0},    {"UserNum", T::Integer, 0},
        {"Memo", T::String, 500},         {"FamilyMemberNum", T::Integer, 0},
        {"HappenTypeNum", T::Integer, 0}, {"OrderNum", T::Integer, 0},
        {"Flag", T::SmallInt, 0},         {"IsDelete", T::SmallInt, 0},
        {"AccountName", T::String, 50},   {"FamilyMemberName", T::String, 50},
        {"RecordColor", T::String, 20},
    };
    for (int i = 1; i <= 5; ++i) f.push_back({"CustomField" + std::to_string(i), T::String, 500});
    for (FieldDef d : std::vector<FieldDef>{{"OldRecordID", T::Integer, 0},
                                            {"Income", T::Currency, 0},
                                            {"banlance", T::Currency, 0},
                                            {"PayOut", T::Currency, 0},
                                            {"HasDetail", T::Integer, 0},
                                            {"ProjectID", T::Integer, 0},
                                            {"ProjectName", T::String, 80}})
        f.push_back(std::move(d));
    return f;
}

inline std::vector<IndexDef> ledgerIndexes() { return {IndexDef{"IdxDate", "RecordDate", ""}}; }

inline constexpr int kLedgerUsers = 3;

// Appends `rows` ledger rows to an open dataset of ledgerFields() and posts each. Users take
// turns, dates run over ten years from 2015 (roughly in entry order, a few weeks out of order
// here and there), four in five rows are expenses, amounts have two decimals, the custom fields
// are mostly empty. The same seed gives the same rows.
inline void appendLedgerRows(Dataset& ds, int rows, uint32_t seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
    auto gbkList = [](std::initializer_list<const char*> texts) {
        std::vector<std::string> out;
        for (const char* t : texts) out.push_back(gbk::fromUnicode(QString::fromUtf8(t)));
        return out;
    };
    const auto expenseKinds =
        gbkList({"餐饮", "交通", "购物", "房租", "水电", "通讯", "医疗", "娱乐", "教育", "人情"});
    const auto incomeKinds = gbkList({"工资", "奖金", "利息", "兼职", "报销"});
    const auto accounts = gbkList({"工商银行", "招商银行", "现金", "支付宝", "微信钱包"});
    const auto members = gbkList({"张三", "李四", "王五"});
    const auto projects = gbkList({"装修", "旅游", "买车"});
    const std::string expense = gbk::fromUnicode(QStringLiteral("支出"));
    const std::string income = gbk::fromUnicode(QStringLiteral("收入"));
    // Two GBK bytes per character.
    const std::string pool = gbk::fromUnicode(QString::fromUtf8(
        "今天中午和同事在公司楼下吃饭买了一些水果蔬菜超市打折活动还信用卡给孩子交学费坐地铁"
        "上班打车回家加油停车费电话充值网费电费燃气物业管理年度体检看病拿药朋友结婚随礼请客"
        "周末看电影逛街买衣服鞋子书籍文具家具电器维修保险理财收益工资发放奖金补贴报销差旅"));
    const int poolChars = int(pool.size() / 2);
    auto chineseText = [&](int minChars, int maxChars) {
        int n = minChars + pick(maxChars - minChars + 1);
        std::string s;
        s.reserve(size_t(n) * 2);
        for (int i = 0; i < n; ++i) s.append(pool, size_t(pick(poolChars)) * 2, 2);
        return s;
    };

    auto f = [&](const char* name) { return ds.field(name); };
    auto fDate = f("RecordDate"), fType = f("Type"), fMoney = f("Money"), fSource = f("Source"),
         fRemark = f("Remark"), fReal = f("RealBalance"), fAccount = f("Account"),
         fRecordType = f("RecordType"), fUser = f("UserNum"), fMemo = f("Memo"),
         fMemberNum = f("FamilyMemberNum"), fHappen = f("HappenTypeNum"), fOrder = f("OrderNum"),
         fFlag = f("Flag"), fIsDelete = f("IsDelete"), fAccountName = f("AccountName"),
         fMemberName = f("FamilyMemberName"), fColor = f("RecordColor"), fOld = f("OldRecordID"),
         fIncome = f("Income"), fBalance = f("banlance"), fPayOut = f("PayOut"),
         fHasDetail = f("HasDetail"), fProjectId = f("ProjectID"), fProjectName = f("ProjectName");
    std::vector<engine::Field> custom;
    for (int i = 1; i <= 5; ++i) custom.push_back(ds.field("CustomField" + std::to_string(i)));

    const double firstDay = engine::encodeDate(2015, 1, 1);
    const double days = engine::encodeDate(2025, 1, 1) - firstDay;
    double balance[kLedgerUsers] = {};
    for (int i = 0; i < rows; ++i) {
        const int user = i % kLedgerUsers;
        double day = firstDay + std::floor(days * i / rows);
        if (pick(10) == 0) day -= pick(30);
        if (day < firstDay) day = firstDay;
        const bool isIncome = pick(5) == 0;
        const double money = (isIncome ? 100000 + pick(2000000) : 100 + pick(300000)) / 100.0;
        balance[user] += isIncome ? money : -money;
        const int account = pick(int(accounts.size()));
        const int member = pick(int(members.size()));

        ds.append();
        fDate.setAsDateTime(day);
        fType.setAsBytes(isIncome ? income : expense);
        fMoney.setAsCurrency(money);
        fSource.setAsBytes(isIncome ? incomeKinds[size_t(pick(int(incomeKinds.size())))]
                                    : expenseKinds[size_t(pick(int(expenseKinds.size())))]);
        fRemark.setAsBytes(chineseText(5, 20));
        fReal.setAsCurrency(balance[user]);
        fAccount.setAsBytes(accounts[size_t(account)]);
        fRecordType.setAsInteger(isIncome ? 1 : 0);
        fUser.setAsInteger(user + 1);
        if (pick(20) == 0) fMemo.setAsBytes(chineseText(10, 60));
        fMemberNum.setAsInteger(member + 1);
        fHappen.setAsInteger(1 + pick(15));
        fOrder.setAsInteger(i + 1);
        fFlag.setAsInteger(0);
        fIsDelete.setAsInteger(0);
        fAccountName.setAsBytes(accounts[size_t(account)]);
        fMemberName.setAsBytes(members[size_t(member)]);
        if (pick(8) == 0) fColor.setAsBytes("clRed");
        for (auto& c : custom)
            if (pick(25) == 0) c.setAsBytes(chineseText(2, 8));
        fOld.setAsInteger(0);
        fIncome.setAsCurrency(isIncome ? money : 0.0);
        fPayOut.setAsCurrency(isIncome ? 0.0 : money);
        fBalance.setAsCurrency(balance[user]);
        fHasDetail.setAsInteger(0);
        const int project = pick(30);
        fProjectId.setAsInteger(project < 3 ? project + 1 : 0);
        if (project < 3) fProjectName.setAsBytes(projects[size_t(project)]);
        ds.post();
    }
}

// Who the seeded ledger rows belong to: row i's user and account (an AccountManage RecordID);
// an empty function keeps what appendLedgerRows wrote. `plainEntries` clears RecordType, so that
// every row is an ordinary entry.
struct LedgerOwners {
    std::function<int(int)> user{};
    std::function<int(int)> account{};
    bool plainEntries = false;
};

// Appends `rows` rows of appendLedgerRows(seed) to the ledger table "Quorvex" of the open data
// file, hands them out as `owners` says and saves the table.
inline void seedLedger(int rows, uint32_t seed, const LedgerOwners& owners) {
    Dataset ds;
    check(ui::LoadTable(ds, "Quorvex", QString()), "load ledger");
    appendLedgerRows(ds, rows, seed);
    auto user = ds.field("UserNum"), account = ds.field("Account"), kind = ds.field("RecordType");
    int i = 0;
    for (ds.first(); !ds.eof(); ds.next(), ++i) {
        ds.edit();
        if (owners.user) user.setAsInteger(owners.user(i));
        if (owners.account) account.setAsString(QString::number(owners.account(i)));
        if (owners.plainEntries) kind.clear();
        ds.post();
    }
    check(ui::SaveTable(ds, "Quorvex"), "save ledger");
}

// Creates the data file `path` holding the ledger table "Quorvex" (titled `title`) alone, with
// `rows` rows of appendLedgerRows(20240301), says on stderr how long that took and returns the
// file open.
inline std::unique_ptr<storage::DataFile> createLedgerDataFile(const QString& path, int rows,
                                                               const QString& title) {
    const auto t0 = std::chrono::steady_clock::now();
    check(storage::DataFile::create(path), "create data file");
    std::unique_ptr<storage::DataFile> file = openDataFile(path);
    Dataset ds;
    ds.setFieldDefs(ledgerFields());
    ds.setIndexDefs(ledgerIndexes());
    check(file->createTable(ds, "Quorvex", title, storage::GetAppVersion()), "create ledger table");
    appendLedgerRows(ds, rows, 20240301);
    check(file->save(ds, "Quorvex", true), "save ledger table");
    std::fprintf(stderr, "built the %d-row ledger (%.1f MiB) in %.1f s\n", rows,
                 double(QFileInfo(path).size()) / 1048576.0,
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    return file;
}

// Writes a workbook of `rows` ledger rows under the heads of the ledger import (发生日期, 收支分类,
// 收入, 支出, 说明, 收支人员, 所属帐户): dates over four years from 2020, every fifth row an income
// of 工资 as a number, the others a payout of 餐饮 as a text with two decimals, members 张三, 李四
// and 王五 in turn, every other row the account 工商银行 and the rest 帐户2 to 帐户20.
inline Status writeImportWorkbook(const QString& path, int rows) {
    sheets::SheetWriter sheet;
    const QStringList heads = {"发生日期", "收支分类", "收入", "支出", "说明", "收支人员", "所属帐户"};
    const QStringList members = {"张三", "李四", "王五"};
    for (int c = 0; c < heads.size(); ++c) sheet.writeText(1, c + 1, heads[c]);
    for (int r = 2; r <= rows + 1; ++r) {
        sheet.writeDate(r, 1, QDate(2020, 1, 1).addDays(r % 1500));
        sheet.writeText(r, 2, r % 5 ? QStringLiteral("餐饮") : QStringLiteral("工资"));
        if (r % 5 == 0) sheet.writeNumber(r, 3, 8000 + r % 100);
        else sheet.writeText(r, 4, QStringLiteral("%1.%2").arg(r % 300).arg(r % 100, 2, 10, QLatin1Char('0')));
        sheet.writeText(r, 5, QStringLiteral("第%1笔 午饭和晚饭").arg(r));
        sheet.writeText(r, 6, members[r % 3]);
        sheet.writeText(r, 7, r % 2 ? QStringLiteral("工商银行") : QStringLiteral("帐户%1").arg(2 + r % 19));
    }
    return sheet.saveAs(path);
}

// A line of /proc/self/status in MiB ("VmRSS", "VmHWM"); 0 when it cannot be read.
inline double procStatusMiB(const std::string& key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, key.size() + 1, key + ":") == 0)
            return std::stod(line.substr(key.size() + 1)) / 1024.0;
    return 0;
}

// Hands freed heap memory back to the system and restarts the peak reading (VmHWM), so that a
// following measurement sees what it allocates itself. False when the peak cannot be reset.
inline bool resetMemoryBaseline() {
    malloc_trim(0);
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.close();
    return bool(out);
}

}  // namespace pelmora::bench
