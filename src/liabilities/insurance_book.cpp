/*
 * Keeps one user's insurance policies and the payments of one policy in six datasets. The other
 * four are all accounts, open accounts and two in-memory code lists that the lookup fields read.
 * listedId_ records which policy the payments list was loaded for, and followCurrentPolicy reloads
 * that list only when the current policy has changed. Saves and deletes go through SaveTogether or
 * DeleteCurrentTogether. A new payment may instead go through withEntry with a LinkedProposal
 * built from the payment and its policy. When deleting a policy fails, reload rebuilds both lists
 * from storage.
 */
#include "liabilities/insurance_book.h"

#include "ledger/account_balance.h"
#include "ledger/linked_entry.h"
#include "ledger/name_lookups.h"
#include "liabilities/claims_saving.h"
#include "platform/dates.h"
#include "platform/seams.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::liabilities {

using engine::Dataset;
using engine::FieldType;
using engine::Value;

const std::vector<CodeName>& WaysOfPayment() {
    static const std::vector<CodeName> ways = {{10, QStringLiteral("月缴")},
                                               {20, QStringLiteral("季缴")},
                                               {30, QStringLiteral("半年缴")},
                                               {40, QStringLiteral("年缴")}};
    return ways;
}

const std::vector<CodeName>& ChargeTypes() {
    static const std::vector<CodeName> kinds = {{kPremiumPaid, QStringLiteral("商保缴费")},
                                                {kRefund, QStringLiteral("商保返还")}};
    return kinds;
}

// A linear search that returns the first matching name, or an empty string when no entry has that
// code.
QString NameOfCode(const std::vector<CodeName>& list, int code) {
    for (const CodeName& c : list)
        if (c.code == code) return c.name;
    return {};
}

const QStringList& PresetInsurers() {
    static const QStringList insurers = {
        QStringLiteral("中国人寿保险公司"), QStringLiteral("中国平安保险公司"),
        QStringLiteral("中国人民保险公司"), QStringLiteral("太平洋保险公司"),
        QStringLiteral("新华人寿保险公司"), QStringLiteral("秦康人寿保险公司"),
        QStringLiteral("民生人寿保险公司"), QStringLiteral("华泰人寿保险公司"),
        QStringLiteral("太平保险公司"),     QStringLiteral("美国友邦保险公司"),
        QStringLiteral("中华联合保险公司"), QStringLiteral("永安保险公司"),
    };
    return insurers;
}

QDate InsuranceEndDate(const QDate& start, int years) {
    // Years are turned into months, so all clamping is done by AddMonthsClamped.
    return AddMonthsClamped(years * 12, start);
}

// The day number counts from 1899-12-30, so 1900-01-01 gives 2 and earlier dates give negative
// numbers.
int DayNumberOfDate(const QDate& date) { return int(QDate(1899, 12, 30).daysTo(date)); }

QString CheckPolicy(const QString& name, const QString& holder, const QString& premiumText) {
    // The checks run in order and the first failure's message is returned. Trimming makes a name
    // made only of spaces count as empty.
    if (name.trimmed().isEmpty()) return kPolicyNameEmpty;
    if (holder.trimmed().isEmpty()) return kPolicyHolderEmpty;
    return CheckPositiveAmount(premiumText, kPremiumEmpty);
}

QString CheckPayment(const QString& amountText) {
    return CheckPositiveAmount(amountText, kEnterAmountShort);
}

// Only kRefund counts as income; every other code, including unknown ones, is posted as a payout.
bool PaymentIsIncome(int chargeType) { return chargeType == kRefund; }

namespace {

// For policy 7 this gives " InsuranceID=7". The same filter selects the rows to load and the rows
// to delete.
QString policyFilter(int policyId) { return QStringLiteral(" InsuranceID=%1").arg(policyId); }

// A fixed list in memory: its id and name fields in the order given.
void fillCodeList(Dataset& ds, const char* idField, const char* nameField,
                  const std::vector<CodeName>& codes) {
    ds.setFieldDefs(
        {{idField, FieldType::Integer, 0, false}, {nameField, FieldType::String, 20, false}});
    ds.createDataSet();
    for (const CodeName& c : codes) {
        ds.append();
        ds.field(idField).setAsInteger(c.code);
        ds.field(nameField).setAsString(c.name);
        ds.post();
    }
    ds.mergeChangeLog();
    // The cursor is left on the first code.
    ds.first();
}

}  // namespace

