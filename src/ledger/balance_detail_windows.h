#pragma once
// The line-item windows: TFm_BalanceDetail ("收支详细", the items of one entry, edited in place
// and saved as each row is posted or deleted), its settings TFm_BalanceDetailSet ("收支详细设置")
// and TFm_AllBalanceDetail ("全部收支详细", the items of all the user's entries with signed
// amounts, exported through the common export procedure). The rules are in line_items.h.

#include <QDialog>
#include <map>
#include <optional>
#include <vector>

#include "engine/dataset.h"

class QLabel;
class QRadioButton;

namespace pelmora::ui {
class DataSource;
class DateEdit;
class GridColumn;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::ledger {

class TFm_BalanceDetail final : public QDialog {
    Q_OBJECT
public:
    // The items of the entry. `ledgerView`, when given, is the ledger window's view of entries,
    // which 上一条 / 下一条 walk (its cursor moves with them); it must outlive the window.
    TFm_BalanceDetail(int entryId, double entryAmount, engine::Dataset* ledgerView = nullptr,
                      QWidget* parent = nullptr);
    ~TFm_BalanceDetail() override;

    int entryId() const { return entryId_; }
    engine::Dataset& items() { return items_; }
    ui::TdxDBGrid* grid() const { return grid_; }
    // Whether the status line shows the items adding up to the entry's amount.
    bool itemsAddUp() const { return addUp_; }

    void addItem();
    void deleteItem();
    // 上一条 (−1) and 下一条 (+1).
    void moveToEntry(int step);

    // Closes once an item being edited is stored; while its save fails the window stays open.
    void done(int result) override;

private:
    void showEntry(int entryId, double amount);
    // Posts (and so saves) an item being edited, drops a new one left untouched. False when a
    // save failed: the item is then being edited again as the user typed it.
    bool postPending();
    // Puts the item whose save failed back into editing, as typed, with the editor of the cell
    // the user had gone on to open again.
    void reopenUnsavedItem();
    void onStateChanged();
    void onFieldChanged(int field);
    void updateStatus();

    int entryId_;
    double entryAmount_;
    engine::Dataset* ledgerView_;
    engine::Dataset items_;
    ui::DataSource* source_;
    ui::TdxDBGrid* grid_;
    QLabel* statusLine_;
    bool addUp_ = false;
    bool saving_ = false;
    // The item whose save failed, until it is being edited again: its fields and the column whose
    // cell editor was open when the save began.
    struct UnsavedItem {
        std::vector<engine::Value> fields;
        ui::GridColumn* editedColumn = nullptr;
    };
    std::optional<UnsavedItem> unsavedItem_;
    int failedSaves_ = 0;
    // The item being edited is one whose failed save was reported: while its saves keep failing
    // as the user goes from cell to cell, they are not reported again.
    bool failureReported_ = false;
    // The item being added is one whose save failed.
    bool unsavedNewItem_ = false;
    // Whether entries left in this window have items, by RecordID.
    std::map<int, bool> flagsSeen_;
};

class TFm_BalanceDetailSet final : public QDialog {
    Q_OBJECT
public:
    explicit TFm_BalanceDetailSet(QWidget* parent = nullptr);

private:
    QRadioButton* everyEntry_;
    QRadioButton* entriesWithItems_;
};

class TFm_AllBalanceDetail final : public QDialog {
    Q_OBJECT
public:
    TFm_AllBalanceDetail(int userNum, QWidget* parent = nullptr);
    ~TFm_AllBalanceDetail() override;

    engine::Dataset& list() { return list_; }
    ui::TdxDBGrid* grid() const { return grid_; }
    // "检索": the list for the dates in the panel.
    void rebuild();
    // "导出(&E)".
    void exportList();

private:
    int userNum_;
    engine::Dataset list_;
    ui::DataSource* source_;
    ui::TdxDBGrid* grid_;
    ui::DateEdit* beginDateEdit_;
    ui::DateEdit* endDateEdit_;
};

// The item window of the entry, modal; afterwards the entry's HasDetail follows its items.
void ShowBalanceDetail(int entryId, double entryAmount, engine::Dataset* ledgerView, QWidget* parent);
void ShowBalanceDetailSettings(QWidget* parent);
void ShowAllBalanceDetails(QWidget* parent);

}  // namespace pelmora::ledger
