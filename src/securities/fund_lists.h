#pragma once
// The fund list FundCode (shared by all users; funds are added to it by hand) and the user's
// fund watch list CustomFund as the fund dialogs and the fund picker use them: the picker's
// search rule, the watch list's drop-down items and the check of a fund added by hand; the
// funds' names by code and the watch-list add. These two load their table afresh on every call; a
// table the data file lacks or that cannot be read (LoadTable has reported it) gives the empty
// result without a message of their own.

#include <QHash>
#include <QString>
#include <QStringList>

#include "engine/dataset.h"

namespace pelmora::securities {

inline constexpr char kFundCodeTable[] = "FundCode";
inline constexpr char kCustomFundTable[] = "CustomFund";

// True when the trimmed text is empty or the code, the name or the pinyin initials of the name
// contain it (codes as stored, so "20001" finds "020001").
bool FundRowMatches(const QString& code, const QString& name, const QString& text);
// Loads the whole fund list into ds and shows the rows that match the search text. False when
// the table could not be read.
bool LoadFundList(engine::Dataset& ds, const QString& searchText);

// The items of the fund dialogs' drop-down: "code:name" for each of the user's watch-list rows,
// in stored order. Split them with SplitWatchListItem (stock_lists.h).
QStringList FundWatchListItems();

// NamesByCode (stock_lists.h) of the fund list FundCode: FundName by FundCode.
QHash<QString, QString> FundNames();
// Puts the fund on the current user's fund watch list CustomFund with its name and
// PinyinInitials(name) (FundName, FundPY), as AddToWatchListOf (stock_lists.h).
void AddCustomFund(const QString& code, const QString& name);

inline const QString kFundCodeEmpty = QStringLiteral("基金代码不能为空，请输入！");
inline const QString kFundNameEmpty = QStringLiteral("基金名称不能为空，请输入！");
inline const QString kFundCodeNotDigits = QStringLiteral("基金代码只能由数字组成，请重新输入！");
inline const QString kFundCodeTaken = QStringLiteral("该基金代码已存在，请重新输入！");
// The check of 基金添加's OK: an empty trimmed code or name, a code that is not made of ASCII
// digits, and a code the fund list holds already are refused with the message returned; empty
// text when the fund may be added.
QString FundRowRefusal(const QString& code, const QString& name);

}  // namespace pelmora::securities
