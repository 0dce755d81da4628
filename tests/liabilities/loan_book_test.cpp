// Loans and their schedules in the data file: adding with the whole schedule, the editor's
// checks, changing, deleting with schedule and rate history, the schedule rows' marks, and the
// term list.

#include "liabilities/loan_fixture.h"
#include "liabilities/loan_terms.h"
#include "platform/format.h"
#include "ui/table_reports.h"

namespace pelmora::liabilities::test {
namespace {

using pelmora::test::allowSaves;
using pelmora::test::failSavesOf;
using platform::MessageKind;

// The default input is a 12000 loan at 6 percent a year, starting 2024-01-15 09:30, over twelve
// months. The checks below bear out each of these values.
TEST_F(LoanTest, ANewLoanIsStoredWithItsWholeSchedule) {
    const int id = addLoan(input());
    EXPECT_EQ(column(kOnLoanAccountTable, QString(), "AcountName"), QStringList{"房贷"});
    EXPECT_EQ(loanValue(id, "UserNum").intValue(), kUser);
    EXPECT_EQ(loanValue(id, "Months").intValue(), 1);
    EXPECT_EQ(loanValue(id, "ReturnOnLoanMode").intValue(), 1);
    EXPECT_DOUBLE_EQ(loanValue(id, "Rate").floatValue(), 6);
    Dataset ds;
    ASSERT_TRUE(ui::LoadTable(ds, kOnLoanAccountTable, QString()));
    ASSERT_TRUE(ds.locate("RecordID", Value(id)));
    // StartDate keeps its time of day, while AtTermDate is a plain date twelve months later.
    EXPECT_EQ(ds.field("StartDate").asQDateTime(), QDateTime(QDate(2024, 1, 15), QTime(9, 30)));
    EXPECT_EQ(ds.field("AtTermDate").asDate(), QDate(2025, 1, 15));

    // There are twelve rows, the first due one month after the start. The monthly rate is 6 / 100
    // / 12 = 0.005, and the equal instalment is 12000 × 0.005 / (1 − 1.005^−12) ≈ 1032.80.
    const std::vector<InstalmentRow> rows = stored(id);
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows.front().payDate, QDate(2024, 2, 15));
    EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), rows.front().payMoney), "1032.80");
    // The stored rows must equal BuildSchedule's output for the same inputs, so storing neither
    // adds nor alters any row.
    EXPECT_EQ(rows,
              BuildSchedule(RepayMethod::EqualInstalment, 12000, 0.005, 12, QDate(2024, 1, 15)));
}

// AddLoan reports to the progress sink: one begin with the count 12 and a message, one step per
// instalment, then end.
TEST_F(LoanTest, TheScheduleIsGeneratedUnderTheProgressWindow) {
    RecordingProgress progress;
    ASSERT_GT(AddLoan(kUser, input(), 12, progress), 0);
    EXPECT_EQ(progress.calls, (QStringList{"begin 12 正在生成还款记录，请稍候。。。", "end"}));
    EXPECT_EQ(progress.steps, 12);
    EXPECT_EQ(kScheduleProgressTitle, "数据生成");
}

// At r = 0 the annuity denominator 1 − (1 + r)^−n is zero, so this case checks the separate result
// of 12000 / 12 = 1000 per row with no accrual.
TEST_F(LoanTest, ALoanAtNoInterestRepaysEqualParts) {
    LoanInput in = input();
    in.rate = 0;
    const int id = addLoan(in);
    for (const InstalmentRow& r : stored(id)) {
        EXPECT_DOUBLE_EQ(r.payMoney, 1000);
        EXPECT_EQ(r.accrual, 0);
    }
}

