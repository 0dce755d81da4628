// Upgrades of the account register and the category tree from their layouts without OrderNum.

#include <map>

#include "platform/ini_file.h"
#include "platform/seams.h"
#include "storage/app_state.h"
#include "storage/table_check.h"

namespace pelmora::storage::tablecheck {

namespace {

// Every stored reference to an account: table and fields holding an account's RecordID.
struct AccountReference {
    const char* fileType;
    std::vector<const char*> fields;
};

const std::vector<AccountReference>& accountReferences() {
    static const std::vector<AccountReference> refs = {
        {"Quorvex", {"Account"}},
        {"TransferInfo", {"SourceAccount", "DestAccount"}},
        {"TransferDetail", {"Account"}},
        {"FinancePlan", {"Account"}},
        {"TransferPlan", {"SourceAccount", "DestAccount"}},
        {"StockAccount", {"BankAcountID"}},
        {"OnLoanAccount", {"BankAcountID"}},
        {"CreditInfo", {"AcountID"}},
        {"CreditDetail", {"AcountID"}},
        {"DebtInfo", {"AccountID"}},
        {"DebtDetail", {"AcountID"}},
    };
    return refs;
}

using IdMap = std::map<int64_t, int64_t>;

// Maps every non-empty reference of one table: the account's new number, 0 for an unknown one.
// Throws when the table cannot be mapped (a field missing); the caller then leaves it alone.
void mapReferences(const AccountReference& ref, const IdMap& newIds) {
    Dataset ds;
    if (!loadAll(ds, ref.fileType)) return;
    std::vector<int> fields;
    for (const char* name : ref.fields) fields.push_back(ds.field(name).index());
    for (ds.first(); !ds.eof(); ds.next()) {
        bool editing = false;
        for (int f : fields) {
            const Value v = ds.fieldAt(f).value();
            if (isEmpty(v)) continue;
            const auto old = idOf(v);
            const auto it = old ? newIds.find(*old) : newIds.end();
            if (!editing) {
                ds.edit();
                editing = true;
            }
            ds.fieldAt(f).setValue(Value(it == newIds.end() ? int64_t(0) : it->second));
        }
        if (editing) ds.post();
    }
    save(ds, ref.fileType);
}

// The account settings of every user in the ini file follow the new numbers.
void mapIniAccounts(const IdMap& newIds) {
    const QString path = appState().SysParamIniFile;
    if (path.isEmpty()) return;
    platform::IniFile ini(path);
    bool changed = false;
    for (const QString& section : ini.sections()) {
        if (!section.contains(QLatin1String("User"))) continue;
        for (const QString& key : ini.keys(section)) {
            if (!key.contains(QLatin1String("Account"))) continue;
            const QString value = ini.readString(section, key);
            if (value.isEmpty()) continue;
            bool ok = false;
            const auto it = newIds.find(value.toLongLong(&ok));
            if (!ok || it == newIds.end()) continue;
            ini.writeString(section, key, QString::number(it->second));
            changed = true;
        }
    }
    if (changed) ini.save();
}

}  // namespace

void convertAccountManage(TDM_Main& dm) {
    Dataset stored;
    if (!loadAll(stored, "AccountManage") || hasField(stored, "OrderNum")) return;
    const bool logoutInStandby = !hasField(stored, "IsLogout");
    const int year = platform::clock().today().year();

    RebuildRules rules;
    rules.beforePost = [&](Dataset& s, Dataset& r, int position) {
        r.field("OldAccountID").setValue(valueOf(s, "RecordID"));
        if (isEmpty(valueOf(s, "UserNum"))) r.field("UserNum").setAsInteger(1);
        if (isEmpty(valueOf(s, "AccountAlias")))
            r.field("AccountAlias").setAsString(QStringLiteral("帐号%1").arg(position));
        if (logoutInStandby && valueOf(s, "StandbyField1") == Value("1"))
            r.field("IsLogout").setAsInteger(1);
        r.field("TransferIncome").setAsFloat(0);
        r.field("TransferPayout").setAsFloat(0);
        r.field("ThisYear").setAsInteger(year);
        r.field("TransferThisYearTimes").setAsInteger(0);
        r.field("IsReCalcBalance").setAsInteger(1);
        if (r.field("OrderNum").isNull())
            r.field("OrderNum").setAsInteger(r.field("RecordID").asInteger());
    };
    Dataset& accounts = rebuild(dm, "AccountManage", stored, rules);

    IdMap newIds;
    for (accounts.first(); !accounts.eof(); accounts.next()) {
        const auto old = idOf(accounts.field("OldAccountID").value());
        if (old) newIds.emplace(*old, accounts.field("RecordID").asInteger());
    }

    // The accounts and every table that refers to them change together or not at all.
    inUnit([&] {
        save(accounts, "AccountManage");
        for (const AccountReference& ref : accountReferences()) {
            try {
                mapReferences(ref, newIds);
            } catch (const EngineError&) {
                // A table that cannot be mapped keeps its references; the others go on.
            }
        }
    });
    mapIniAccounts(newIds);
}

void convertHappenType(TDM_Main& dm) {
    Dataset stored;
    if (!loadAll(stored, "HappenType") || hasField(stored, "OrderNum")) return;
    RebuildRules rules;
    rules.beforePost = [](Dataset& s, Dataset& r, int position) {
        if (isEmpty(valueOf(s, "UserNum"))) r.field("UserNum").setAsInteger(1);
        if (isEmpty(valueOf(s, "ParentNodeID"))) r.field("ParentNodeID").setAsInteger(0);
        if (r.field("OrderNum").isNull()) r.field("OrderNum").setAsInteger(position);
    };
    save(rebuild(dm, "HappenType", stored, rules), "HappenType");
}

}  // namespace pelmora::storage::tablecheck
