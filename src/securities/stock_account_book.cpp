/*
 * Holds one user's securities accounts in a dataset with a calculated row number and a bank-alias
 * lookup, and turns the list window's commands into dataset steps and table saves. load and recalc
 * both go through reload, which loads the bank accounts before the securities accounts, and then
 * recompute the balances with RecalcStockAccountBalances. append and edit put the dataset into
 * insert or edit state, and the editor dialog then ends with acceptEditor or cancelEditor. remove
 * asks StockAccountUseOf first and deletes only an account reported Unused.
 */
#include "securities/stock_account_book.h"

#include "ledger/account_balance.h"
#include "platform/seams.h"
#include "securities/stock_accounts.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::securities {

using engine::Dataset;
using engine::Value;

const QStringList kBrokers = {
    QStringLiteral("广发证券"),      QStringLiteral("光大证券 "),
    QStringLiteral("海通证券 "),     QStringLiteral("国信证券 "),
    QStringLiteral("招商证券 "),     QStringLiteral("国泰君安证券 "),
    QStringLiteral("华泰证券 "),     QStringLiteral("中金公司 "),
    QStringLiteral("中信证券 "),     QStringLiteral("东方证券 "),
    QStringLiteral("东海证券"),      QStringLiteral(" 长江巴黎百富勤证券 "),
    QStringLiteral("华欧国际证券 "), QStringLiteral("西南证券 "),
    QStringLiteral("宏源证券 "),     QStringLiteral("申银万国证券 "),
    QStringLiteral("长城证券 "),     QStringLiteral("兴业证券 "),
    QStringLiteral("方正证券 "),     QStringLiteral("德邦证券 "),
    QStringLiteral("中银国际证券 "), QStringLiteral("第一创业证券 "),
    QStringLiteral("中原证券"),      QStringLiteral("国盛证券"),
    QStringLiteral("世纪证券"),      QStringLiteral("国联证券 "),
    QStringLiteral("大通证券 "),     QStringLiteral("华安证券 "),
    QStringLiteral("渤海证券 "),     QStringLiteral("金元证券 "),
    QStringLiteral("中信万通证券 "), QStringLiteral("红塔证券 "),
    QStringLiteral("平安证券 "),     QStringLiteral("东北证券 "),
    QStringLiteral("国元证券 "),     QStringLiteral("金信证券 "),
    QStringLiteral("华西证券 "),     QStringLiteral("东莞证券 "),
    QStringLiteral("民生证券 "),     QStringLiteral("国海证券 "),
    QStringLiteral("山西证券 "),     QStringLiteral("东吴证券 "),
    QStringLiteral("华夏证券 "),     QStringLiteral("银河证券 "),
    QStringLiteral("北京证券"),      QStringLiteral("联合证券"),
    QStringLiteral("海际大和证券 "), QStringLiteral("华龙证券 "),
    QStringLiteral("恒泰证券"),      QStringLiteral("新疆证券"),
    QStringLiteral("中关村证券 "),   QStringLiteral("长江证券"),
};

StockAccountBook::StockAccountBook(int userNum) : userNum_(userNum) {
    // RecID is recNo, the row's position, set each time fields are calculated, so it numbers rows
    // in their present order and holds no stored value.
    accounts_.addCalculatedField("RecID", engine::FieldType::Integer);
    accounts_.setOnCalcFields([](Dataset& ds) { ds.field("RecID").setAsInteger(ds.recNo()); });
    // BankAcountName shows the AccountAlias of the banks_ row whose RecordID equals BankAcountID;
    // reload fills banks_ before accounts_ so the lookup has rows to read.
    accounts_.addLookupField("BankAcountName", engine::FieldType::String, 20, "BankAcountID",
                             &banks_, "RecordID", "AccountAlias");
}

bool StockAccountBook::reload() {
    // Both tables use the one user filter; only the accounts' load and active state decide the
    // result, and the bank table's outcome is not checked.
    const QString filter = storage::UserFilter(userNum_);
    ui::ShowTable(banks_, ledger::kAccountTable, filter);
    return ui::LoadTable(accounts_, kStockAccountTable, filter) && accounts_.active();
}

bool StockAccountBook::load() {
    // Balances are recomputed only after a good reload, and the result reports the reload, not the
    // recompute.
    const bool read = reload();
    if (read) RecalcStockAccountBalances(accounts_, userNum_);
    if (accounts_.active()) accounts_.first();
    return read;
}

bool StockAccountBook::recalc() {
    if (accounts_.state() == Dataset::State::Edit || accounts_.state() == Dataset::State::Insert)
        return false;
    // Taken before reload moves the cursor; an id of 0, or one no longer present after the reload,
    // falls back to the first row.
    const int current = currentId();
    if (!reload()) return false;
    const bool done = RecalcStockAccountBalances(accounts_, userNum_);
    if (current <= 0 || !accounts_.locate("RecordID", Value(current))) accounts_.first();
    return done;
}

void StockAccountBook::append() {
    if (!accounts_.active()) return;
    // A row already pending is ended before the new one starts.
    accounts_.postOrDrop();
    accounts_.append();
    accounts_.field("UserNum").setAsInteger(userNum_);
    accounts_.field("Balance").setAsCurrency(0);
}

bool StockAccountBook::edit() {
    if (currentId() == 0) return false;
    // A row already in insert or edit state is left as it is and still counts as editable.
    if (accounts_.state() == Dataset::State::Browse) accounts_.edit();
    return true;
}

bool StockAccountBook::acceptEditor() {
    if (!accounts_.active()) return false;
    if (accounts_.field("AcountName").asString().trimmed().isEmpty()) {
        platform::prompter().information(kAccountNameRequired);
        return false;
    }
    if (accounts_.state() != Dataset::State::Browse) accounts_.post();
    if (ui::SaveTable(accounts_, kStockAccountTable)) return true;
    storage::DiscardUnsavedKeepingRow(accounts_, kStockAccountTable);
    return false;
}

void StockAccountBook::cancelEditor() { storage::DiscardUnsaved(accounts_, kStockAccountTable); }

bool StockAccountBook::remove() {
    const int id = currentId();
    if (id == 0) return false;
    // Any answer but Unused refuses, Unreadable included, so the account is kept when a referring
    // table could not be read.
    if (StockAccountUseOf(userNum_, id) != StockAccountUse::Unused) {
        platform::prompter().information(kStockAccountInUse);
        return false;
    }
    return ui::DeleteCurrentAndSave(accounts_, kStockAccountTable, true);
}

int StockAccountBook::currentId() {
    // 0 also stands for an inactive dataset, and the window's commands test for 0 before acting.
    if (!accounts_.active() || accounts_.isEmpty()) return 0;
    return accounts_.field("RecordID").asInteger();
}

}  // namespace pelmora::securities