// When saving the OnLoanDetail rows fails, AddLoan returns 0 and the loan tables match their
// snapshot, so no loan survives without its schedule. Exactly one error message is shown.
TEST_F(LoanTest, AFailedScheduleSaveLeavesNoLoanBehind) {
    const std::string before = storedLoanTables();
    failSavesOf("OnLoanDetail");
    ui::NoProgress none;
    EXPECT_EQ(AddLoan(kUser, input(), 12, none), 0);
    allowSaves();
    EXPECT_EQ(storedLoanTables(), before);
    EXPECT_EQ(seams.prompter.asked.size(), 1u);
    EXPECT_EQ(seams.prompter.asked.front().kind, MessageKind::Error);
}

// Each case gives a change to the default input, whether the loan is being added, the term's month
// count, the expected message and the field to focus. An empty message means the input is
// accepted.
struct EditorCheck {
    const char* name;
    std::function<void(LoanInput&)> change;
    bool adding;
    int termMonths;
    QString message;
    LoanField field;
};

class LoanEditorCheckTest : public LoanTest, public ::testing::WithParamInterface<EditorCheck> {};

// kind starts as Confirmation, which no case expects, so every call must set it. It becomes
// Warning when the account name fails and Information for every other outcome, acceptance
// included.
TEST_P(LoanEditorCheckTest, RefusesWithItsMessage) {
    LoanInput in = input();
    GetParam().change(in);
    LoanField field = LoanField::None;
    MessageKind kind = MessageKind::Confirmation;
    EXPECT_EQ(CheckLoanInput(in, GetParam().adding, GetParam().termMonths, field, kind),
              GetParam().message);
    EXPECT_EQ(field, GetParam().field);
    EXPECT_EQ(kind,
              field == LoanField::AccountName ? MessageKind::Warning : MessageKind::Information);
}

// NameBeforeKind shows that a blank name is reported before a missing loan type. When not adding,
// a missing principal is still refused, but a zero principal, a negative rate and a term of 0
// months all pass. A zero rate passes either way.
INSTANTIATE_TEST_SUITE_P(
    Inputs, LoanEditorCheckTest,
    ::testing::Values(EditorCheck{"Complete", [](LoanInput&) {}, true, 12, "", LoanField::None},
                      EditorCheck{"BlankName", [](LoanInput& in) { in.accountName = "  "; }, true,
                                  12, "帐户名称不能为空,请输入!", LoanField::AccountName},
                      EditorCheck{"NoKind", [](LoanInput& in) { in.loanType.clear(); }, true, 12,
                                  "请输入贷款类型!", LoanField::LoanType},
                      EditorCheck{"NoAssetType", [](LoanInput& in) { in.assetType = 0; }, true, 12,
                                  "请输入资产类型!", LoanField::AssetType},
                      EditorCheck{"NoAssetValue", [](LoanInput& in) { in.assetValue.reset(); },
                                  true, 12, "请输入资产总额!", LoanField::AssetValue},
                      EditorCheck{"NoPrincipal", [](LoanInput& in) { in.principal.reset(); }, false,
                                  12, "请输入贷款金额!", LoanField::Principal},
                      EditorCheck{"NoRate", [](LoanInput& in) { in.rate.reset(); }, true, 12,
                                  "请输入贷款利率!", LoanField::Rate},
                      EditorCheck{"NoMethod", [](LoanInput& in) { in.method = 0; }, true, 12,
                                  "请输入还贷方法!", LoanField::Method},
                      EditorCheck{
                          "NameBeforeKind",
                          [](LoanInput& in) { in.accountName.clear(), in.loanType.clear(); }, true,
                          12, "帐户名称不能为空,请输入!", LoanField::AccountName},
                      EditorCheck{"ZeroPrincipal", [](LoanInput& in) { in.principal = 0; }, true,
                                  12, "贷款金额必须大于0!", LoanField::Principal},
                      EditorCheck{"NegativeRate", [](LoanInput& in) { in.rate = -1; }, true, 12,
                                  "贷款利率不能小于0!", LoanField::Rate},
                      EditorCheck{"ZeroRateIsFine", [](LoanInput& in) { in.rate = 0; }, true, 12,
                                  "", LoanField::None},
                      EditorCheck{"NoDate", [](LoanInput& in) { in.startDate = QDateTime(); }, true,
                                  12, "请输入贷款日期!", LoanField::StartDate},
                      EditorCheck{"TermWithoutMonths", [](LoanInput&) {}, true, 0,
                                  "请选择期数大于0的贷款期限!", LoanField::Term},
                      EditorCheck{"ChangingKeepsTheScheduleInputs",
                                  [](LoanInput& in) { in.principal = 0, in.rate = -1; }, false, 0,
                                  "", LoanField::None}),
    [](const auto& info) { return std::string(info.param.name); });

