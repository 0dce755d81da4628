#pragma once
// The entry editor TFm_QuorvexEdit ("信息编辑"): adds or changes one ordinary ledger entry.
// The ledger window hands it the entry to start from; the editor checks and saves it through
// the ledger's one writer (entry_editing.h), each save one unit of work with the stored copies,
// the marks of the old and the new account and the recomputation of the running balance. It also
// keeps the user's default account, member and categories. "保存并添加" saves and starts the
// next new entry in the same dialog; closing it otherwise discards only the unsaved entry.

#include <QDialog>
#include <optional>
#include <vector>

#include "engine/dataset.h"
#include "ledger/custom_fields.h"
#include "ledger/ledger_book.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace pelmora::ui {
class CalcEdit;
class DateEdit;
}  // namespace pelmora::ui

namespace pelmora::ledger {

class CategoryDropDown;

class TFm_QuorvexEdit final : public QDialog {
    Q_OBJECT
public:
    // `current` set: changes that entry, starting from `start`; otherwise adds new entries of
    // `start.type` dated `start.date` (the defaults are applied when the dialog shows).
    TFm_QuorvexEdit(int userNum, const LedgerEntry& start, std::optional<int> current, QWidget* parent = nullptr);
    ~TFm_QuorvexEdit() override;

    // The RecordIDs of the entries saved, in order, and what was saved.
    const std::vector<int>& savedIds() const { return saved_; }
    const std::vector<LedgerEntry>& entries() const { return entries_; }
    // Whether the custom-field panel is expanded.
    bool customPanelExpanded() const { return customExpanded_; }
    // The balance text held for the over-balance question; empty until computed.
    const QString& balanceText() const { return balanceText_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void loadChoosers();
    void applyDefaults();
    void onOkClicked();
    void onSaveAndAddClicked();
    void onCategoryPicked(int id, const QString& text, bool hasChildren);
    void onAccountChosen(int index);
    void onCustomButtonClicked();
    void setCustomExpanded(bool on);
    void setUpCustomPanel();
    void updateBalance();
    void setAccount(int id);
    void setMember(int id);
    void setSource(int id, const QString& name);
    void setType(const QString& type);
    void showEntry(const LedgerEntry& e);
    LedgerEntry readEntry() const;
    bool validateAndSave();
    QString remarkText() const;

    int userNum_;
    std::optional<int> current_;
    LedgerEntry entry_;  // the entry being edited: what the controls do not show is kept here
    bool shown_ = false;
    QString balanceText_;
    CustomFieldSettings custom_;
    bool customExpanded_ = false;
    int customPanelHeight_ = 65;
    engine::Dataset accounts_;
    engine::Dataset members_;
    std::vector<int> saved_;
    std::vector<LedgerEntry> entries_;

    ui::DateEdit* dateEdit_;
    ui::CalcEdit* moneyEdit_;
    CategoryDropDown* categoryBox_;
    QComboBox* accountCombo_;
    QComboBox* memberCombo_;
    QComboBox* typeCombo_;
    QLabel* typeLabel_;
    QLabel* remarkLabel_;
    QPlainTextEdit* remarkMemo_;
    QPushButton* defaultAccountButton_;
    QPushButton* defaultCategoryButton_;
    QPushButton* defaultMemberButton_;
    QMenu* defaultAccountMenu_;
    QMenu* defaultMemberMenu_;
    QLabel* balancePanel_;
    QWidget* customPanel_;
    QLabel* customLabels_[kCustomFieldCount];
    QLineEdit* customEdits_[kCustomFieldCount];
    QWidget* customRows_[kCustomFieldCount];
    QPlainTextEdit* customRemarkMemo_;
    QPushButton* okButton_;
    QPushButton* saveAndAddButton_;
    QPushButton* cancelButton_;
    QPushButton* customButton_;
};

}  // namespace pelmora::ledger
