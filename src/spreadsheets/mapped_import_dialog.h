#pragma once
// The dialog of the mapped sheet imports (mapped_import.h). Each import's own dialog class
// (TFm_ImportFamilyMember, TFm_ImportGoodsFromExcel, TFm_MapField, TFm_BalanceMapField) derives
// from MappedImportDialog, or creates one, and states only its texts and its target; controls
// of its own (such as the ledger's default account and member) go into extraArea().
//
// Layout, top to bottom: the note kBackupNote (Label1, blue, bold), the map grid (Grid_Map, a
// view over MapTableModel) with the columns "序号", the sheet header (read-only) and the chosen
// entry (drawn as a drop-down of the field list's captions in each row, always showing its
// button; the drop-down itself is made only for the row being edited, so a sheet of thousands
// of columns costs no widget per column), the gauge (Gauge1), the extra area, and the buttons
// "导入" (Btn_Import) and "取消" (Btn_Cancel).
//
// openFile() reads the sheet and fills the grid; a file that cannot be read (a sheet past the
// readers' limits included) is reported with ReadFailureText (warning) and the dialog still
// shows, with an empty map. "导入" runs the import with the gauge as progress (the hourglass
// cursor meanwhile); after success it shows ImportSummaryText (information) when texts were
// stored changed, and closes (Accepted); after a failure it shows ImportFailureText
// (information) and closes (Rejected), nothing having been imported. "取消" closes without
// importing.
//
// The member import, for example:
//   class TFm_ImportFamilyMember : public MappedImportDialog { ... };
//   ImportTarget target{&members, "FamilyMember",
//                       [&](engine::Dataset& t, const ImportRow& row) {
//                           t.field("UserNum").setAsInteger(user);
//                           return dialog.import().writeMappedCells(t, row);
//                       }};
//   base: MappedImportDialog({{"NikeName", "称谓"}, {"MemberName", "姓名"}, {"Remark", "备注"}},
//                            target, MappedImportTexts{"导入家庭成员"});
//   dialog.openFile(path); dialog.exec();

#include <QAbstractTableModel>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

#include "spreadsheets/mapped_import.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class QVBoxLayout;

namespace pelmora::spreadsheets {

struct MappedImportTexts {
    QString caption = QStringLiteral("数据导入");
    QString numberHead = QStringLiteral("序号");
    QString sheetHead = QStringLiteral("Excel文件字段");
    QString entryHead = QStringLiteral("本系统收支字段(可重新选择)");
};

// The map table as the grid shows it, one row per sheet column: the column's number, its
// header and the caption of its entry. The entry column is editable: its EditRole is the entry
// number, and setting it changes the import's map.
class MapTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    MapTableModel(MappedSheetImport& import, const MappedImportTexts& texts,
                  QObject* parent = nullptr);
    // The captions of the field list, entry 0 first, for the drop-down.
    const QStringList& captions() const { return captions_; }
    // The map changed as a whole (a file was opened).
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    MappedSheetImport& import_;
    QStringList heads_;
    QStringList captions_;
};

class MappedImportDialog : public QDialog {
    Q_OBJECT
public:
    // `fields`: the caller's entries 1 to n (entry 0 "不导入" is added). The target's dataset
    // must outlive the dialog.
    MappedImportDialog(std::vector<ImportField> fields, ImportTarget target,
                       const MappedImportTexts& texts, QWidget* parent = nullptr);
    ~MappedImportDialog() override;

    // Reads the file and fills the map grid; warns when it cannot be read. False then.
    bool openFile(const QString& path);

    MappedSheetImport& import() { return import_; }
    // Called after a successful import, before the dialog closes (for the caller's follow-up
    // work, e.g. refreshing other windows).
    void setOnImported(std::function<void(const ImportResult&)> handler) {
        onImported_ = std::move(handler);
    }
    // The last import's result; ok with no rows before "导入" was pressed. (The dialog's own
    // result(), Accepted or Rejected, says whether it closed after an import.)
    const ImportResult& importResult() const { return result_; }

protected:
    // Where a derived dialog adds its own controls (between the gauge and the buttons).
    QVBoxLayout* extraArea() const { return extraArea_; }
    // Runs the import; derived dialogs may wrap it (e.g. to read their own controls first).
    virtual void onImportClicked();
    // The import itself, as "导入" runs it: by default the mapped rows into the target. A
    // dialog whose rows go through a writer of their own (the ledger's) replaces it.
    virtual ImportResult runImport(ui::ProgressSink& progress);

private:
    MappedSheetImport import_;
    ImportTarget target_;
    ImportResult result_;
    std::function<void(const ImportResult&)> onImported_;

    MapTableModel* mapModel_;
    QLabel* noteLabel_;
    QTableView* mapGrid_;
    QProgressBar* gauge_;
    QVBoxLayout* extraArea_;
    QPushButton* importButton_;
    QPushButton* cancelButton_;
};

}  // namespace pelmora::spreadsheets
