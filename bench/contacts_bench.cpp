// The address book on a data file with 10,000 contacts in 50 groups (ten top-level groups with
// four sub-groups each), every contact with its pinyin keys, phones, address and remark:
//   - BM_Contacts_OpenWindow: the address book created and shown, the first group's 200
//     contacts in its list, then closed (targets 150 ms);
//   - BM_Contacts_QuickSearch: "快速检索" over all 10,000 contacts, a key that occurs in a few
//     hundred of them, the list shown again (targets 30 ms);
//   - BM_Contacts_LetterTab: a letter tab clicked, a letter in turn, the list shown again
//     (targets 30 ms).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>

#include "bench_support.h"
#include "contacts/contact_rules.h"
#include "contacts/customer_info_window.h"
#include "platform/widgets/qt_seams.h"
#include "storage/app_state.h"
#include "ui/grid/db_grid.h"
#include "ui/table_reports.h"

namespace {

using pelmora::bench::check;
using pelmora::engine::Dataset;
namespace contacts = pelmora::contacts;
namespace storage = pelmora::storage;
namespace ui = pelmora::ui;

// The user number is set as CurrentUserNum and passed to appendRows for every row the benchmarks
// write.
constexpr int kUser = 1;
// There are ten top-level groups and four sub-groups under each, so 10 + 10 × 4 = 50 groups.
constexpr int kTopGroups = 10;
constexpr int kSubGroups = 4;
// Spread over the 50 groups, the 10,000 contacts give 200 contacts to each group.
constexpr int kContacts = 10000;

// Each character is one family name, and contact i takes character i % size.
const QString kFamilyNames = QStringLiteral(
    "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕"
    "丁任沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾毛郝龚邵万钱严覃"
    "武戴莫孔向汤");
// These are the given-name characters: the second character of a name is picked by (i / 7) and the
// optional third by (i / 3).
const QString kGivenNames =
    QStringLiteral("伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂英华玉萍红娥玲芬燕");

// Builds a data file in its own scratch directory and fills the sex dictionary, the 50 groups and
// the 10,000 contacts, with pinyin keys computed from each contact's name.
class ContactData {
public:
    ContactData() {
        pelmora::bench::openNewDataFile(
            dir_.filePath(QStringLiteral("FinanceData.FDB")),
            {contacts::kCustomerInfoTable, contacts::kCustomerGroupTable,
             contacts::kCustomerFieldNameTable, contacts::kSexDicTable});
        // The user number and the config path are set before any table below is loaded or saved.
        pelmora::appState().CurrentUserNum = kUser;
        pelmora::appState().SysCfgPath = dir_.path() + QStringLiteral("/");
        Dataset sexes;
        check(ui::LoadTable(sexes, contacts::kSexDicTable, QString()), "load sexes");
        // Two dictionary rows, 0 and 1, match the PersonSex values i % 2 given to the contacts.
        for (const auto& [num, name] : {std::pair{0, "男"}, std::pair{1, "女"}}) {
            sexes.append();
            sexes.field("SexNum").setAsInteger(num);
            sexes.field("SexName").setAsString(QString::fromUtf8(name));
            sexes.post();
        }
        check(ui::SaveTable(sexes, contacts::kSexDicTable), "save sexes");
        // Holds each top-level group's ID followed by its four sub-groups' IDs, 50 entries in all.
        std::vector<int> groups;
        for (int top = 0; top < kTopGroups; ++top) {
            // A ParentGroupID of 0 makes the group top-level; each sub-group gets this group's ID
            // as its parent.
            const int parent = addGroup(QStringLiteral("分组%1").arg(top + 1), 0);
            groups.push_back(parent);
            for (int sub = 0; sub < kSubGroups; ++sub)
                groups.push_back(
                    addGroup(QStringLiteral("分组%1-%2").arg(top + 1).arg(sub + 1), parent));
        }
        pelmora::bench::appendRows(
            contacts::kCustomerInfoTable, kUser, kContacts, [&](Dataset& ds, int i) {
                // For i = 0 the name is family 0 plus given 0 and has no third character, since i
                // % 3 is 0. For i = 1 it is family 1, given 0 and given (1 / 3) = 0.
                const QString name =
                    kFamilyNames.mid(i % kFamilyNames.size(), 1) +
                    kGivenNames.mid((i / 7) % kGivenNames.size(), 1) +
                    (i % 3 ? kGivenNames.mid((i / 3) % kGivenNames.size(), 1) : QString());
                // Contact i goes to entry i % 50, so the first group holds contacts 0, 50, …,
                // 9950, which makes 200.
                ds.field("GroupID").setAsInteger(groups[size_t(i % groups.size())]);
                ds.field("UserName").setAsString(name);
                ds.field("PersonSex").setAsInteger(i % 2);
                ds.field("PersonBirth").setAsDate(QDate(1950 + i % 50, 1 + i % 12, 1 + i % 28));
                // i * 7919 is at most 79,182,081 and never reaches the modulus, so the nine-digit
                // part stays below 179,182,082. For i = 1 the mobile is "13100007919".
                ds.field("PersonMobilePhone")
                    .setAsString(QStringLiteral("13%1").arg(100000000 + i * 7919 % 900000000));
                ds.field("EMail").setAsString(QStringLiteral("user%1@example.com").arg(i));
                ds.field("CorpName")
                    .setAsString(QStringLiteral("某某科技有限公司第%1分公司").arg(i % 300));
                ds.field("CorpAddress")
                    .setAsString(QStringLiteral("海淀区中关村大街%1号").arg(i % 500));
                // i % 90 + 10 lies between 10 and 99, so the zip always has six digits; for i = 5
                // it is "100015".
                ds.field("HomeZipCode").setAsString(QStringLiteral("1000%1").arg(i % 90 + 10));
                ds.field("CorpPhone1").setAsString(QStringLiteral("010-6%1").arg(2000000 + i));
                ds.field("HomePhone1").setAsString(QStringLiteral("010-8%1").arg(3000000 + i));
                ds.field("Remark").setAsString(QStringLiteral("第%1位联系人，大学同学").arg(i));
                // The keys are computed from the same name stored in UserName, so PY and PYHeader
                // agree with it.
                const contacts::PinyinKeys keys = contacts::ContactPinyin(name);
                ds.field("PY").setAsString(keys.py);
                ds.field("PYHeader").setAsString(keys.header);
            });
    }
    // The destructor body runs before the member dir_ is destroyed, so the data set is released
    // while its directory still exists.
    ~ContactData() { storage::releaseContainerDataSet(); }

private:
    // Appends one group row, reloads the table and returns the GroupID of its last row as the new
    // group's ID.
    static int addGroup(const QString& name, int parent) {
        pelmora::bench::appendRows(contacts::kCustomerGroupTable, kUser, 1, [&](Dataset& ds, int) {
            ds.field("GroupName").setAsString(name);
            ds.field("ParentGroupID").setAsInteger(parent);
            ds.field("GroupType").setAsInteger(1);
        });
        Dataset ds;
        check(ui::LoadTable(ds, contacts::kCustomerGroupTable, QString()), "load groups");
        ds.last();
        return ds.field("GroupID").asInteger();
    }

