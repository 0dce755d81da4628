/*
 * Stores and reads the user's loans and their repayment schedules, and keeps the loan window's
 * datasets in LoanBook. The free functions check loan input, compute schedules and write loan,
 * schedule and rate rows. Each write loads only the rows it touches into a dataset of its own and
 * saves them inside SaveLoanChanges, so a failed write leaves the data untouched. LoanBook holds
 * the loans, the terms, the family members and the accounts, and shows the schedule of its current
 * loan. It tracks which loan that schedule belongs to and can reposition both lists after a
 * reload.
 */
#include "liabilities/loan_book.h"

#include <unordered_set>

#include "ledger/account_balance.h"
#include "ledger/reference_list.h"
#include "platform/dates.h"
#include "ui/progress_sink.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::liabilities {

using engine::Dataset;
using engine::FieldType;
using engine::Value;
using platform::MessageKind;

namespace {

using storage::UserFilter;

// An id of zero or below is stored as null rather than as a number.
void setId(Dataset& ds, const char* field, int id) {
    if (id > 0)
        ds.field(field).setAsInteger(id);
    else
        ds.field(field).clear();
}

// A missing amount clears the field, so an empty input is stored as null rather than zero.
void setMoney(Dataset& ds, const char* field, const std::optional<double>& v) {
    if (v)
        ds.field(field).setAsCurrency(*v);
    else
        ds.field(field).clear();
}

// A null amount reads back as nullopt, so CheckLoanInput can tell a blank value from zero.
std::optional<double> moneyOf(Dataset& ds, const char* field) {
    if (ds.field(field).isNull()) return std::nullopt;
    return ds.field(field).asFloat();
}

// Any id of zero or below reads back as 0, the "none" value that setId stores as null.
int idOf(Dataset& ds, const char* field) {
    const int id = ds.field(field).asInteger();
    return id > 0 ? id : 0;
}

// The schedule row with that id in a dataset of its own; false when it is gone or unreadable.
bool loadInstalment(Dataset& ds, int userNum, int rowId) {
    // The filter holds both the user and the row id, so another user's row is never found. The
    // call returns true only when that row is loaded and present.
    return ui::LoadMatchingRows(
               ds, kOnLoanDetailTable,
               UserFilter(userNum) + QStringLiteral(" And RecordID=%1").arg(rowId)) &&
           ds.active() && !ds.isEmpty();
}

// Edits the single loaded row inside one save unit; it returns false when the row is missing or
// the save fails.
bool changeInstalment(int userNum, int rowId, const std::function<void(Dataset&)>& change) {
    Dataset ds;
    if (!loadInstalment(ds, userNum, rowId)) return false;
    return SaveLoanChanges([&] {
        ds.first();
        ds.edit();
        change(ds);
        ds.post();
        return ui::SaveTable(ds, kOnLoanDetailTable);
    });
}

// Deletes every row the dataset has loaded, which is why callers load only the rows they mean to
// remove.
void deleteAll(Dataset& ds) { ds.deleteRowsWhere(nullptr); }

}  // namespace

// Every loan write goes through here, so each failure reports the same message.
bool SaveLoanChanges(const std::function<bool()>& work) {
    return ui::SaveInOneUnit(work, QStringLiteral("贷款数据保存失败，数据未作改动。"));
}

// The list is built once on first call and then shared; it holds eleven loan kinds.
const QStringList& LoanKinds() {
    static const QStringList kinds{
        QStringLiteral("个人住房贷款"),       QStringLiteral("公积金个人住房贷款"),
        QStringLiteral("汽车按揭贷款"),       QStringLiteral("装修按揭贷款"),
        QStringLiteral("个人综合授信贷款"),   QStringLiteral("助学贷款"),
        QStringLiteral("个人耐用消费品贷款"), QStringLiteral("个人定期储蓄存款小额质押贷款"),
        QStringLiteral("旅游贷款"),           QStringLiteral("凭证式国债质押贷款"),
        QStringLiteral("信用卡贷款"),
    };
    return kinds;
}

