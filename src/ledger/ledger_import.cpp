/*
 * Turns the mapped rows of a spreadsheet into ledger entries and builds the import and export
 * field lists. The constructor loads the look-ups once: shown custom fields, account and member
 * names to ids, and categories by name in OrderNum order. run builds an ImportRow for each sheet
 * row and gives it to entryOf. entryOf reads dates and amounts through ImportedDate and
 * ImportedAmount and resolves names through the look-ups. Each entry's texts are checked by
 * noteTexts, and only after every row has succeeded does the whole batch go to AddLedgerEntries.
 */
#include "ledger/ledger_import.h"

#include <QRegularExpression>
#include <cmath>

#include "ledger/account_balance.h"
#include "ledger/custom_fields.h"
#include "platform/convert_error.h"
#include "platform/dates.h"
#include "platform/format.h"
#include "storage/catalogue.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::ledger {

using engine::Dataset;
using spreadsheets::ImportField;
using spreadsheets::ImportRow;

namespace {

// Entries of the import's field list.
enum Entry { kDate = 1, kSource, kIncomeAmount, kPayoutAmount, kRemark, kMember, kAccount, kFirstCustom };

using storage::UserFilter;

// Notes each text of an entry that the ledger table cannot hold as it is.
void noteTexts(spreadsheets::TextChanges& changes, int row, const LedgerEntry& e) {
    // Field sizes are read on the first call only and reused for every later row and import.
    static const int sourceBytes = storage::textFieldSize(kQuorvexTable, "Source");
    static const int remarkBytes = storage::textFieldSize(kQuorvexTable, "Remark");
    static const int accountBytes = storage::textFieldSize(kQuorvexTable, "AccountName");
    static const int memberBytes = storage::textFieldSize(kQuorvexTable, "FamilyMemberName");
    static const int customBytes = storage::textFieldSize(kQuorvexTable, "CustomField1");
    changes.note(row, e.source, sourceBytes);
    changes.note(row, e.remark, remarkBytes);
    changes.note(row, e.unlinkedAccountName, accountBytes);
    changes.note(row, e.unlinkedMemberName, memberBytes);
    // Every custom text is measured against CustomField1's size.
    for (const QString& text : e.customFields) changes.note(row, text, customBytes);
}

// Name -> the first id of that name, in the table's stored order.
QHash<QString, int> idsByName(const char* table, const char* nameField, int userNum) {
    QHash<QString, int> ids;
    Dataset ds;
    // When the table cannot be loaded, the map stays empty and every name then resolves to 0.
    if (!ui::LoadTable(ds, table, UserFilter(userNum)) || !ds.active()) return ids;
    for (ds.first(); !ds.eof(); ds.next()) {
        const QString name = ds.field(nameField).asString();
        // For a duplicated name, the first row in stored order keeps its id; later ones are
        // ignored.
        if (!ids.contains(name)) ids.insert(name, ds.field("RecordID").asInteger());
    }
    return ids;
}

}  // namespace

std::vector<ShownCustomField> ShownCustomFields(int userNum) {
    std::vector<ShownCustomField> shown;
    const CustomFieldSettings settings = LoadCustomFieldSettings(userNum);
    // The number is the index plus one, and hidden fields are skipped, so visible fields 1 and 3
    // give the numbers 1 and 3 with no gap filled.
    for (int i = 0; i < kCustomFieldCount; ++i)
        if (settings.fields[size_t(i)].visible) shown.push_back({i + 1, settings.fields[size_t(i)].name});
    return shown;
}

std::vector<ImportField> LedgerImportFields(const std::vector<ShownCustomField>& custom) {
    std::vector<ImportField> fields = {
        {QStringLiteral("RecordDate"), QStringLiteral("发生日期")},
        {QStringLiteral("Source"), QStringLiteral("收支分类")},
        {QStringLiteral("Income"), QStringLiteral("收入")},
        {QStringLiteral("Payout"), QStringLiteral("支出")},
        {QStringLiteral("Remark"), QStringLiteral("说明")},
        {QStringLiteral("FamilyMemberName"), QStringLiteral("收支人员")},
        {QStringLiteral("AccountName"), QStringLiteral("所属帐户")},
    };
    // Custom entries follow the seven fixed ones, so the first shown custom field is entry 8
    // (kFirstCustom).
    for (const ShownCustomField& c : custom)
        fields.push_back({QStringLiteral("CustomField%1").arg(c.number), c.caption});
    return fields;
}

