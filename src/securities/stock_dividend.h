#pragma once
// A company's distribution per 10 shares to one holding of a securities account, as plain
// functions that the dividend dialog TFm_CutAMelon ("股市分红") calls: any combination of cash
// (分红), bonus shares (送股) and rights shares bought at a fixed price (配股).
//
// Each kind chosen writes a journal row (stock_accounts.h) and a movement of the holding
// (stock_trades.h); bonus and rights shares add to the holding's count and change its average
// cost. Everything, with the securities account's cached Balance, is written in one unit of
// work. Cash stays in the securities account: nothing is booked in the ledger.

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>

namespace pelmora::securities {

// The texts of the dialog when OK is pressed.
struct DistributionForm {
    int stockAccountId = 0;
    int holdingId = 0;  // StockHold.RecordID of the holding chosen; 0 for none
    QString code;       // 股票代码 shown
    QString name;       // the name shown
    QDate date;         // 分红时间
    bool cash = false, bonus = false, rights = false;
    QString cashPerTen, bonusPerTen, rightsPerTen, rightsPrice;
};

// A distribution checked and read into numbers; a kind not chosen holds none.
struct Distribution {
    int stockAccountId = 0;
    int holdingId = 0;
    QString code, name;
    QDate date;
    std::optional<double> cashPerTen;    // yuan per 10 shares
    std::optional<double> bonusPerTen;   // shares per 10 shares
    std::optional<double> rightsPerTen;  // shares per 10 shares
    double rightsPrice = 0;              // above 0 when rights are chosen
};

inline const QString kStockRequired = QStringLiteral("请选择股票!");
inline const QString kKindRequired = QStringLiteral("分红、送股、配股至少要选择一个!");
inline const QString kRightsPriceZero = QStringLiteral("配股价格不能为0!");
inline const QString kRightsPriceInvalid = QStringLiteral("配股价格必须是大于0的数字,请重新输入!");
inline const QString kPerTenInvalid =
    QStringLiteral("每10股的分配数必须是不小于0的数字,请重新输入!");
inline const QString kDistributionDateRequired = QStringLiteral("分红时间不能为空，请输入！");
inline const QString kDistributionSaveFailed =
    QStringLiteral("分红没有保存：数据文件写入失败，持股、明细、流水和资金余额都没有改变。");

// The amount per 10 shares typed: a number of 0 or more; none otherwise (blank included).
std::optional<double> PerTenOf(const QString& text);

// Checks the form in the dialog's order and reads it into `out`: no holding chosen or an empty
// code (kStockRequired), no kind ticked (kKindRequired), a ticked kind whose amount per 10 is
// not a number of 0 or more (kPerTenInvalid), rights whose price reads as 0 (kRightsPriceZero)
// or is not a number above 0 (kRightsPriceInvalid), no date (kDistributionDateRequired). The
// message to show, or empty text when `out` holds the distribution.
QString ReadDistributionForm(const DistributionForm& form, Distribution& out);

// What a distribution gives on `shares` shares held: the cash (CashDividendTotal, at currency
// precision), the bonus and rights shares (NewSharesPerTen of the shares held before the
// distribution) and the money the rights cost (shares × price, at currency precision). Kinds not
// chosen give 0.
struct DistributionTotals {
    double cash = 0;
    int64_t bonusShares = 0;
    int64_t rightsShares = 0;
    double rightsMoney = 0;
};
DistributionTotals TotalsOfDistribution(const Distribution& d, int64_t shares);

struct PostedDistribution {
    DistributionTotals totals;
    int countAfter = 0;
    double costAfter = 0;
};

// Writes the distribution to the user's holding `d.holdingId` in one unit of work, in the order
// cash, bonus, rights: each kind's journal row ("分红" with StockCount = the shares held and
// Money = the cash; "送股" with the new shares and Money 0; "配股" with the rights price, the new
// shares and Money = − their cost) and its movement (kinds 4, 5, 6). Bonus shares join at price
// 0, rights shares at the rights price, each on the holding's count as it stands after the kinds
// before it. Then the account's Balance follows its journal. None when nothing was written (the
// user was told why: the holding is gone, a table could not be read or written).
std::optional<PostedDistribution> PostDistribution(int userNum, const Distribution& d);

}  // namespace pelmora::securities