InsuranceBook::InsuranceBook(int userNum) : userNum_(userNum) {
    // The code lists are filled before the lookup fields below refer to them. The lookups hold
    // pointers to these members, which is one reason the book cannot be copied.
    fillCodeList(ways_, "WayID", "WayName", WaysOfPayment());
    fillCodeList(kinds_, "ChargeTypeID", "ChargeTypeName", ChargeTypes());

    policies_.addCalculatedField("RecID", FieldType::Integer);
    policies_.addCalculatedField("EndDay", FieldType::Date);
    policies_.addLookupField("WayName", FieldType::String, 20, "WaysOfPayment", &ways_, "WayID",
                             "WayName");
    policies_.addLookupField("AccountText", FieldType::String, 50, "AccountID", &accounts_,
                             "RecordID", "Account");
    policies_.setOnCalcFields([](Dataset& ds) {
        // EndDay is set only when EndDate holds a valid day number; otherwise it stays null and
        // shows no date.
        ds.field("RecID").setAsInteger(ds.recNo());
        const engine::Field end = ds.field("EndDate");
        if (!end.isNull() && IsDateDayNumber(end.asInteger()))
            ds.field("EndDay").setAsDateTime(end.asInteger());
    });

    payments_.addCalculatedField("RecID", FieldType::Integer);
    payments_.addCalculatedField("PaidMoney", FieldType::Float);
    payments_.addCalculatedField("RefundMoney", FieldType::Float);
    payments_.addLookupField("KindName", FieldType::String, 20, "ChargeType", &kinds_,
                             "ChargeTypeID", "ChargeTypeName");
    payments_.addLookupField("AccountText", FieldType::String, 50, "AccountID", &accounts_,
                             "RecordID", "Account");
    payments_.setOnCalcFields([](Dataset& ds) {
        ds.field("RecID").setAsInteger(ds.recNo());
        const engine::Field money = ds.field("ChargeMoney");
        if (money.isNull()) return;
        // Exactly one of the two money columns is filled. For example, ChargeType 2 with
        // ChargeMoney 300 gives RefundMoney 300 and a null PaidMoney. A null ChargeMoney fills
        // neither.
        const bool paid = ds.field("ChargeType").asInteger() == kPremiumPaid;
        ds.field(paid ? "PaidMoney" : "RefundMoney").setAsFloat(money.asFloat());
    });
}

bool InsuranceBook::load() {
    const QString user = storage::UserFilter(userNum_);
    // An account list that fails to load does not make load fail; it only gets its order when it
    // opened.
    ui::ShowTable(accounts_, ledger::kAccountTable, user);
    if (accounts_.active()) accounts_.setIndexFieldNames("OrderNum");
    // Open accounts are the user's accounts whose IsLogout is null.
    ui::ShowTable(openAccounts_, ledger::kAccountTable, QStringLiteral("(IsLogout is null) And ") + user);
    if (openAccounts_.active()) openAccounts_.setIndexFieldNames("OrderNum");
    // Only the policies decide success, since every other list depends on them.
    if (!ui::LoadTable(policies_, kInsuranceTable, user) ||
        !policies_.active())
        return false;
    // The cursor is moved to the first policy before loadPayments, so the payments match the row
    // the grid shows first.
    policies_.first();
    loadPayments();
    return true;
}

int InsuranceBook::currentPolicyId() {
    // 0 stands for no policy: the list is closed or has no rows.
    if (!policies_.active() || policies_.isEmpty()) return 0;
    return policies_.field("RecordID").asInteger();
}

void InsuranceBook::loadPayments() {
    // listedId_ is updated even when it is 0, so followCurrentPolicy still sees the change, and
    // the payments list stays closed.
    listedId_ = currentPolicyId();
    payments_.close();
    if (listedId_ == 0) return;
    ui::ShowMatchingRows(payments_, kInsuranceDetailTable, policyFilter(listedId_));
}

void InsuranceBook::followCurrentPolicy() {
    if (currentPolicyId() != listedId_) loadPayments();
}

// ---------------------------------------------------------------- policies

