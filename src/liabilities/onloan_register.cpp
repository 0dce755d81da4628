/*
 * Keeps the per-user borrow/lend register: the preparation of its table, the user's rows with
 * calculated amounts, the row actions and the printed list. PrepareOnloanTable runs at every load.
 * It creates a missing table or rewrites one without UserNum, so that the user filter in load can
 * apply. The calculation fills borrow or Loan from Money according to the row's Type, plus a
 * signed banlance; the report totals and the grid footers sum these fields. reload keeps the
 * current RecordID across a fresh load, so the cursor returns to the same row.
 */
#include "liabilities/onloan_register.h"

#include "ledger/report_parts.h"
#include "liabilities/claims_rules.h"
#include "liabilities/claims_saving.h"
#include "reports/engine/data_source.h"
#include "storage/catalogue.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::liabilities {

using engine::Dataset;
using engine::FieldType;

const QStringList& OnloanTypes() {
    static const QStringList types = {kBorrowedType, kLentType};
    return types;
}

bool IsBorrowed(const QString& type) { return type.trimmed() == kBorrowedType; }

QString CheckOnloan(const QString& type, const QString& amountText) {
    if (type.trimmed().isEmpty()) return kChooseOnloanType;
    return CheckPositiveAmount(amountText, kOnloanAmountEmpty);
}

bool PrepareOnloanTable() {
    storage::DataFile* file = storage::containerDataSet();
    if (!file) return false;
    const storage::TableDef& def = storage::tableDef(kOnloanTable);
    Dataset fresh;
    fresh.setFieldDefs(def.fields);
    if (!file->hasTable(kOnloanTable)) {
        ui::EnsureTable(fresh, kOnloanTable, QString::fromStdString(def.title));
        return file->hasTable(kOnloanTable);
    }
    // The layout alone tells whether the table is of the current one: no row is read for it.
    Dataset stored;
    // A failed read or an inactive result returns false without touching the stored table.
    if (!ui::LoadMatchingRows(stored, kOnloanTable, QStringLiteral(" 1>2 ")) ||
        !stored.active())
        return false;
    if (stored.fieldIndex("UserNum") >= 0) return true;
    // Only now are all rows read, with an empty filter, for the copy.
    if (!ui::LoadTable(stored, kOnloanTable, QString()) || !stored.active()) return false;

    // The layout before users existed: every row becomes the administrator's.
    fresh.createDataSet();
    for (stored.first(); !stored.eof(); stored.next()) {
        fresh.append();
        for (int i = 1; i < fresh.dataFieldCount(); ++i) {
            engine::Field target = fresh.fieldAt(i);
            const std::optional<engine::Field> source = stored.findField(target.name());
            // A field absent from the old layout, or null in that row, stays empty in the copy.
            if (!source || source->isNull()) continue;
            try {
                target.setValue(source->value());
            } catch (const EngineError&) {
                // A value the current layout cannot hold stays empty.
            }
        }
        fresh.field("UserNum").setAsInteger(1);
        fresh.post();
    }
    // The rebuilt rows go back in a single save; when it fails, false stops load.
    return ui::SaveTable(fresh, kOnloanTable);
}

// ---------------------------------------------------------------- the user's rows

OnloanRegister::OnloanRegister(int userNum) : userNum_(userNum) {
    rows_.addCalculatedField("RecID", FieldType::Integer);
    rows_.addCalculatedField("borrow", FieldType::Currency);
    rows_.addCalculatedField("Loan", FieldType::Currency);
    rows_.addCalculatedField("banlance", FieldType::Currency);
    // Type "借入" with Money 500 gives borrow 500 and banlance 500; any other Type with Money 300
    // gives Loan 300 and banlance −300. A null Money leaves all three empty, with only RecID set.
    rows_.setOnCalcFields([](Dataset& ds) {
        ds.field("RecID").setAsInteger(ds.recNo());
        const engine::Field money = ds.field("Money");
        if (money.isNull()) return;
        const double amount = money.asCurrency();
        const bool borrowed = IsBorrowed(ds.field("Type").asString());
        ds.field(borrowed ? "borrow" : "Loan").setAsCurrency(amount);
        ds.field("banlance").setAsCurrency(borrowed ? amount : -amount);
    });
}

bool OnloanRegister::load() {
    if (!PrepareOnloanTable()) return false;
    if (!ui::LoadTable(rows_, kOnloanTable, storage::UserFilter(userNum_)) ||
        !rows_.active())
        return false;
    // Rows are ordered by RecordID, and first() puts the cursor on the lowest.
    rows_.setIndexFieldNames("RecordID");
    rows_.first();
    return true;
}

bool OnloanRegister::append() {
    if (!rows_.active()) return false;
    // Any pending row is settled first, so append never starts a second pending row.
    rows_.postOrDrop();
    rows_.append();
    rows_.field("UserNum").setAsInteger(userNum_);
    return true;
}

bool OnloanRegister::edit() { return EditCurrentRow(rows_); }

bool OnloanRegister::save() { return ui::SaveTable(rows_, kOnloanTable); }

bool OnloanRegister::remove() {
    return DeleteCurrentTogether(rows_, kOnloanTable, {}, [this] { reload(); });
}

void OnloanRegister::reload() {
    const engine::Value id =
        rows_.active() && !rows_.isEmpty() ? rows_.field("RecordID").value() : engine::Value();
    load();
    if (!id.isNull()) rows_.locate("RecordID", id);
}

// ---------------------------------------------------------------- printed list

reports::Report OnloanReport(Dataset& rows) {
    using reports::Align;
    using reports::Column;
    // Positive sums show with ￥ and thousands separators; negatives take a leading minus, so
    // −1234.5 shows as -￥1,234.50.
    const QString total = QStringLiteral("￥,0.00;-￥,0.00");
    reports::Report r;
    r.title = QStringLiteral("个人借贷明细");
    r.page = {reports::Paper::A4, reports::Orientation::Portrait,
              reports::Margins::all(ledger::kQuarterInch)};
    const std::vector<Column> columns = {
        {QStringLiteral("序 号"), 12, QStringLiteral("RecID"), {}, Align::Center},
        {QStringLiteral("日  期"), 22, QStringLiteral("HappenDate"), QStringLiteral("yyyy-MM-dd"),
         Align::Center},
        {QStringLiteral("借贷类型"), 16, QStringLiteral("Type"), {}, Align::Center},
        {QStringLiteral("姓  名"), 22, QStringLiteral("Actor")},
        {QStringLiteral("金  额"), 26, QStringLiteral("Money"), QStringLiteral(",0.00"),
         Align::Right},
        Column{QStringLiteral("原因"), 44, QStringLiteral("Source")}.wrapped(),
        Column{QStringLiteral("备注"), 54, QStringLiteral("Remark")}.wrapped(),
    };
    ledger::AddTitledColumns(r, columns);
    // The totals sum the calculated fields, so the banlance total is borrowed minus lent: 500
    // borrowed and 300 lent give 200.
    ledger::AddTotalsRow(r.summary,
                         {{QStringLiteral("borrow"), QStringLiteral("借入总计：")},
                          {QStringLiteral("Loan"), QStringLiteral("借出总计：")},
                          {QStringLiteral("banlance"), QStringLiteral("差额总计：")}},
                         total);
    ledger::AddPageNumbers(r.pageFooter);
    r.data = std::make_shared<reports::DatasetSource>(rows);
    return r;
}

}  // namespace pelmora::liabilities
