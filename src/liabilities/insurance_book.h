#pragma once
// Commercial insurance: the user's policies (Insurance, "UserNum=" + user) and the payments and
// refunds of the current policy (InsuranceDetail, " InsuranceID=" + its RecordID), kept as the
// window TFM_Insurance shows them, with the rules of its editors. Every change is saved at once;
// a payment and the ledger entry the user posts with it are saved together, and deleting a policy
// deletes its payments with it (claims_saving.h).

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

#include "engine/dataset.h"
#include "liabilities/claims_book.h"

namespace pelmora::liabilities {

inline constexpr char kInsuranceTable[] = "Insurance";
inline constexpr char kInsuranceDetailTable[] = "InsuranceDetail";

// A stored code with its name.
struct CodeName {
    int code;
    QString name;
};
// The payment rhythms of WaysOfPayment. DO NOT CHANGE the codes: they are stored in data files.
// 10 "月缴", 20 "季缴", 30 "半年缴", 40 "年缴".
const std::vector<CodeName>& WaysOfPayment();
// The kinds of ChargeType, stored as well: 1 "商保缴费" (a premium paid), 2 "商保返还" (a refund).
const std::vector<CodeName>& ChargeTypes();
inline constexpr int kPremiumPaid = 1;
inline constexpr int kRefund = 2;
// The name of a code of the list; empty for a code it lacks.
QString NameOfCode(const std::vector<CodeName>& list, int code);
// The insurers offered for InsuranceCompany, in the drop-down's order.
const QStringList& PresetInsurers();

// The end of payment: the start date plus `years` whole years, the day clamped to the target
// month's length (2008-02-29 + 1 year is 2009-02-28). Invalid when the start date is.
QDate InsuranceEndDate(const QDate& start, int years);
// EndDate is stored as a whole day number (days since 1899-12-30).
int DayNumberOfDate(const QDate& date);

inline const QString kPolicyNameEmpty = QStringLiteral("账户名称不能为空，请输入！");
inline const QString kPolicyHolderEmpty = QStringLiteral("投保人不能为空，请输入！");
inline const QString kPremiumEmpty = QStringLiteral("每期保费不能为空，请输入！");

// The policy editor's checks in order: the policy's name and the policy holder (trimmed), then
// the premium, a number > 0. The message to show, empty when the policy may be saved.
QString CheckPolicy(const QString& name, const QString& holder, const QString& premiumText);
// The payment editor's check: an amount > 0.
QString CheckPayment(const QString& amountText);
// A refund is posted as income, anything else as a payout.
bool PaymentIsIncome(int chargeType);

class InsuranceBook {
public:
    explicit InsuranceBook(int userNum);
    InsuranceBook(const InsuranceBook&) = delete;
    InsuranceBook& operator=(const InsuranceBook&) = delete;

    // Loads the user's accounts and policies and the first policy's payments. False when the
    // policies cannot be read.
    bool load();

    // Calculated fields: RecID (position) in both lists; in the policies WayName (of
    // WaysOfPayment), EndDay (EndDate as a date) and AccountText (the account's Account field);
    // in the payments KindName, PaidMoney (ChargeMoney of a premium), RefundMoney (that of any
    // other kind) and AccountText.
    engine::Dataset& policies() { return policies_; }
    engine::Dataset& payments() { return payments_; }
    // All of the user's accounts by OrderNum; the open ones by OrderNum.
    engine::Dataset& accounts() { return accounts_; }
    engine::Dataset& openAccounts() { return openAccounts_; }
    // The fixed lists: WayID/WayName and ChargeTypeID/ChargeTypeName.
    engine::Dataset& waysOfPayment() { return ways_; }
    engine::Dataset& chargeTypes() { return kinds_; }

    int currentPolicyId();
    int listedPolicyId() const { return listedId_; }
    // Loads the payments of the current policy (closes the list when there is none).
    void loadPayments();
    void followCurrentPolicy();

    bool appendPolicy();
    bool editPolicy();
    // Before the editor posts: PreCharge := `premium`, EndDate := the day number of `end` (null
    // for an invalid date).
    void completePolicy(double premium, const QDate& end);
    bool savePolicy();
    // After the question kDeleteClaimQuestion answered Yes: the current policy with its payments,
    // in one unit of work. Ledger entries posted for the payments stay.
    bool deletePolicy();

    // A premium of the current policy dated `today`: the policy's account and premium.
    bool appendPayment(const QDate& today);
    bool editPayment();
    // Stores the posted payment; a new one through `withEntry` with its proposed ledger entry (the
    // payment's own RecordID as the record number, the policy holder as the member, the account
    // chosen for the payment).
    bool savePayment(bool isNew, const SaveWithEntry& withEntry = {});
    // After "您确信要删除当前记录吗？".
    bool deletePayment();

    void reload();

private:
    int userNum_;
    int listedId_ = 0;
    engine::Dataset policies_, payments_, accounts_, openAccounts_, ways_, kinds_;
};

}  // namespace pelmora::liabilities