// Only modes 1 and 2 have captions; any other mode gives an empty string.
QString RepayMethodCaption(int returnOnLoanMode) {
    if (returnOnLoanMode == 1) return QStringLiteral("等额法");
    if (returnOnLoanMode == 2) return QStringLiteral("等差法");
    return {};
}

// Checks run in a fixed order, and the first failure sets field and returns its message. An empty
// return means the input passed. Only a blank account name is a warning; every other refusal is
// information.
QString CheckLoanInput(const LoanInput& in, bool adding, int termMonths, LoanField& field,
                       MessageKind& kind) {
    kind = MessageKind::Information;
    field = LoanField::None;
    auto refuse = [&field](LoanField f, const char16_t* message) {
        field = f;
        return QString::fromUtf16(message);
    };
    if (in.accountName.trimmed().isEmpty()) {
        kind = MessageKind::Warning;
        return refuse(LoanField::AccountName, u"帐户名称不能为空,请输入!");
    }
    if (in.loanType.trimmed().isEmpty()) return refuse(LoanField::LoanType, u"请输入贷款类型!");
    if (in.assetType <= 0) return refuse(LoanField::AssetType, u"请输入资产类型!");
    // These three check only presence: a principal of 0 passes here and is refused by the adding
    // checks below.
    if (!in.assetValue) return refuse(LoanField::AssetValue, u"请输入资产总额!");
    if (!in.principal) return refuse(LoanField::Principal, u"请输入贷款金额!");
    if (!in.rate) return refuse(LoanField::Rate, u"请输入贷款利率!");
    if (in.method <= 0) return refuse(LoanField::Method, u"请输入还贷方法!");
    // An edit of an existing loan needs nothing more, because ChangeLoan never rewrites the
    // amounts, rate or dates.
    if (!adding) return {};
    // A new loan gets its schedule at once: nothing may be saved that cannot be computed.
    if (*in.principal <= 0) return refuse(LoanField::Principal, u"贷款金额必须大于0!");
    // A rate of exactly 0 is allowed; only a negative rate is refused.
    if (*in.rate < 0) return refuse(LoanField::Rate, u"贷款利率不能小于0!");
    if (!in.startDate.isValid()) return refuse(LoanField::StartDate, u"请输入贷款日期!");
    if (termMonths < 1) return refuse(LoanField::Term, u"请选择期数大于0的贷款期限!");
    return {};
}

QDate LoanMaturity(const QDate& start, int termMonths) {
    return AddMonthsClamped(termMonths, start);
}

// Returns 0 when the term table is not open or the term type has no Months value. A float count is
// truncated, so 12.0 gives 12.
int LoanTermMonths(Dataset& terms, int termType) {
    if (!terms.active()) return 0;
    const Value months = terms.lookup("MonthsType", Value(termType), "Months");
    return months.isInt()     ? int(months.intValue())
           : months.isFloat() ? int(months.floatValue())
                              : 0;
}

// An inactive or empty dataset gives a default LoanInput. Ids pass through idOf and amounts
// through moneyOf, so blank fields read as 0 or nullopt.
LoanInput LoanInputOf(Dataset& loans) {
    LoanInput in;
    if (!loans.active() || loans.isEmpty()) return in;
    in.accountName = loans.field("AcountName").asString();
    in.bankName = loans.field("BankName").asString();
    in.loanType = loans.field("OnLoanType").asString();
    in.bargainNo = loans.field("BargainNo").asString();
    in.assetName = loans.field("AssetName").asString();
    in.remark = loans.field("Remark").asString();
    in.assetType = idOf(loans, "AssetType");
    in.familyMember = idOf(loans, "FamilyMemberNum");
    in.bankAccount = idOf(loans, "BankAcountID");
    in.termType = idOf(loans, "Months");
    in.method = idOf(loans, "ReturnOnLoanMode");
    in.assetValue = moneyOf(loans, "AssetMaybeValue");
    in.principal = moneyOf(loans, "OnLoanMoney");
    in.rate = moneyOf(loans, "Rate");
    in.startDate = loans.field("StartDate").asQDateTime();
    in.maturity = loans.field("AtTermDate").asDate();
    return in;
}