// ChangeLoan gets the input before and after editing and writes only the fields that differ. Name,
// remark and member change, but Rate keeps the 7.2 set meanwhile, because before and after both
// hold 6, and the schedule stays as it was.
TEST_F(LoanTest, ChangingALoanWritesOnlyWhatTheEditorChanged) {
    const int id = addLoan(input());
    const LoanInput before = input();
    LoanInput after = before;
    after.accountName = QStringLiteral("新房贷");
    after.remark = QStringLiteral("已签合同");
    // A family member of 0 is stored as null.
    after.familyMember = 0;
    // Meanwhile the rate history moved the loan's rate.
    setRowField(kOnLoanAccountTable, id, "Rate", Value(7.2));
    const std::vector<InstalmentRow> schedule = stored(id);
    ASSERT_TRUE(ChangeLoan(kUser, id, before, after));
    Dataset ds;
    ASSERT_TRUE(ui::LoadTable(ds, kOnLoanAccountTable, QString()));
    ASSERT_TRUE(ds.locate("RecordID", Value(id)));
    EXPECT_EQ(ds.field("AcountName").asString(), "新房贷");
    EXPECT_EQ(ds.field("Remark").asString(), "已签合同");
    EXPECT_TRUE(ds.field("FamilyMemberNum").isNull());
    EXPECT_DOUBLE_EQ(ds.field("Rate").asFloat(), 7.2);
    EXPECT_EQ(stored(id), schedule);
}

// Loading each loan's rates at its start date and rate leaves a rate-history row per loan, as the
// AdjustRate check shows. Deleting gone removes its loan, schedule and rate row, while kept keeps
// all twelve instalments and its rate.
TEST_F(LoanTest, DeletingALoanTakesItsScheduleAndRatesAlong) {
    const int kept = addLoan(input());
    const int gone = addLoan(input(RepayMethod::EqualPrincipal));
    Dataset rates;
    ASSERT_TRUE(LoadLoanRates(rates, gone, QDate(2024, 1, 15), 6));
    ASSERT_TRUE(LoadLoanRates(rates, kept, QDate(2024, 1, 15), 6));
    ASSERT_TRUE(DeleteLoan(kUser, gone));
    EXPECT_EQ(column(kOnLoanAccountTable, QString(), "RecordID"),
              QStringList{QString::number(kept)});
    EXPECT_TRUE(stored(gone).empty());
    EXPECT_EQ(stored(kept).size(), 12u);
    EXPECT_EQ(column(kAdjustRateTable, QString(), "OnloanID"), QStringList{QString::number(kept)});
}

// Another user's loan id deletes nothing: neither his loan and schedule nor the rate history,
// which carries no user of its own.
TEST_F(LoanTest, AnotherUsersLoanIsNotDeleted) {
    const int id = addLoan(input());
    Dataset rates;
    ASSERT_TRUE(LoadLoanRates(rates, id, QDate(2024, 1, 15), 6));
    const std::string before = storedLoanTables();
    // A user who does not own the loan gets false, and nothing changes and nothing is asked. The
    // same id then deletes under its owner, rate history included.
    EXPECT_FALSE(DeleteLoan(kUser + 1, id));
    EXPECT_EQ(storedLoanTables(), before);
    EXPECT_TRUE(seams.prompter.asked.empty());
    ASSERT_TRUE(DeleteLoan(kUser, id));
    EXPECT_TRUE(column(kAdjustRateTable, QString(), "OnloanID").isEmpty());
}

