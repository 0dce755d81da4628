#pragma once
// The ledger's spreadsheet exchange without windows: the field lists of the mapped ledger import
// and of the ledger export, the import's date and amount rules, and the import itself, which
// turns the mapped rows of a sheet into ledger entries and adds them through the ledger's one
// writer (AddLedgerEntries) in one unit of work.
//
// Import field list (entry: field, caption): 0 "不导入" (skip), 1 RecordDate "发生日期",
// 2 Source "收支分类", 3 Income "收入", 4 Payout "支出", 5 Remark "说明", 6 FamilyMemberName
// "收支人员", 7 AccountName "所属帐户", then from 8 the user's shown custom fields in field order
// (CustomFieldN, captioned with the field's name).
//
// Each sheet row becomes one ordinary entry:
//   - date: ImportedDate of the 发生日期 cell; a row without that column is dated today;
//   - amounts: ImportedAmount of 收入 and 支出; a row whose income is not 0 is an income of that
//     amount (its payout is dropped), any other row a payout of its payout amount (0 when empty);
//   - account and member: the cell's text, trimmed; when it is empty and a default is given,
//     the default. A text equal to the AccountAlias (MemberName) of one of the user's accounts
//     (members) names the first such row; a text that names none leaves the entry without one
//     but is kept as its 所属帐户 (收支人员) display name;
//   - category: the cell's text, trimmed, kept as Source. HappenTypeNum is the first category
//     (OrderNum order) of that name under the entry's own root ("收入"/"支出"); when that root has
//     none, the first of that name under either root; otherwise none;
//   - remark and custom fields: the cells' texts as they are.
// The stored copies (Income/PayOut, banlance, AccountName, FamilyMemberName) are the writer's.
//
// All or nothing: a row whose amount is no number or is out of the money range stops the import
// before anything is written, and a failed save writes nothing either; the result names the
// sheet row and why. Texts the ledger table cannot hold as they are (characters GBK lacks,
// texts longer than their field) are stored changed and listed in the result's textChanges.
// After a successful import every account the rows name is marked for recomputation and the
// running balance is right (recomputed once, from the earliest imported date on).

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

#include "base/status.h"
#include "ledger/ledger_book.h"
#include "spreadsheets/mapped_import.h"
#include "ui/progress_sink.h"

namespace pelmora::ledger {

// A custom field the user has ticked 显示: its number (1 to 5) and its name.
struct ShownCustomField {
    int number;
    QString caption;
};
// The user's shown custom fields in field order; none without a CustomSet row (or its table).
std::vector<ShownCustomField> ShownCustomFields(int userNum);

// Entries 1 to 7 and then one per shown custom field (entry 0 is added by the mapped import).
std::vector<spreadsheets::ImportField> LedgerImportFields(
    const std::vector<ShownCustomField>& custom);

// The export wizard's field list: RecID "序号", RecordDate "发生日期", Source "收支分类",
// AccountName "所属帐户", Type "收支类型", Income "收入", Payout "支出", RealBalance "余额",
// Remark "说明", FamilyMemberName "收支人员", then the shown custom fields (entries 11 on).
struct ExportFieldList {
    QStringList names;
    QStringList captions;
};
ExportFieldList LedgerExportFields(const std::vector<ShownCustomField>& custom);

// The date of a 发生日期 cell: the text trimmed (a time after the date is left out); empty text
// gives `today`. "-" and "/" both separate year, month and day ("2024/3/6"); a text without
// either is read as eight digits yyyymmdd ("20240306"), or else as TextToDate reads it
// ("2024.03.06"). A text that is no date gives `today`.
QDate ImportedDate(const QString& cell, const QDate& today);

// The amount of a 收入 or 支出 cell: every "," removed, trimmed; empty text gives 0. Text that is
// no finite number is refused with InvalidArgument "“text”不是有效的金额" (it would be stored as
// an amount of 0 that the user never wrote); an amount beyond the money range
// (±922,337,203,685,477.58) with InvalidArgument "“text”超出金额范围".
Status ImportedAmount(const QString& cell, double& amount);

// Defaults of the import dialog's two check boxes: the account (member) id used for a row whose
// account (member) cell is empty or missing; 0 for none.
struct LedgerImportDefaults {
    int account = 0;
    int member = 0;
};

class LedgerSheetImport {
public:
    // Loads the user's shown custom fields, and the accounts, members and categories for the
    // look-ups.
    explicit LedgerSheetImport(int userNum);

    // The field list of the user (LedgerImportFields).
    std::vector<spreadsheets::ImportField> fields() const { return LedgerImportFields(custom_); }

    // The entry of one mapped sheet row (entries as fields() numbers them). InvalidArgument,
    // with the entry's caption, for an amount out of range.
    Status entryOf(const spreadsheets::ImportRow& row, const LedgerImportDefaults& defaults, const QDate& today,
                   LedgerEntry& out) const;

    // Turns every data row of the opened sheet (rows 2 to the last) into an entry, then adds
    // them all. `progress`: begin(rows + 1, 1, ""), one advance() per row read, end(). On
    // failure nothing is written; failedRow names the sheet row when a row was at fault.
    spreadsheets::ImportResult run(const spreadsheets::MappedSheetImport& sheet, const LedgerImportDefaults& defaults,
                               const QDate& today, ui::ProgressSink& progress) const;

private:
    struct Category {
        int id;
        bool income;
    };
    int categoryOf(const QString& name, bool income) const;

    int userNum_;
    std::vector<ShownCustomField> custom_;
    QHash<QString, int> accounts_;  // AccountAlias -> first RecordID
    QHash<QString, int> members_;   // MemberName -> first RecordID
    QHash<QString, std::vector<Category>> categories_;  // TypeName -> in OrderNum order
};

}  // namespace pelmora::ledger