// Schedule rows are matched by user and by loan id in OnLoanAccount.
QString ScheduleFilter(int userNum, int loanId) {
    return UserFilter(userNum) + QStringLiteral(" And OnLoanAccount=%1").arg(loanId);
}

// Returns nullopt when a load fails and 0.0 when the user has no loans. Otherwise it sums the
// Corpus of every unrepaid schedule row of one of the user's loans. For example, two unrepaid rows
// of 1000 on an existing loan give 2000, while rows whose loan is gone are left out.
std::optional<double> OpenLoanPrincipal(int userNum) {
    Dataset loans;
    if (!ui::LoadTable(loans, kOnLoanAccountTable, UserFilter(userNum))) return std::nullopt;
    if (!loans.active() || loans.isEmpty()) return 0.0;
    std::unordered_set<int64_t> loanIds;
    const int idField = loans.fieldIndex("RecordID");
    for (int pos = 0, n = loans.recordCount(); pos < n; ++pos) {
        const Value id = loans.valueAt(pos, idField);
        if (id.isInt()) loanIds.insert(id.intValue());
    }
    Dataset open;
    if (!ui::LoadMatchingRows(open, kOnLoanDetailTable,
                                   UserFilter(userNum) + QStringLiteral(" And BGiveBack = 0")))
        return std::nullopt;
    if (!open.active()) return 0.0;
    const int loanField = open.fieldIndex("OnLoanAccount"), corpusField = open.fieldIndex("Corpus");
    double owed = 0;
    for (int pos = 0, n = open.recordCount(); pos < n; ++pos) {
        const Value loan = open.valueAt(pos, loanField);
        const Value corpus = open.valueAt(pos, corpusField);
        // A row counts only when its loan id is an integer and its Corpus is a float; null values
        // are skipped.
        if (loan.isInt() && corpus.isFloat() && loanIds.count(loan.intValue()))
            owed += corpus.floatValue();
    }
    return owed;
}

// The dataset is scanned from first to last with controls disabled. The earlier position is
// restored when it was above 0. The repaid flag is true only for a stored 1.
std::vector<InstalmentRow> ReadInstalments(Dataset& schedule) {
    std::vector<InstalmentRow> rows;
    if (!schedule.active()) return rows;
    const int at = schedule.recNo();
    schedule.disableControls();
    rows.reserve(size_t(schedule.recordCount()));
    const engine::Field date = schedule.field("PayDate"), pay = schedule.field("PayMoney"),
                        corpus = schedule.field("Corpus"), accrual = schedule.field("Accrual"),
                        remain = schedule.field("RemainCorpus"), rate = schedule.field("Rate"),
                        back = schedule.field("BGiveBack");
    for (schedule.first(); !schedule.eof(); schedule.next())
        rows.push_back({date.asDate(), pay.asFloat(), corpus.asFloat(), accrual.asFloat(),
                        remain.asFloat(), rate.asFloat(), back.asInteger() == 1});
    if (at > 0) schedule.setRecNo(at);
    schedule.enableControls();
    return rows;
}

// The caller must already have the dataset in append or edit state; this only sets the fields.
void WriteInstalment(Dataset& ds, const InstalmentRow& row) {
    ds.field("PayDate").setAsDate(row.payDate);
    ds.field("PayMoney").setAsCurrency(row.payMoney);
    ds.field("Corpus").setAsCurrency(row.corpus);
    ds.field("Accrual").setAsCurrency(row.accrual);
    ds.field("RemainCorpus").setAsCurrency(row.remainCorpus);
    ds.field("Rate").setAsFloat(row.rate);
    ds.field("BGiveBack").setAsInteger(row.repaid ? 1 : 0);
}

