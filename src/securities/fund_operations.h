#pragma once
// The writers of open-ended fund holdings (FundHold) and their journal rows: subscription
// (基金申购), redemption (基金赎回), split (基金拆分) and cash dividend (基金分红), the change
// and the delete of a recorded row, and RebuildFundHolding.
//
// Every writer works the same way: the request is checked first against the stored rows (a
// refusal changes nothing but the watch list, see PlanFundOrder); then the journal row, the
// holding rebuilt from its rows (fund_holding.h) and the securities account's cached Balance are
// written in one unit of work: all of them, or, after a failure the user is told of, none. The
// stored holding therefore always equals the replay of its rows. Callers refresh the open
// windows afterwards (RefreshStockHistory, RecalcStockAccountBalances, the fund window).
//
// "The user" is the userNum passed in; every row read or written is his.

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

#include "platform/seams.h"
#include "securities/fund_holding.h"
#include "securities/stock_accounts.h"

namespace pelmora::securities {

// ---------------------------------------------------------------- messages

inline const QString kFundCodeRequired = QStringLiteral("请输入基金代码!");
inline const QString kFundUnitsRequired = QStringLiteral("请输入买入基金数量!");
inline const QString kFundNetValueRequired = QStringLiteral("请输入基金净值!");
inline const QString kRedeemNetValueRequired = QStringLiteral("请输入单位净值!");
inline const QString kFundAccountRequired = QStringLiteral("请选择交易帐户!");
inline const QString kRedeemAccountRequired = QStringLiteral("请选择交易帐号!");
inline const QString kFundNotHeld = QStringLiteral("您当前没有持该基金,不能卖出!");
inline const QString kRedeemTooMany =
    QStringLiteral("您赎回基金的数量大于了你所持基金的数量不能交易!");
inline const QString kSubscribeRateInvalid = QStringLiteral("申购费率必须在0到100之间!");
inline const QString kRedeemRateInvalid = QStringLiteral("赎回费率必须大于等于0并小于100!");
inline const QString kSplitNotHeld = QStringLiteral("您当前没有持该基金,不能拆分!");
inline const QString kSplitRatioRequired = QStringLiteral("请输入拆分比例!");
inline const QString kSplitUnitsNone = QStringLiteral("拆分后份额必须大于0!");
inline const QString kDividendNotHeld = QStringLiteral("您当前没有持该基金,不能分红!");
inline const QString kDividendAmountRequired = QStringLiteral("请输入分红金额!");
inline const QString kFundUnitsTooMany = QStringLiteral("基金份数不能超过2147483647!");
inline const QString kFundOverdrawn =
    QStringLiteral("这样改动后,该基金某次赎回的份数将大于当时所持的份数,不能进行!");
inline const QString kFundTablesUnreadable =
    QStringLiteral("基金交易所需的数据表无法读取,没有保存。");
inline const QString kFundSaveFailed =
    QStringLiteral("基金交易没有保存：数据文件写入失败，持仓和帐户没有改变。");

// The smallest net value a subscription or redemption accepts.
inline constexpr double kLeastNetValue = 0.1;

// A refusal and the box it is shown in.
struct FundRefusal {
    QString text;
    platform::MessageKind kind = platform::MessageKind::Information;
};

// ---------------------------------------------------------------- holdings and their rows

// The user's holding of `code` (exact text) in the securities account; holdingId 0 when there
// is none.
struct HeldFund {
    int holdingId = 0;
    QString name;
    int64_t units = 0;
};
// None when FundHold could not be read.
std::optional<HeldFund> FindFundHolding(int userNum, int stockAccountId, const QString& code);

// The filter text of a holding's journal rows: the user's rows of its account of one of the four
// fund kinds whose StockCode is its code and whose StockType is its RecordID, both as exact texts.
QString FundRowsFilter(int userNum, int stockAccountId, int holdingId, const QString& code);

// Reads the rows of a loaded journal by view position for passes over many rows: the fields are
// looked up once and texts compared as stored, so no row's text is converted.
class FundRowReader {
public:
    explicit FundRowReader(engine::Dataset& journal);
    int rows() const { return journal_.recordCount(); }
    // The RecordID of the holding the row belongs to when it is a fund row; 0 otherwise.
    int holdingAt(int pos) const;
    // Whether the row's StockCode is the code (exact text; a blank code is no row's).
    bool codeIs(int pos, const std::string& storedCode) const;
    FundMove moveAt(int pos) const;

    // The code as StockCode stores it, for codeIs.
    static std::string storedCode(const QString& code);

private:
    std::optional<JournalKind> kindAt(const engine::Row& row) const;

