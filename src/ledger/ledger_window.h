#pragma once
// The ledger window TFm_Quorvex ("个人收支管理"): a module window (at most one, reached through
// Fm_Quorvex()) showing the user's entries with their running balance in the grid, narrowed by
// the filter panel, with the commands of the tool bar, the grid's menu PM_Edit and the
// statistics menu PM_Stat. Every write goes through the ledger's plain functions
// (ledger_book.h); the view is reloaded from the data file after each.

#include <QDate>
#include <QWidget>
#include <optional>
#include <vector>

#include "engine/dataset.h"
#include "ledger/ledger_book.h"
#include "ledger/ledger_filter.h"
#include "ui/single_window.h"

class QComboBox;
class QLineEdit;
class QMenu;
class QToolButton;

namespace pelmora::ui {
class DataSource;
class DateEdit;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::ledger {

class TFm_Quorvex final : public QWidget, public ui::SingleWindow<TFm_Quorvex> {
    Q_OBJECT
public:
    explicit TFm_Quorvex(QWidget* parent = nullptr);
    ~TFm_Quorvex() override;

    engine::Dataset& entries() { return entries_; }
    ui::TdxDBGrid* grid() const { return grid_; }

    // Reloads the view with BuildLedgerFilter and returns to the row that was current.
    void ReloadLedgerView();
    // Full recomputation, then the reload.
    void RecalcRunningBalance();
    QString BuildLedgerFilter() const;
    void ApplyDatePreset(const QDate& start);
    void applyPreset(DatePreset preset);
    void showAllRecords();
    // "检索(&S)": the panel's filter on the view, without reloading.
    void applyPanelFilter();
    // The category picker's choice, as the window keeps it.
    void setChosenCategories(const QString& ids, const QString& names);

    // The commands.
    void addEntry(const QString& type, bool insertAtCurrent);
    void changeEntry();
    void deleteSelected();
    void adjustBalance();
    void markCurrent(std::optional<QString> colourName);
    void unmarkCurrent();
    void editDetails();
    void search();
    void printLedger();
    // Shows, captions and sums the custom-field columns as the user's settings now say.
    void applyCustomFieldSettings();

private:
    void buildToolBar(QWidget* bar);
    QWidget* buildFilterPanel();
    void buildGrid();
    void buildMenus();
    void setUpCustomColumns();
    void fillLists();
    void reload(const QString& filter);
    void afterWrite();
    int currentId();
    QDate today() const;
    LedgerEntry entryOfCurrent();

    int user_;
    engine::Dataset entries_;
    engine::Dataset accounts_, members_;
    ui::DataSource* entriesSource_;
    ui::TdxDBGrid* grid_;
    ui::DateEdit* beginDateEdit_;
    ui::DateEdit* endDateEdit_;
    QLineEdit* categoryEdit_;
    QComboBox* accountCombo_;
    QComboBox* memberCombo_;
    QToolButton* statisticsButton_;
    QToolButton* filterButton_;
    QMenu* addMenu_;
    QMenu* popupMenu_;
    QMenu* statisticsMenu_;
    QMenu* presetMenu_;
    QMenu* markMenu_;
    QString categoryIds_, categoryNames_;
    // Custom fields of the number type; their texts are summed through CustomValue1 ... 5.
    bool customNumeric_[5] = {};
};

// The open ledger window, or null.
TFm_Quorvex* Fm_Quorvex();
// ReloadLedgerView of the open ledger window; nothing when it is not open.
void ReloadLedgerView();

}  // namespace pelmora::ledger
