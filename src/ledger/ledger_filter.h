#pragma once
// The ledger view's filter texts: the filter panel (BuildLedgerFilter), the category condition,
// the date presets, the search dialog's text and the statistics range. Every text ends with the
// user condition " UserNum=" + user. User text (names, remarks) is quoted so that a quote in it
// stays part of the text.

#include <QDate>
#include <QString>
#include <optional>

namespace pelmora::ledger {

// What the filter panel holds. Date texts are "yyyy-MM-dd" or empty (blank date edit).
struct LedgerFilterPanel {
    QString beginText;
    QString endText;
    QString categoryIds;    // ids separated by ","
    QString categoryNames;  // names separated by ","
    int accountId = 0;      // 0 = the blank item
    int memberId = 0;
};

// The panel's conditions joined by " And ", then " And " when there is any, then " UserNum=" + user.
QString BuildLedgerFilter(const LedgerFilterPanel& panel, int userNum);
// "( (1 = 2)  or (HappenTypeNum = 12)  or (HappenTypeNum = 13) )" for the ids "12,13".
QString BuildCategoryCondition(const QString& categoryIds);

enum class DatePreset { LastWeek, LastMonth, LastYear, ThisWeek, ThisMonth, ThisYear };
// The captions of the "检索(&S)" menu, in order.
QString DatePresetCaption(DatePreset preset);
// The first day the preset shows on `today`; every preset ends on the last day of today's month.
QDate DatePresetStart(DatePreset preset, const QDate& today);
QDate DatePresetEnd(const QDate& today);

// What the search dialog holds.
struct FinanceSearch {
    QString beginText, endText;
    QString category;  // "收入", "支出", a category name or blank
    int accountId = 0;
    int memberId = 0;
    QString remark;
    QString moreThan = QStringLiteral("0");  // money texts; "0" = no bound
    QString lessThan = QStringLiteral("0");
    QString customText;
};
// The search's filter text; empty when a money text is not a plain decimal number such as
// "12.5" or "-3" (1e5 is none; the caller refuses it with "金额输入有误！").
std::optional<QString> BuildSearchFilter(const FinanceSearch& search, int userNum);
// Shown when the view cannot apply a search's conditions; the view stays as it was.
inline const QString kSearchRefused = QStringLiteral("查询条件有误，无法按这些条件查询。");

// The statistics range dialog's three month texts: first ("200301"), the month after the last,
// and the last.
struct StatisticsRange {
    QString first, following, last;
};
StatisticsRange StatisticsRangeOf(int startYear, int startMonth, int endYear, int endMonth);

}  // namespace pelmora::ledger