bool InsuranceBook::appendPolicy() {
    if (!policies_.active()) return false;
    // Any row still being edited is posted or dropped first, so append never stacks on a pending
    // row.
    policies_.postOrDrop();
    policies_.append();
    policies_.field("UserNum").setAsInteger(userNum_);
    return true;
}

bool InsuranceBook::editPolicy() { return EditCurrentRow(policies_); }

void InsuranceBook::completePolicy(double premium, const QDate& end) {
    // This does nothing unless the policy row is being inserted or edited, because the fields can
    // only be set then.
    if (!IsPendingRow(policies_)) return;
    policies_.field("PreCharge").setAsFloat(premium);
    if (end.isValid())
        policies_.field("EndDate").setAsInteger(DayNumberOfDate(end));
    else
        policies_.field("EndDate").clear();
}

bool InsuranceBook::savePolicy() {
    const bool saved =
        SaveTogether([this] { return ui::SaveTable(policies_, kInsuranceTable); });
    // After a save the payments are reloaded for the policy that is now current.
    if (saved) loadPayments();
    return saved;
}

bool InsuranceBook::deletePolicy() {
    const int id = currentPolicyId();
    if (id == 0) return false;
    if (!platform::prompter().confirm(kDeleteClaimQuestion)) return false;
    const bool deleted = SaveTogether([&] {
        // The payments are removed before the policy row, inside the same unit of work, so a
        // failure at either step keeps both.
        if (!DeleteRowsWhere(kInsuranceDetailTable, policyFilter(id))) return false;
        policies_.del();
        return ui::SaveTable(policies_, kInsuranceTable);
    });
    if (!deleted) {
        // After a failure the datasets may already be changed in memory, so they are rebuilt from
        // storage.
        reload();
        return false;
    }
    loadPayments();
    return true;
}

// ---------------------------------------------------------------- payments

bool InsuranceBook::appendPayment(const QDate& today) {
    // Locating the listed policy also moves the policies' cursor to it, so the defaults below come
    // from that policy and not from another row.
    if (!payments_.active() || listedId_ == 0 || !policies_.locate("RecordID", Value(listedId_)))
        return false;
    payments_.postOrDrop();
    payments_.append();
    payments_.field("InsuranceID").setAsInteger(listedId_);
    payments_.field("ChargeDate").setAsDate(today);
    payments_.field("ChargeType").setAsInteger(kPremiumPaid);
    payments_.field("AccountID").setValue(policies_.field("AccountID").value());
    payments_.field("ChargeMoney").setValue(policies_.field("PreCharge").value());
    return true;
}

bool InsuranceBook::editPayment() { return EditCurrentRow(payments_); }

bool InsuranceBook::savePayment(bool isNew, const SaveWithEntry& withEntry) {
    const std::function<bool()> saves = [this] {
        return ui::SaveTable(payments_, kInsuranceDetailTable);
    };
    // Edits, and saves without a withEntry, are stored without proposing any ledger entry.
    if (!isNew || !withEntry) return SaveTogether(saves);
    LinkedProposal p;
    p.income = PaymentIsIncome(payments_.field("ChargeType").asInteger());
    // -1 is kept when the policy cannot be found or its holder's name maps to no member id above
    // 0.
    p.member = -1;
    if (policies_.locate("RecordID", Value(listedId_))) {
        const int member = ledger::MemberIdOf(policies_.field("PolicyHolder").asString());
        if (member > 0) p.member = member;
    }
    p.account = IdOrUnknown(payments_.field("AccountID"));
    p.recordNumber = payments_.field("RecordID").asInteger();
    p.kind = ledger::kLinkedInsurance;
    p.amount = payments_.field("ChargeMoney").asFloat();
    p.date = payments_.field("ChargeDate").asDate();
    return withEntry(p, saves);
}

bool InsuranceBook::deletePayment() {
    return DeleteCurrentTogether(payments_, kInsuranceDetailTable, {}, [this] { reload(); });
}

void InsuranceBook::reload() {
    // The listed policy is remembered before the policies are reopened, and the cursor returns to
    // it when it still exists. Then the payments are loaded for whichever policy ends up current.
    const int id = listedId_ ? listedId_ : currentPolicyId();
    ui::ShowTable(policies_, kInsuranceTable, storage::UserFilter(userNum_));
    if (policies_.active() && id) policies_.locate("RecordID", Value(id));
    loadPayments();
}

}  // namespace pelmora::liabilities
