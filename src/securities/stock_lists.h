#pragma once
// The stock list StockCode (shared by all users), the watch list CustomStock and the manual prices
// StockPrice (per user) as the stock code window, its editors and the picker use them: the
// search rule, the checks of the editors and the watch-list add; the stocks' names by code, the
// market a code names and the manual prices.
//
// StockNames, AddCustomStock and the manual prices load their table afresh on every call; a
// table the data file lacks or that cannot be read (LoadTable has reported it) gives the empty
// result without a message of their own. "The current user" is the user of
// appState().CurrentUserNum. Codes are compared exactly, byte for byte.

#include <QHash>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "engine/dataset.h"

namespace pelmora::securities {

inline const std::string kStockCodeTable = "StockCode";
inline const std::string kCustomStockTable = "CustomStock";
inline const std::string kStockPriceTable = "StockPrice";

// The market names the code editors offer: 沪市股票, 沪市B股, 深市股票, 深市B股, 深市基金.
const QStringList& StockCategories();

// The market of a stock code from its first character, for codes of more than three
// characters: '0' "深市股票", '1' and '5' "深市基金", '2' "深市B股", '3' "创业板", '6' "沪市股票",
// '9' "沪市B股"; '4', '7', '8', any character that is not an ASCII digit, and shorter codes
// give empty text (no market).
QString StockTypeOf(const QString& code);

// The name of the first row of each code of a code list, by code (texts compared exactly, so
// "020001" and "20001" are different codes), read in one pass: for the dialogs that show the
// name as a code is typed or picked, which read the list once when they open rather than on
// every key. Rows without a code are left out. Empty when the data file lacks the table or it
// could not be read (LoadTable told the user).
QHash<QString, QString> NamesByCode(const std::string& table, const char* codeField,
                                    const char* nameField);
// NamesByCode of the stock list StockCode: StockName by StockCode.
QHash<QString, QString> StockNames();

// True when the trimmed text is empty or the code, the name or the pinyin initials contain it.
bool StockRowMatches(const QString& code, const QString& name, const QString& py,
                     const QString& text);
// Loads the whole stock list into ds and shows the rows that match the search text. False when
// the table could not be read.
bool LoadStockList(engine::Dataset& ds, const QString& searchText);

// "UserNum=" + the current user's number.
QString CurrentUserFilter();

// The check of a code editor's OK: an empty trimmed code, an empty trimmed name, a code that is
// not made of ASCII digits only, and (when `table` is given) a code another row of that
// table holds already, among the rows the filter selects, are refused with the message returned;
// empty text when the row may be posted. `ownCode` is the code the edited row had before (empty
// for a new row): keeping it is no duplicate.
QString StockRowRefusal(const QString& code, const QString& name, const std::string& table = {},
                        const QString& filter = {}, const QString& ownCode = {});

inline const QString kCodeEmpty = QStringLiteral("股票代码不能为空，请输入！");
inline const QString kNameEmpty = QStringLiteral("股票名称不能为空，请输入！");
inline const QString kCodeNotDigits = QStringLiteral("股票代码只能由数字组成，请重新输入！");
inline const QString kCodeTaken = QStringLiteral("该股票代码已存在，请重新输入！");
inline const QString kAddedToWatchList = QStringLiteral("加入成功!");

// Appends a row of the code, the fields' texts and the current user to the watch-list table and
// saves it, unless the current user's rows already hold the code (compared as the field stores
// it); other users' rows are not looked at. Nothing happens when the data file has no such table
// or it cannot be read; a failed read or write is told.
void AddToWatchListOf(const std::string& table, const char* codeField, const QString& code,
                      std::initializer_list<std::pair<const char*, QString>> fields);
// Puts a stock on the current user's watch list CustomStock with the given name, pinyin
// initials and market (StockName, StockPY, StockType), as AddToWatchListOf.
void AddToWatchList(const QString& code, const QString& name, const QString& py,
                    const QString& market);
// AddToWatchList with PinyinInitials(name) and StockTypeOf(code).
void AddCustomStock(const QString& code, const QString& name);

// For every code the user has priced, StockPrice of his manual-price row of the code with the
// latest StockDate, whatever the order of entry; among rows of the same date the one entered
// last, and an undated row only when the code has no dated one. Read in one pass, for windows
// that show many codes at once. Codes without a row are absent. None when the prices could not
// be read (LoadTable told the user); a data file without them has none.
std::optional<QHash<QString, double>> LatestStockPrices(int userNum);

// The items of the price editor's drop-down: "code:name" for each of the user's watch-list rows.
QStringList WatchListItems();
// The same for any watch list: the current user's rows of `table`, in stored order.
QStringList WatchListItemsOf(const std::string& table, const char* codeField, const char* nameField);
// Splits such an item at the first ":" into code and name (the name empty without ":").
std::pair<QString, QString> SplitWatchListItem(const QString& item);

}  // namespace pelmora::securities