// Each pass makes saves of one of the three tables fail. The delete returns false, all tables
// match the snapshot and exactly one message is shown, so no partial deletion is left, whichever
// table fails.
TEST_F(LoanTest, AFailedDeleteKeepsLoanScheduleAndRates) {
    const int id = addLoan(input());
    Dataset rates;
    ASSERT_TRUE(LoadLoanRates(rates, id, QDate(2024, 1, 15), 6));
    for (const char* table : {"OnLoanDetail", "AdjustRate", "OnLoanAccount"}) {
        SCOPED_TRACE(table);
        // Cleared on each pass so that the count of one message applies to that pass alone.
        seams.prompter.asked.clear();
        const std::string before = storedLoanTables();
        failSavesOf(table);
        EXPECT_FALSE(DeleteLoan(kUser, id));
        allowSaves();
        EXPECT_EQ(storedLoanTables(), before);
        EXPECT_EQ(seams.prompter.asked.size(), 1u);
    }
}

// Schedule rows are changed one at a time by RecordID under their owner: repaid is set and
// cleared, a remark is stored, and one deleted row leaves 11. Another user's number is refused.
TEST_F(LoanTest, InstalmentsAreMarkedRemarkedAndDeletedOneByOne) {
    const int id = addLoan(input());
    const std::vector<int> rows = storedIds(id);
    ASSERT_TRUE(SetInstalmentRepaid(kUser, rows[0], true));
    EXPECT_TRUE(InstalmentRepaid(kUser, rows[0]));
    ASSERT_TRUE(SetInstalmentRepaid(kUser, rows[0], false));
    EXPECT_FALSE(InstalmentRepaid(kUser, rows[0]));
    ASSERT_TRUE(SetInstalmentRemark(kUser, rows[1], QStringLiteral("提前一天")));
    EXPECT_EQ(column(kOnLoanDetailTable, QStringLiteral("RecordID=%1").arg(rows[1]), "Remark"),
              QStringList{"提前一天"});
    ASSERT_TRUE(DeleteInstalment(kUser, rows[2]));
    EXPECT_EQ(storedIds(id).size(), 11u);
    EXPECT_FALSE(SetInstalmentRepaid(kUser + 1, rows[3], true)) << "another user's row";
}

// ---- terms

class LoanTermTest : public LoanTest {
protected:
    // The table then holds four terms, codes 1, 11, 13 and 40. Only three load: the system codes 1
    // and 11 and the user's 13, but not the other user's 40.
    void SetUp() override {
        LoanTest::SetUp();
        own = addTerm(13, QStringLiteral("18个月"), 18, 0);
        addTerm(40, QStringLiteral("别人的"), 6, 0, kUser + 1);
        ASSERT_TRUE(terms.load());
    }
    // Moves to the term with the given code and fails the test if it is absent.
    void gotoTerm(int type) { ASSERT_TRUE(terms.terms().locate("MonthsType", Value(type))); }

    // Built for kUser before SetUp runs, and loaded there after the term rows are added.
    LoanTerms terms{kUser};
    int own = 0;
};