// Each row is appended, stamped with the user and the loan, and posted, and it moves the progress
// one step. A caller that calls begin with the row count therefore sees the bar finish.
void AppendInstalments(Dataset& ds, int userNum, int loanId, const std::vector<InstalmentRow>& rows,
                       ui::ProgressSink& progress) {
    for (const InstalmentRow& row : rows) {
        ds.append();
        ds.field("UserNum").setAsInteger(userNum);
        ds.field("OnLoanAccount").setAsInteger(loanId);
        WriteInstalment(ds, row);
        ds.post();
        progress.advance();
    }
}

// Returns the new loan's id, or 0 on any failure. The filter " 1>2 " matches no row, so both
// datasets are loaded with their structure only.
int AddLoan(int userNum, const LoanInput& in, int termMonths,
            ui::ProgressSink& progress) {
    Dataset loans, schedule;
    const QString none = QStringLiteral(" 1>2 ");
    if (!ui::LoadMatchingRows(loans, kOnLoanAccountTable, none) || !loans.active()) return 0;
    if (!ui::LoadMatchingRows(schedule, kOnLoanDetailTable, none) || !schedule.active())
        return 0;
    // The datasets hold no stored row; unfiltered, the new rows stay in view once posted.
    loans.setFiltered(false);
    schedule.setFiltered(false);
    // The whole schedule is computed before the save unit opens, from the principal, the monthly
    // rate, the term and the start date.
    const RepayMethod method = RepayMethodOf(in.method);
    const std::vector<InstalmentRow> rows = BuildSchedule(
        method, *in.principal, MonthlyRate(*in.rate), termMonths, in.startDate.date());
    int loanId = 0;
    const bool ok = SaveLoanChanges([&] {
        loans.append();
        loans.field("UserNum").setAsInteger(userNum);
        loans.field("AcountName").setAsString(in.accountName);
        loans.field("BankName").setAsString(in.bankName);
        loans.field("OnLoanType").setAsString(in.loanType);
        loans.field("BargainNo").setAsString(in.bargainNo);
        loans.field("AssetName").setAsString(in.assetName);
        loans.field("Remark").setAsString(in.remark);
        setId(loans, "AssetType", in.assetType);
        setId(loans, "FamilyMemberNum", in.familyMember);
        setId(loans, "BankAcountID", in.bankAccount);
        setId(loans, "Months", in.termType);
        loans.field("ReturnOnLoanMode").setAsInteger(in.method);
        setMoney(loans, "AssetMaybeValue", in.assetValue);
        setMoney(loans, "OnLoanMoney", in.principal);
        loans.field("Rate").setAsFloat(*in.rate);
        loans.field("StartDate").setAsQDateTime(in.startDate);
        loans.field("AtTermDate").setAsDate(LoanMaturity(in.startDate.date(), termMonths));
        loans.post();
        loanId = loans.field("RecordID").asInteger();
        if (!ui::SaveTable(loans, kOnLoanAccountTable)) return false;
        // The schedule rows carry the id the loan row was stored under.
        loanId = loans.field("RecordID").asInteger();
        // Progress runs inside the save unit, once per schedule row, between saving the loan and
        // saving the schedule.
        progress.begin(int(rows.size()), 0, kScheduleProgressTip);
        AppendInstalments(schedule, userNum, loanId, rows, progress);
        progress.end();
        return ui::SaveTable(schedule, kOnLoanDetailTable);
    });
    // When the unit fails, 0 is returned even if a loan id had been read.
    return ok ? loanId : 0;
}