ExportFieldList LedgerExportFields(const std::vector<ShownCustomField>& custom) {
    ExportFieldList list;
    // names and captions are parallel lists; an entry added to one must be added at the same place
    // in the other.
    list.names = {"RecID", "RecordDate", "Source", "AccountName", "Type", "Income", "Payout", "RealBalance",
                  "Remark", "FamilyMemberName"};
    list.captions = {"序号", "发生日期", "收支分类", "所属帐户", "收支类型", "收入", "支出", "余额", "说明", "收支人员"};
    for (const ShownCustomField& c : custom) {
        list.names << QStringLiteral("CustomField%1").arg(c.number);
        list.captions << c.caption;
    }
    return list;
}

QDate ImportedDate(const QString& cell, const QDate& today) {
    // Matches a trailing time such as " 14:05" or " 9:5:30.25", which is removed before the
    // general parse.
    static const QRegularExpression trailingTime(QStringLiteral("\\s+\\d{1,2}:\\d{1,2}(:\\d{1,2}(\\.\\d*)?)?$"));
    static const QRegularExpression eightDigits(QStringLiteral("^\\d{8}$"));
    QString text = cell.trimmed();
    if (text.isEmpty()) return today;
    // The usual form "2024-03-06" is read at once.
    if (text.size() == 10 && text[4] == u'-' && text[7] == u'-') {
        const auto number = [&text](int from, int length) {
            int n = 0;
            for (int i = from; i < from + length; ++i) {
                if (text[i] < u'0' || text[i] > u'9') return -1;
                n = n * 10 + (text[i].unicode() - u'0');
            }
            return n;
        };
        const QDate date(number(0, 4), number(5, 2), number(8, 2));
        if (date.isValid()) return date;
    }
    // The time is removed only on the general path, because the fast path needs exactly ten
    // characters.
    text.remove(trailingTime);
    // "-" and "/" are rewritten to the locale's date separator so that TextToDate can read them.
    const QChar separator = dateTimeFormats().dateSeparator;
    text.replace(QLatin1Char('-'), separator);
    text.replace(QLatin1Char('/'), separator);
    // Only a text of exactly eight digits is split, e.g. "20240306" becomes 2024, 03, 06 joined by
    // the separator.
    if (eightDigits.match(text).hasMatch())
        text = text.left(4) + separator + text.mid(4, 2) + separator + text.mid(6, 2);
    // A ConvertError from TextToDate is swallowed, and the row is dated today.
    try {
        const QDate date = TextToDate(text);
        if (date.isValid()) return date;
    } catch (const ConvertError&) {
    }
    return today;
}

Status ImportedAmount(const QString& cell, double& amount) {
    // The amount is reset first, so a refused or empty cell leaves 0.
    amount = 0;
    QString text = cell;
    // Commas are removed before trimming, so "1,234.50" reads as 1234.5.
    text.remove(QLatin1Char(','));
    text = text.trimmed();
    if (text.isEmpty()) return Status::ok();
    bool ok = false;
    const double value = text.toDouble(&ok);
    // A text that parses to infinity or NaN is refused just like one that does not parse.
    if (!ok || !std::isfinite(value))
        return spreadsheets::WrongCellText(cell.trimmed(), "金额");
    if (!IsMoneyAmount(value))
        return Status::invalid(QStringLiteral("“%1”超出金额范围").arg(cell.trimmed()).toStdString());
    // Adding 0.0 turns -0.0 into +0.0.
    amount = value + 0.0;  // "-0" is 0
    return Status::ok();
}

LedgerSheetImport::LedgerSheetImport(int userNum)
    : userNum_(userNum),
      custom_(ShownCustomFields(userNum)),
      accounts_(idsByName(kAccountTable, "AccountAlias", userNum)),
      members_(idsByName("FamilyMember", "MemberName", userNum)) {
    Dataset ds;
    // Without a category table, categories_ stays empty and every category resolves to 0.
    if (!ui::LoadTable(ds, "HappenType", UserFilter(userNum)) || !ds.active()) return;
    // Ordering by OrderNum before the scan makes each name's vector follow OrderNum, which is what
    // categoryOf's "first" relies on.
    ds.setIndexFieldNames("OrderNum");
    for (ds.first(); !ds.eof(); ds.next())
        categories_[ds.field("TypeName").asString()].push_back(
            {ds.field("RecordID").asInteger(), ds.field("Type").asString() == kIncome});
}

int LedgerSheetImport::categoryOf(const QString& name, bool income) const {
    const auto it = categories_.constFind(name);
    if (it == categories_.constEnd() || it->empty()) return 0;
    for (const Category& c : *it)
        if (c.income == income) return c.id;
    // No category of that name under the wanted root, so the first of the name under either root
    // is used.
    return it->front().id;
}

