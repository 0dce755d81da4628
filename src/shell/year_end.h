#pragma once
// The year-end carry-over and the history view: the logic behind "年终结转" and "查看历史数据".
// No widgets; messages and the file dialog go through the seams.

#include <QString>

namespace pelmora::shell {

inline const QString kYearEndDone = QStringLiteral("年终结转操作完成!");
inline const QString kYearEndFailed = QStringLiteral("年终结转操作失败，数据没有任何改变。");

// The carry-over of every user's data:
// 1. the history copy: the data file as committed, copied to HistoryPath + "Quorvex" + yyyymmdd
//    (today) + ".HBK", numbered when taken ("Quorvex" + yyyymmdd + n + ".HBK"); it is written
//    under that name + ".pending", synced to the disk with its folder before step 2 (it is the
//    only record of the year step 2 removes), and takes its name only once step 2 has
//    committed, so no history copy appears for a carry-over that did not happen;
// 2. in one unit of work: every account of every user gets as its opening amount (Money) its
//    balance recomputed from its opening amount and movements (the cached Balance may be stale),
//    and that balance as its cached one; the ledger and the transfers with their booking rows are
//    emptied for all users (their ids go on after the highest ever given); the accounts are
//    marked for recomputation;
// 3. "年终结转操作完成!".
// A failure at any step leaves the data file as it was, removes the history copy and is
// reported (kYearEndFailed with the reason). Returns the history copy's path, empty on failure.
QString YearEndCarryOver();

// At start-up, once the data file is open and checked: settles the history copies of
// carry-overs killed on the way, which still wait as "….HBK.pending". A copy that holds the same
// tables as the data file belongs to a carry-over that never committed and is removed; any other
// (its carry-over committed, or the data file is another one than the carry-over ran on) takes
// its name as a history copy, numbered when taken.
void FinishKilledCarryOvers();

inline const QString kHistoryOpened =
    QStringLiteral("历史数据文件已经打开，请尽量不要对历史数据做任何修\n改！");
// "查看历史数据": a file dialog opening in HistoryPath; a chosen file that opens and passes the
// file check becomes the program's data file until the program ends (kHistoryOpened); one that does
// not shows "数据文件无法打开！" and the data file in use stays. True when switched.
bool OpenHistoryData();

}  // namespace pelmora::shell