// The next code is the largest loaded code plus one, 13 + 1 = 14. The other user's 40 is not
// loaded, so it does not count. The new term is stored with IsSys 0 and shows the custom
// explanation.
TEST_F(LoanTermTest, ANewTermTakesTheUsersLargestCodePlusOne) {
    EXPECT_EQ(terms.terms().recordCount(), 3);
    EXPECT_EQ(NextLoanTermType(terms.terms()), 14);
    terms.append();
    terms.terms().field("MonthsName").setAsString(QStringLiteral("两年半"));
    terms.terms().field("Months").setAsInteger(30);
    ASSERT_TRUE(terms.post());
    EXPECT_EQ(column(kLoanTermTable, QStringLiteral("MonthsType=14"), "MonthsName"),
              QStringList{"两年半"});
    EXPECT_EQ(column(kLoanTermTable, QStringLiteral("MonthsType=14"), "IsSys"), QStringList{"0"});
    EXPECT_EQ(terms.terms().field("Explain").asString(), "自定义分类");
}

// Posting checks the name, then that months are present, then that months are above zero. Each
// failure leaves the row unposted, and cancel keeps the table at four rows.
TEST_F(LoanTermTest, ATermNeedsANameAndMonths) {
    terms.append();
    EXPECT_FALSE(terms.post());
    terms.terms().field("MonthsName").setAsString(QStringLiteral("零个月"));
    EXPECT_FALSE(terms.post());
    terms.terms().field("Months").setAsInteger(0);
    EXPECT_FALSE(terms.post());
    EXPECT_EQ(seams.prompter.texts(),
              (QStringList{"请输入类别名称!", "请输入期限!", "期限必须大于0!"}));
    terms.cancel();
    EXPECT_EQ(column(kLoanTermTable, QString(), "MonthsType").size(), 4u);
}

// Term 1 is a system term, and term 13 becomes in use once an 18-month loan takes it. Both refuse
// edit and remove, each of the four refusals with its own message.
TEST_F(LoanTermTest, SystemTermsAndTermsInUseStayAsTheyAre) {
    gotoTerm(1);
    EXPECT_EQ(terms.terms().field("Explain").asString(), "系统分类");
    EXPECT_FALSE(terms.edit());
    EXPECT_FALSE(terms.remove());
    LoanInput in = input();
    in.termType = 13;
    addLoan(in, 18);
    gotoTerm(13);
    EXPECT_FALSE(terms.edit());
    EXPECT_FALSE(terms.remove());
    EXPECT_EQ(seams.prompter.texts(), (QStringList{kSystemTermNoEdit, kSystemTermNoDelete,
                                                   kTermInUseNoEdit, kTermInUseNoDelete}));
    EXPECT_EQ(column(kLoanTermTable, QString(), "MonthsType").size(), 4u);
}

// The user's own unused term can be edited, and after a Yes to the delete question it leaves the
// table.
TEST_F(LoanTermTest, AnUnusedTermOfTheUserIsChangedAndDeleted) {
    gotoTerm(13);
    ASSERT_TRUE(terms.edit());
    terms.terms().field("Months").setAsInteger(24);
    ASSERT_TRUE(terms.post());
    EXPECT_EQ(column(kLoanTermTable, QStringLiteral("MonthsType=13"), "Months"), QStringList{"24"});
    seams.prompter.answers = {platform::Answer::Yes};
    ASSERT_TRUE(terms.remove());
    EXPECT_TRUE(column(kLoanTermTable, QStringLiteral("MonthsType=13"), "Months").isEmpty());
    EXPECT_EQ(seams.prompter.texts(), QStringList{"您确信要删除当前记录吗？"});
}

TEST_F(LoanTermTest, TheTermMonthsOfACode) {
    // Months are read from the loaded terms, so code 40, which is not loaded, gives 0.
    // LoanMaturity clamps to the month's end: 2008-01-31 plus one month is 2008-02-29.
    EXPECT_EQ(LoanTermMonths(terms.terms(), 11), 240);
    EXPECT_EQ(LoanTermMonths(terms.terms(), 13), 18);
    EXPECT_EQ(LoanTermMonths(terms.terms(), 40), 0) << "another user's code";
    EXPECT_EQ(LoanMaturity(QDate(2008, 1, 31), 1), QDate(2008, 2, 29));
}

}  // namespace
}  // namespace pelmora::liabilities::test
