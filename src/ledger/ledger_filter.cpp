#include "ledger/ledger_filter.h"

#include <QRegularExpression>
#include <QStringList>

#include "ledger/account_balance.h"
#include "storage/table_access.h"

namespace pelmora::ledger {

namespace {

// Appends a condition, with " And " before it when the text holds one already.
void add(QString& t, const QString& c) {
    if (!t.isEmpty()) t += QStringLiteral(" And ");
    t += c;
}

QString withUser(QString t, int userNum) {
    if (!t.trimmed().isEmpty()) t += QStringLiteral(" And ");
    return t + QStringLiteral(" UserNum=") + QString::number(userNum);
}

void addDates(QString& t, const QString& begin, const QString& end) {
    if (!begin.trimmed().isEmpty()) add(t, QStringLiteral("RecordDate >= '%1'").arg(begin.trimmed()));
    if (!end.trimmed().isEmpty()) add(t, QStringLiteral("RecordDate <= '%1'").arg(end.trimmed()));
}

void addAccountAndMember(QString& t, int accountId, int memberId) {
    if (accountId > 0) add(t, QStringLiteral("Account = %1 ").arg(accountId));
    if (memberId > 0) add(t, QStringLiteral("FamilyMemberNum = %1 ").arg(memberId));
}

// A like pattern's text: quotes doubled, and the pattern characters % and _ of the user's text
// kept as they are (the filter language has no escape for them).
QString likeText(const QString& text) { return QString(text).replace(u'\'', QStringLiteral("''")); }

// A number as filter texts write it: an optional minus, digits with an optional fraction, no
// exponent (so 1e5, which reads as a number elsewhere, is no amount here).
bool isNumber(const QString& text) {
    static const QRegularExpression plain(QStringLiteral("^-?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    return plain.match(text.trimmed()).hasMatch();
}

}  // namespace

QString BuildCategoryCondition(const QString& categoryIds) {
    QString r = QStringLiteral(" (1 = 2) ");
    for (const QString& piece : categoryIds.split(u',')) {
        bool ok = false;
        const int id = piece.trimmed().toInt(&ok);
        if (ok) r += QStringLiteral(" or (HappenTypeNum = %1) ").arg(id);
    }
    return QStringLiteral("(") + r + QStringLiteral(")");
}

QString BuildLedgerFilter(const LedgerFilterPanel& p, int userNum) {
    QString t;
    addDates(t, p.beginText, p.endText);
    const QString names = p.categoryNames.trimmed();
    if (names == kIncome || names == kPayout)
        add(t, QStringLiteral("Type = ") + storage::QuotedFilterText(names));
    else if (!names.isEmpty())
        add(t, BuildCategoryCondition(p.categoryIds));
    addAccountAndMember(t, p.accountId, p.memberId);
    return withUser(t, userNum);
}

QString DatePresetCaption(DatePreset preset) {
    switch (preset) {
    case DatePreset::LastWeek: return QStringLiteral("显示近一周记录");
    case DatePreset::LastMonth: return QStringLiteral("显示近一月记录");
    case DatePreset::LastYear: return QStringLiteral("显示近一年记录");
    case DatePreset::ThisWeek: return QStringLiteral("显示本周所有记录");
    case DatePreset::ThisMonth: return QStringLiteral("显示本月所有记录");
    case DatePreset::ThisYear: return QStringLiteral("显示本年所有记录");
    }
    return {};
}

QDate DatePresetStart(DatePreset preset, const QDate& today) {
    switch (preset) {
    case DatePreset::LastWeek: return today.addDays(-6);
    case DatePreset::LastMonth: return today.addMonths(-1);  // clamps to the shorter month's end
    case DatePreset::LastYear: return today.addYears(-1);    // 29 February gives 28 February
    // The Monday on or before today (a Sunday belongs to the week that began six days before).
    case DatePreset::ThisWeek: return today.addDays(1 - today.dayOfWeek());
    case DatePreset::ThisMonth: return QDate(today.year(), today.month(), 1);
    case DatePreset::ThisYear: return QDate(today.year(), 1, 1);
    }
    return today;
}

QDate DatePresetEnd(const QDate& today) { return QDate(today.year(), today.month(), today.daysInMonth()); }

std::optional<QString> BuildSearchFilter(const FinanceSearch& s, int userNum) {
    const QString more = s.moreThan.trimmed(), less = s.lessThan.trimmed();
    if ((!more.isEmpty() && !isNumber(more)) || (!less.isEmpty() && !isNumber(less))) return std::nullopt;
    QString t;
    addDates(t, s.beginText, s.endText);
    const QString category = s.category.trimmed();
    if (category == kIncome || category == kPayout)
        add(t, QStringLiteral("Type = ") + storage::QuotedFilterText(category));
    else if (!category.isEmpty())
        add(t, QStringLiteral("Source = ") + storage::QuotedFilterText(category));
    addAccountAndMember(t, s.accountId, s.memberId);
    // Remarks and custom fields are searched for the text as characters, whatever its length.
    if (!s.remark.isEmpty()) add(t, QStringLiteral("Remark like '%") + likeText(s.remark) + QStringLiteral("%' "));
    if (!s.customText.isEmpty()) {
        const QString p1 = QStringLiteral(" like '%") + likeText(s.customText) + QStringLiteral("%' ");
        const QString p2 = QStringLiteral(" like '") + likeText(s.customText) + QStringLiteral("%' ");
        QString c = QStringLiteral(" (");
        for (int i = 1; i <= 5; ++i) {
            if (i > 1) c += QStringLiteral(" or ");
            c += QStringLiteral("(CustomField%1 %2) or (CustomField%1 %3) ").arg(i).arg(p1, p2);
        }
        add(t, c + QStringLiteral(")"));
    }
    if (!more.isEmpty() && more != QStringLiteral("0")) add(t, QStringLiteral(" Money > %1 ").arg(more));
    if (!less.isEmpty() && less != QStringLiteral("0")) add(t, QStringLiteral(" Money < %1 ").arg(less));
    return withUser(t, userNum);
}

StatisticsRange StatisticsRangeOf(int startYear, int startMonth, int endYear, int endMonth) {
    auto month = [](int y, int m) { return QString::number(y) + QStringLiteral("%1").arg(m, 2, 10, QChar(u'0')); };
    StatisticsRange r;
    r.first = month(startYear, startMonth);
    r.following = endMonth == 12 ? month(endYear + 1, 1) : month(endYear, endMonth + 1);
    r.last = month(endYear, endMonth);
    return r;
}

}  // namespace pelmora::ledger
