// Upgrades of the contacts, the fund list, the loan terms and the yearly budget rows, and the tables created together with their first
// rows: credits and debts from the legacy borrow/lend register, the rate history, the stock
// transfers, the new family notes and the holding movements.

#include <algorithm>
#include <cmath>

#include "platform/seams.h"
#include "platform/text.h"
#include "storage/table_access.h"
#include "storage/table_check.h"

namespace pelmora::storage::tablecheck {

namespace {

// Keeps only the whole part of a stored date-time float, which setAsDateTime below then takes as a
// date with no time of day. For example, 45000.75 becomes 45000.
double dateOnly(const Value& v) { return std::floor(v.floatValue()); }

}  // namespace

// Returns early if CustomerInfo does not load or already has PY, so the conversion runs at most
// once. Otherwise each rebuilt row gets PY from PinyinInitials of its UserName, and PYHeader from
// the first character of that string (empty when it is empty).
void convertCustomerInfo(TDM_Main& dm) {
    Dataset stored;
    if (!loadAll(stored, "CustomerInfo") || hasField(stored, "PY")) return;
    RebuildRules rules;
    rules.beforePost = [](Dataset&, Dataset& r, int) {
        const QString py = PinyinInitials(r.field("UserName").asString());
        r.field("PY").setAsString(py);
        r.field("PYHeader").setAsString(py.left(1));
    };
    save(rebuild(dm, "CustomerInfo", stored, rules), "CustomerInfo");
}

void convertFundCodes(TDM_Main& dm) {
    Dataset stored;
    if (!loadAll(stored, "FundCode")) return;
    const int f = stored.fieldIndex("FundCode");
    // A missing FundCode field, or one already of a bytes type, leaves the table unchanged; only
    // another stored type is rebuilt as text.
    if (f < 0 || engine::isBytesType(stored.schema()->at(f).type)) return;
    RebuildRules rules;
    rules.includeFirst = true;
    rules.beforePost = [f](Dataset& s, Dataset& r, int) {
        const Value v = s.fieldAt(f).value();
        engine::Field code = r.field("FundCode");
        // A null code stays null rather than becoming a string such as "000000".
        if (v.isNull()) {
            code.clear();
            return;
        }
        const double number = v.isFloat() ? v.floatValue() : double(v.intValue());
        // Whole numbers from 0 to 999999 are zero-padded to six digits: 1234 becomes "001234". Any
        // other value, such as 1234567 or 12.5, is written with up to 15 significant digits,
        // giving "1234567" and "12.5".
        if (number >= 0 && number <= 999999 && number == std::floor(number)) {
            code.setAsString(QStringLiteral("%1").arg(qint64(number), 6, 10, QLatin1Char('0')));
        } else {
            code.setAsString(QString::number(number, 'g', 15));
        }
    };
    save(rebuild(dm, "FundCode", stored, rules), "FundCode");
}

void widenBudgetDetail(TDM_Main& dm) {
    Dataset stored;
    if (!loadAll(stored, "BudgetDetail")) return;
    const int f = stored.fieldIndex("HappenTypeName");
    const TableDef& def = tableDef("BudgetDetail");
    const auto wanted = std::find_if(def.fields.begin(), def.fields.end(),
                                     [](const engine::FieldDef& d) { return d.name == "HappenTypeName"; });
    // Rebuilds only when the stored HappenTypeName is narrower than the size in the table
    // definition. For example, stored 20 against wanted 40 rebuilds. An equal or wider field, or
    // one missing on either side, leaves the table as it is.
    if (f < 0 || wanted == def.fields.end() || stored.schema()->at(f).size >= wanted->size) return;
    RebuildRules rules;
    rules.includeFirst = true;
    save(rebuild(dm, "BudgetDetail", stored, rules), "BudgetDetail");
}

void renewOldMonths(TDM_Main& dm) {
    // Only a Months table at file version "1.21" is replaced. Its rows are not carried over: the
    // table is recreated empty from its definition.
    if (fileVersionOf("Months") != QLatin1String("1.21")) return;
    inUnit([&] {
        // Throwing here means the table is never recreated after a failed drop.
        if (!file().deleteTable("Months")) throw EngineError("cannot drop Months");
        ensureTable(dm, tableDef("Months"));
    });
}

void createFromLegacyLoans(TDM_Main& dm, const TableDef& def, const QString& legacyType) {
    // The table is created once; an existing table means the legacy rows were moved already.
    if (file().hasTable(def.fileType)) return;
    inUnit([&] {
        ensureTable(dm, def);
        // If Onloan is missing, fails to load or has no rows of legacyType, the new table is left
        // empty.
        if (!file().hasTable("Onloan")) return;
        Dataset legacy;
        if (!load(legacy, "Onloan", QStringLiteral(" Type='%1' ").arg(legacyType)) ||
            !legacy.active() || legacy.isEmpty())
            return;
        Dataset& ds = dm.datasetOf(def.fileType);
        for (legacy.first(); !legacy.eof(); legacy.next()) {
            ds.append();
            const Value happened = valueOf(legacy, "HappenDate");
            // The date is set only when HappenDate holds a float; otherwise CDDate stays unset.
            if (happened.isFloat()) ds.field("CDDate").setAsDateTime(dateOnly(happened));
            ds.field("CDMoney").setValue(valueOf(legacy, "Money"));
            ds.field("Description").setValue(valueOf(legacy, "Source"));
            ds.field("Remark").setValue(valueOf(legacy, "Remark"));
            // A row without a user would be seen by nobody: it goes to the administrator.
            try {
                ds.field("UserNum").setValue(valueOf(legacy, "UserNum"));
            } catch (const EngineError&) {
            }
            if (ds.field("UserNum").isNull()) ds.field("UserNum").setAsInteger(1);
            ds.post();
        }
        save(ds, def.fileType);
    });
}

void createAdjustRate(TDM_Main& dm, const TableDef& def) {
    if (file().hasTable(def.fileType)) return;
    // Loan rates become annual percentages together with the rate history's creation, so they
    // are converted exactly once.
    inUnit([&] {
        ensureTable(dm, def);
        Dataset loans;
        if (!loadAll(loans, "OnLoanAccount")) return;
        for (loans.first(); !loans.eof(); loans.next()) {
            // Null rates stay null. Others are scaled by 12/10: a stored 5 becomes 6.
            if (loans.field("Rate").isNull()) continue;
            loans.edit();
            loans.field("Rate").setAsFloat(loans.field("Rate").asFloat() * 12 / 10);
            loans.post();
        }
        // Saved inside the same unit as the new table, so the rates change only together with its
        // creation.
        save(loans, "OnLoanAccount");
    });
}

void createStockTransfer(TDM_Main& dm, const TableDef& def) {
    if (file().hasTable(def.fileType)) return;
    inUnit([&] {
        ensureTable(dm, def);
        Dataset accounts, details;
        // If either StockAccount or TransferDetail does not load, the new table stays empty.
        if (!loadAll(accounts, "StockAccount") || !loadAll(details, "TransferDetail")) return;
        Dataset& ds = dm.datasetOf(def.fileType);
        const int user = currentUser();
        for (accounts.first(); !accounts.eof(); accounts.next()) {
            const auto bank = idOf(valueOf(accounts, "BankAcountID"));
            // Accounts whose BankAcountID yields no id have no transfers to move.
            if (!bank) continue;
            // The filter is replaced for each account, selecting that account's details with
            // TransferID 0. A failed filter throws rather than copying rows from the wrong
            // account.
            if (!details.setFilter(QStringLiteral(" TransferID=0 And Account=%1").arg(*bank)) ||
                !details.setFiltered(true))
                throw EngineError("cannot filter TransferDetail");
            for (details.first(); !details.eof(); details.next()) {
                ds.append();
                ds.field("StockAccountID").setValue(valueOf(accounts, "RecordID"));
                const Value date = valueOf(details, "RecordDate");
                if (date.isFloat()) ds.field("TransferDate").setAsDateTime(dateOnly(date));
                const QString type = details.field("Type").asString();
                // 支出 becomes 转入 and 收入 becomes 转出. Any other Type leaves TransferType unset.
                if (type == QStringLiteral("支出"))
                    ds.field("TransferType").setAsString(QStringLiteral("转入"));
                else if (type == QStringLiteral("收入"))
                    ds.field("TransferType").setAsString(QStringLiteral("转出"));
                ds.field("Type").setAsInteger(1);
                ds.field("Money").setValue(valueOf(details, "Money"));
                ds.field("TransferID").setValue(valueOf(details, "RecordID"));
                // Every moved transfer belongs to the user current at conversion time, not to the
                // detail's own user.
                ds.field("UserNum").setAsInteger(user);
                ds.post();
            }
        }
        save(ds, def.fileType);
    });
}

void createNoteMainNew(TDM_Main& dm, const TableDef& def) {
    if (file().hasTable(def.fileType)) return;
    // The notes move with their numbers; the new table is always stored uncompressed, also when
    // there is no legacy table to move from.
    inUnit([&] {
        ensureTable(dm, def);
        Dataset legacy;
        // moving is false when NoteMain is missing or fails to load; the new table is then saved
        // empty.
        const bool moving = loadAll(legacy, "NoteMain");
        Dataset& notes = dm.recreateEmpty(def.fileType);
        if (moving)
            for (legacy.first(); !legacy.eof(); legacy.next()) {
                notes.append();
                copyRow(legacy, notes, true);
                notes.post();
            }
        save(notes, def.fileType);
        // The new table is saved before NoteMain is emptied, and NoteMain is emptied only after a
        // move, so the notes remain in just one table.
        if (moving) save(dm.recreateEmpty("NoteMain"), "NoteMain");
    });
}

void createStockHoldDetail(TDM_Main& dm, const TableDef& def) {
    if (file().hasTable(def.fileType)) return;
    inUnit([&] {
        ensureTable(dm, def);
        Dataset holdings;
        // With no holdings, the new table is saved empty.
        if (!loadAll(holdings, "StockHold") || holdings.isEmpty()) return;
        Dataset& ds = dm.datasetOf(def.fileType);
        // One date is read for the whole loop, so every opening row carries the same day.
        const QDate today = platform::clock().today();
        for (holdings.first(); !holdings.eof(); holdings.next()) {
            ds.append();
            ds.field("HoldID").setValue(valueOf(holdings, "RecordID"));
            // Each holding becomes one opening movement of type 1. It takes Count as its amount
            // and StockHoldCost as its price, and its Money is 0.
            ds.field("StockDate").setAsDate(today);
            ds.field("StockCode").setValue(valueOf(holdings, "StockCode"));
            ds.field("StockName").setValue(valueOf(holdings, "StockName"));
            ds.field("OperTypeID").setAsInteger(1);
            ds.field("OperTypeName").setAsString(QStringLiteral("初始数量"));
            ds.field("Amount").setValue(valueOf(holdings, "Count"));
            ds.field("StockPrice").setValue(valueOf(holdings, "StockHoldCost"));
            ds.field("Money").setAsFloat(0);
            ds.field("StockAcountID").setValue(valueOf(holdings, "StockAcountID"));
            ds.post();
        }
        save(ds, def.fileType);
    });
}

void createCustomerFieldName(TDM_Main& dm, const TableDef& def) {
    if (file().hasTable(def.fileType)) return;
    inUnit([&] {
        ensureTable(dm, def);
        Dataset& ds = dm.datasetOf(def.fileType);
        // A single row is made, for the current user, with default captions in FieldName1 to
        // FieldName4.
        ds.append();
        ds.field("UserNum").setAsInteger(currentUser());
        const char* const captions[] = {"自定义字段一", "自定义字段二", "自定义字段三",
                                        "自定义字段四"};
        // The loop bound matches the four captions; adding a caption needs both the array and the
        // bound raised.
        for (int i = 0; i < 4; ++i)
            ds.field("FieldName" + std::to_string(i + 1))
                .setAsString(QString::fromUtf8(captions[i]));
        ds.post();
        save(ds, def.fileType);
    });
}

}  // namespace pelmora::storage::tablecheck