// Only the text fields and ids that differ between before and after are written. The amounts,
// rate, dates, term and method stay as stored, so the existing schedule still matches the loan.
bool ChangeLoan(int userNum, int loanId, const LoanInput& before, const LoanInput& after) {
    Dataset loans;
    if (!ui::LoadMatchingRows(
            loans, kOnLoanAccountTable,
            UserFilter(userNum) + QStringLiteral(" And RecordID=%1").arg(loanId)) ||
        !loans.active() || loans.isEmpty())
        return false;
    loans.first();
    loans.edit();
    // The member pointer chooses which LoanInput field is compared and which column gets the new
    // value.
    auto text = [&](const char* field, const QString LoanInput::*member) {
        if (before.*member != after.*member) loans.field(field).setAsString(after.*member);
    };
    auto id = [&](const char* field, int LoanInput::*member) {
        if (before.*member != after.*member) setId(loans, field, after.*member);
    };
    text("AcountName", &LoanInput::accountName);
    text("BankName", &LoanInput::bankName);
    text("OnLoanType", &LoanInput::loanType);
    text("BargainNo", &LoanInput::bargainNo);
    text("AssetName", &LoanInput::assetName);
    text("Remark", &LoanInput::remark);
    id("AssetType", &LoanInput::assetType);
    id("FamilyMemberNum", &LoanInput::familyMember);
    id("BankAcountID", &LoanInput::bankAccount);
    loans.post();
    return SaveLoanChanges([&] { return ui::SaveTable(loans, kOnLoanAccountTable); });
}

// Returns false when the loan is not the user's or any of the three loads fails. Otherwise the
// schedule, then the rate history, then the loan row are deleted in one save unit.
bool DeleteLoan(int userNum, int loanId) {
    Dataset loans, schedule, rates;
    if (!ui::LoadMatchingRows(
            loans, kOnLoanAccountTable,
            UserFilter(userNum) + QStringLiteral(" And RecordID=%1").arg(loanId)) ||
        !loans.active() || loans.isEmpty())
        return false;
    // The rate history carries no user: only the user's own loan takes its history along.
    if (loans.isEmpty()) return false;
    if (!ui::LoadMatchingRows(schedule, kOnLoanDetailTable, ScheduleFilter(userNum, loanId)))
        return false;
    if (!ui::LoadMatchingRows(rates, kAdjustRateTable,
                                   QStringLiteral("OnloanID=%1").arg(loanId)))
        return false;
    return SaveLoanChanges([&] {
        for (auto [ds, table] : {std::pair{&schedule, kOnLoanDetailTable},
                                 {&rates, kAdjustRateTable},
                                 {&loans, kOnLoanAccountTable}}) {
            // A dataset that did not open is skipped instead of failing the delete.
            if (!ds->active()) continue;  // a table the data file does not hold yet
            deleteAll(*ds);
            if (!ui::SaveTable(*ds, table)) return false;
        }
        return true;
    });
}

// The flag is stored as 1 or 0, the same values ReadInstalments reads.
bool SetInstalmentRepaid(int userNum, int rowId, bool repaid) {
    return changeInstalment(userNum, rowId, [repaid](Dataset& ds) {
        ds.field("BGiveBack").setAsInteger(repaid ? 1 : 0);
    });
}

bool SetInstalmentRemark(int userNum, int rowId, const QString& remark) {
    return changeInstalment(userNum, rowId,
                            [&remark](Dataset& ds) { ds.field("Remark").setAsString(remark); });
}

// The row is loaded by user and id first, so deleteAll removes only that one row.
bool DeleteInstalment(int userNum, int rowId) {
    Dataset ds;
    if (!loadInstalment(ds, userNum, rowId)) return false;
    return SaveLoanChanges([&] {
        deleteAll(ds);
        return ui::SaveTable(ds, kOnLoanDetailTable);
    });
}

// A missing row reads as not repaid.
bool InstalmentRepaid(int userNum, int rowId) {
    Dataset ds;
    return loadInstalment(ds, userNum, rowId) && ds.field("BGiveBack").asInteger() == 1;
}