    // Members are initialized before the constructor body, so the directory exists when the
    // constructor builds the file in it.
    QTemporaryDir dir_{pelmora::bench::scratchDir().filePath(QStringLiteral("contacts-XXXXXX"))};
};

// The function-local static builds the data once, on the first call, and the three benchmarks
// share it.
ContactData& data() {
    static ContactData book;
    return book;
}

void BM_Contacts_OpenWindow(benchmark::State& state) {
    // This call builds the data before the timed loop, so the building is not timed.
    data();
    int listed = 0;
    for (auto _ : state) {
        auto window = std::make_unique<contacts::TFm_CustomerInfo>();
        window->show();
        QApplication::processEvents();
        listed = window->contactGrid()->rowCount();
        // Destroying the window inside the loop puts its teardown in the timed region.
        window.reset();
    }
    state.counters["listed"] = listed;
}
BENCHMARK(BM_Contacts_OpenWindow)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_Contacts_QuickSearch(benchmark::State& state) {
    data();
    // The window is built and shown once, outside the loop, so only the searches are timed.
    contacts::TFm_CustomerInfo window;
    window.show();
    QApplication::processEvents();
    // "第12" occurs in the remark of contacts 12, 120–129 and 1200–1299, and in the company name
    // when i % 300 is 12 or 120–129.
    window.findChild<QLineEdit*>(QStringLiteral("Edt_Search"))->setText(QStringLiteral("第12"));
    auto* search = window.findChild<QPushButton*>(QStringLiteral("Btn_Search"));
    int found = 0;
    for (auto _ : state) {
        search->click();
        QApplication::processEvents();
        found = window.contactGrid()->rowCount();
    }
    state.counters["found"] = found;
}
BENCHMARK(BM_Contacts_QuickSearch)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_Contacts_LetterTab(benchmark::State& state) {
    data();
    contacts::TFm_CustomerInfo window;
    window.show();
    QApplication::processEvents();
    auto* tabs = window.findChild<QTabBar*>(QStringLiteral("TabSet1"));
    const int letters[] = {23, 12, 26, 8, 3};  // W, L, Z, H, C
    int n = 0, listed = 0;
    for (auto _ : state) {
        // The signal is emitted directly with the tab's index, with no mouse event. n++ % 5 cycles
        // through the five letters, so over 20 iterations each letter is shown four times and no
        // two consecutive iterations show the same one.
        Q_EMIT tabs->tabBarClicked(letters[n++ % 5]);
        QApplication::processEvents();
        listed = window.contactGrid()->rowCount();
    }
    state.counters["listed"] = listed;
}
BENCHMARK(BM_Contacts_LetterTab)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    return pelmora::bench::runBenchmarks<QApplication>(
        argc, argv, &pelmora::platform::installChineseFontSubstitutes);
}