Status LedgerSheetImport::entryOf(const ImportRow& row, const LedgerImportDefaults& defaults, const QDate& today,
                                  LedgerEntry& out) const {
    // Cleared so that nothing carries over from a previous row.
    out = LedgerEntry{};
    double income = 0, payout = 0;
    // Only a failure is rewritten, with the caption in front, e.g. "收入：“abc”不是有效的金额"; a success
    // passes through unchanged.
    const auto amountOf = [&row](int entry, const QString& caption, double& amount) {
        const Status s = ImportedAmount(row.text(entry), amount);
        if (s) return s;
        return Status::invalid((caption + QStringLiteral("：") + QString::fromStdString(s.message())).toStdString());
    };
    // Income is checked before payout, so a row bad in both reports the income error.
    if (Status s = amountOf(kIncomeAmount, kIncome, income); !s) return s;
    if (Status s = amountOf(kPayoutAmount, kPayout, payout); !s) return s;
    out.date = ImportedDate(row.text(kDate), today);
    // Income 3 with payout 5 becomes an income of 3. Income 0 with payout 12.5 becomes a payout of
    // 12.5, and an all-empty row becomes a payout of 0.
    const bool isIncome = income != 0;
    out.type = isIncome ? kIncome : kPayout;
    out.money = isIncome ? income : payout;
    out.source = row.text(kSource).trimmed();
    out.happenTypeNum = out.source.isEmpty() ? 0 : categoryOf(out.source, isIncome);
    out.remark = row.text(kRemark);

    const QString account = row.text(kAccount).trimmed();
    // An empty cell takes the default (0 when none is set); a non-empty name that is not found
    // gives 0.
    out.account = account.isEmpty() ? defaults.account : accounts_.value(account, 0);
    // When the cell was empty and no default is set, the kept name is empty too.
    if (out.account <= 0) out.unlinkedAccountName = account;  // kept as the row's display name
    const QString member = row.text(kMember).trimmed();
    out.familyMember = member.isEmpty() ? defaults.member : members_.value(member, 0);
    if (out.familyMember <= 0) out.unlinkedMemberName = member;

    for (size_t i = 0; i < custom_.size(); ++i) {
        const int entry = kFirstCustom + int(i);
        // Stored at index number − 1; an unmapped custom column leaves that field at its default.
        if (row.has(entry)) out.customFields[custom_[i].number - 1] = row.text(entry);
    }
    return Status::ok();
}

spreadsheets::ImportResult LedgerSheetImport::run(const spreadsheets::MappedSheetImport& sheet,
                                              const LedgerImportDefaults& defaults, const QDate& today,
                                              ui::ProgressSink& progress) const {
    // Map positions are zero-based and become one-based sheet columns; entry 0 (skip) is left out.
    std::vector<std::pair<int, int>> mapped;  // (column, entry)
    for (size_t c = 0; c < sheet.map().size(); ++c)
        if (sheet.map()[c].InnerFieldNum > 0) mapped.emplace_back(int(c) + 1, sheet.map()[c].InnerFieldNum);

    const int lastRow = sheet.sheet().lastRow();
    spreadsheets::ImportResult result;
    std::vector<LedgerEntry> entries;
    // The reservation excludes header row 1 and clamps at 0 for an empty sheet.
    entries.reserve(size_t(std::max(0, lastRow - 1)));
    progress.begin(std::max(lastRow, 1), 1, QString());
    // Row 1 holds the headers, so data starts at row 2.
    for (int r = 2; r <= lastRow; ++r) {
        std::vector<ImportRow::Cell> cells;
        cells.reserve(mapped.size());
        for (const auto& [column, entry] : mapped) cells.push_back({column, entry, sheet.sheet().cell(r, column)});
        LedgerEntry entry;
        // The first bad row stops the loop; entries already read are discarded because nothing has
        // been written yet.
        if (Status s = entryOf(ImportRow(r, std::move(cells)), defaults, today, entry); !s) {
            result.status = s;
            result.failedRow = r;
            break;
        }
        noteTexts(result.textChanges, r, entry);
        entries.push_back(std::move(entry));
        progress.advance();
    }
    if (result.ok() && !entries.empty()) {
        // An empty return from AddLedgerEntries is taken as a failed save of the whole batch.
        if (AddLedgerEntries(userNum_, entries).empty())
            result.status = Status::ioError("the ledger rows could not be saved");
    }
    progress.end();
    // On failure the text changes are dropped since nothing was stored, and rowsImported stays at
    // its initial value.
    if (result.ok())
        result.rowsImported = int(entries.size());
    else
        result.textChanges = {};
    return result;
}

}  // namespace pelmora::ledger