// ---------------------------------------------------------------- LoanBook

LoanBook::LoanBook(int userNum) : userNum_(userNum) {
    // RecID shows the row's position as the dataset reports it through recNo(), not a stored id.
    loans_.addCalculatedField("RecID", FieldType::Integer);
    loans_.addCalculatedField("MethodName", FieldType::String, 10);
    // The lookup fields take their names from members_, accounts_ and terms_, so those datasets
    // must be open for the names to show.
    loans_.addLookupField("DebtorName", FieldType::String, 50, "FamilyMemberNum", &members_,
                          "RecordID", "MemberName");
    loans_.addLookupField("AccountAlias", FieldType::String, 50, "BankAcountID", &accounts_,
                          "RecordID", "AccountAlias");
    loans_.addLookupField("TermName", FieldType::String, 20, "Months", &terms_, "MonthsType",
                          "MonthsName");
    loans_.setOnCalcFields([](Dataset& ds) {
        ds.field("RecID").setAsInteger(ds.recNo());
        ds.field("MethodName")
            .setAsString(RepayMethodCaption(ds.field("ReturnOnLoanMode").asInteger()));
    });
    schedule_.addCalculatedField("RecID", FieldType::Integer);
    schedule_.setOnCalcFields([](Dataset& ds) { ds.field("RecID").setAsInteger(ds.recNo()); });
}

// The result reflects only whether the loans opened. The lookup lists are shown first, and the
// schedule is loaded for the first loan.
bool LoanBook::load() {
    reloadTerms();
    ui::ShowTable(members_, ledger::kFamilyMemberTable, UserFilter(userNum_));
    ui::ShowTable(accounts_, ledger::kAccountTable, UserFilter(userNum_));
    const bool ok =
        ui::LoadTable(loans_, kOnLoanAccountTable, UserFilter(userNum_)) && loans_.active();
    loans_.first();
    loadSchedule();
    return ok;
}

void LoanBook::reloadTerms() {
    ui::ShowTable(terms_, kLoanTermTable, UserFilter(userNum_));
}

void LoanBook::loadSchedule() {
    const int loanId = currentLoanId();
    // With no current loan, the filter that matches nothing leaves the schedule empty but open.
    const QString filter = loanId > 0 ? ScheduleFilter(userNum_, loanId) : QStringLiteral(" 1>2 ");
    ui::ShowMatchingRows(schedule_, kOnLoanDetailTable, filter);
    // Remembers which loan the schedule shows, for showScheduleOfCurrentLoan.
    scheduleLoanId_ = loanId;
}

// Returns false, without reloading, when the open schedule already belongs to the current loan.
bool LoanBook::showScheduleOfCurrentLoan() {
    if (currentLoanId() == scheduleLoanId_ && schedule_.active()) return false;
    loadSchedule();
    return true;
}

void LoanBook::reload(int loanId, int rowId) {
    ui::ShowTable(loans_, kOnLoanAccountTable, UserFilter(userNum_));
    if (!loans_.active()) return;
    // A missing or unknown loan id falls back to the first loan; the schedule row falls back the
    // same way below.
    if (loanId <= 0 || !loans_.locate("RecordID", Value(loanId))) loans_.first();
    loadSchedule();
    if (schedule_.active() && (rowId <= 0 || !schedule_.locate("RecordID", Value(rowId))))
        schedule_.first();
}

// Returns 0 when there is no current loan, which loadSchedule takes as "show nothing".
int LoanBook::currentLoanId() {
    return loans_.active() && !loans_.isEmpty() ? loans_.field("RecordID").asInteger() : 0;
}

int LoanBook::currentRowId() {
    return schedule_.active() && !schedule_.isEmpty() ? schedule_.field("RecordID").asInteger() : 0;
}

}  // namespace pelmora::liabilities