    engine::Dataset& journal_;
    int type_, code_, kind_, date_, id_, units_, price_, money_;
};

// The rows of the holding, as the replay reads them. None when the journal could not be read.
std::optional<std::vector<FundMove>> LoadFundMoves(int userNum, int stockAccountId, int holdingId,
                                                   const QString& code);

// RebuildFundHolding: Count and StockHoldCost of the user's holding `holdingId` := the replay
// of its rows (those of its account and code); only a changed field is written. With
// `dropWhenEmpty` a holding left with 0 units is deleted (a redemption of everything held) and
// `dropped`, when given, says so. Saves FundHold inside the caller's unit of work when there is
// one. True when stored or there is no such holding; false when a table could not be read or
// written.
bool RebuildFundHolding(int userNum, int holdingId, bool dropWhenEmpty = false,
                        bool* dropped = nullptr);
// Every holding of the account rebuilt from one pass over the account's journal, and one save.
bool RebuildFundHoldings(int userNum, int stockAccountId);

// ---------------------------------------------------------------- the four operations

// What an operation dialog asks for. Numbers are none when their edit is blank or no number.
struct FundOrder {
    JournalKind kind = JournalKind::FundSubscribe;
    int stockAccountId = 0;  // 0: no account chosen
    QString code;
    QString name;
    QDate date;
    QString remark;
    std::optional<double> netValue;     // 单位净值 (subscription, redemption)
    std::optional<double> ratePercent;  // 申购费率 / 赎回费率; none: no fee written
    std::optional<double> amount;       // 申购金额 (subscription), 金额 (dividend)
    std::optional<int64_t> units;       // 赎回份数; 申购份数 as typed
    std::optional<double> ratio;        // 拆分比例
};

// The order worked out: the journal row to write and the holding it belongs to.
struct FundPlan {
    int userNum = 0;
    JournalEntry entry;
    int holdingId = 0;  // 0: a subscription that opens a new holding
    int64_t units = 0;  // 申购份数 recomputed, 赎回份数, or 拆分后份额
    double amount = 0;  // 申购金额, 赎回金额 recomputed, or the dividend
};

// Checks an order in the order its dialog's 确定 does and fills `plan`. A subscription or a
// redemption puts the fund on the watch list (AddCustomFund) once its first checks have passed,
// even when a later check refuses it:
//   基金申购: code; units, recomputed from amount, net value and rate (units ≤ 0:
//             "请输入买入基金数量!"); the watch list; net value ≥ 0.1; the rate; the account.
//   基金赎回: code; units > 0; net value ≥ 0.1; the account; the rate; the watch list; a holding
//             of the code; no redemption beyond the units held at any date
//             ("您赎回基金的数量大于了你所持基金的数量不能交易!", a warning).
//   基金拆分: code; the account; units held at its date; ratio > 0; 拆分后份额 > 0.
//   基金分红: code; the account; a holding of the code; amount ≥ 0.
// Every operation needs a date ("交易日期不能为空，请输入！"). "请输入基金代码!" is a
// confirmation box with OK only. None when the order may be posted.
std::optional<FundRefusal> PlanFundOrder(int userNum, const FundOrder& order, FundPlan& plan);

struct PostedFundOrder {
    int historyId = 0;  // the journal row
    int holdingId = 0;
    bool holdingDropped = false;  // redeemed in full: the holding row was deleted
};
// Writes the planned order in one unit of work: a new holding (subscription), the journal row,
// the holding rebuilt (deleted when a redemption left it empty) and the account's Balance. None
// when nothing was saved (the user was told).
std::optional<PostedFundOrder> PostFundOrder(const FundPlan& plan);

// 拆分: the units the holding of `code` had at the end of `date`; 0 when there is none.
int64_t FundUnitsHeldOn(int userNum, int stockAccountId, const QString& code, const QDate& date);

// ---------------------------------------------------------------- changing recorded rows

// What a row editor changed; none: left as it was.
struct FundMoveChange {
    std::optional<double> netValue;  // StockPrice
    std::optional<double> money;     // Money, with its sign
    std::optional<int64_t> units;    // StockCount
    std::optional<double> charge;    // Charge
};
// The editor's OK for the user's fund row `historyId`: refuses a subscription or redemption
// with units ≤ 0 or a net value below 0.1, a dividend below 0, and any change after which a
// replay would be overdrawn; otherwise writes the changed fields, the rebuilt holding and the
// account's Balance in one unit of work. True when saved; false when refused (the refusal
// shown) or not saved (the user was told).
bool ChangeFundMove(int userNum, int historyId, const FundMoveChange& change);

// 删除 of the user's fund row `historyId`: refused when the replay without it would be
// overdrawn (kFundOverdrawn); otherwise the row, the rebuilt holding and the account's Balance
// in one unit of work. Asks nothing. True when deleted.
bool DeleteFundMove(int userNum, int historyId);

// 调整交易日期 in the journal window: for the user's fund row `historyId`, a date after which its
// holding's replay would be overdrawn is refused (kFundOverdrawn, shown). True for a date that
// may be stored and for any other row.
bool FundMoveDateAllowed(int userNum, int historyId, const QDate& date);
// After the date of the user's row `historyId` was stored: the holding of a fund row rebuilt.
// True when stored, and for any other row.
bool RebuildFundHoldingOfRow(int userNum, int historyId);

}  // namespace pelmora::securities
