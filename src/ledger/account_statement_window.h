#pragma once
// The two views of one account opened from the register: the statement TFm_AccountDetail
// ("帐户收支明细": every movement with its running balance, period presets, "检索(&S)", export,
// printing, and deleting a transfer from its booking row) and the month totals
// TFm_AccountTotalDetail ("详细统计"). Both are modal and built when created.

#include <QDate>
#include <QDialog>

#include "engine/dataset.h"

class QMenu;
class QToolButton;

namespace pelmora::ui {
class DataSource;
class DateEdit;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::ledger {

class TFm_AccountDetail final : public QDialog {
    Q_OBJECT
public:
    TFm_AccountDetail(int accountId, const QString& openDateText, double opening, QWidget* owner = nullptr);
    ~TFm_AccountDetail() override;

    // The rows shown: the full statement, or the period view after a preset or a search.
    engine::Dataset& shownRows();
    bool periodShown() const { return periodShown_; }
    // A preset by its position in kStatementPresets.
    void applyPreset(int index);
    // "检索(&S)": the typed dates, 2000-01-01 and 31 December of this year for blank ones.
    void search();
    // "删除" on the current row of the rows shown.
    void deleteCurrent();

private:
    void rebuild();
    void showPeriod(const QDate& begin, const QDate& end);
    void exportRows();
    void printRows();

    int accountId_;
    QString openDateText_;
    double opening_;
    int userNum_;
    bool periodShown_ = false;
    QDate begin_, end_;
    engine::Dataset statement_;
    engine::Dataset periodView_;
    ui::DataSource* rowsSource_;
    ui::TdxDBGrid* grid_;
    ui::DateEdit* beginEdit_;
    ui::DateEdit* endEdit_;
    QToolButton* searchButton_;
    QMenu* presetMenu_;
    QMenu* popupMenu_;
};

class TFm_AccountTotalDetail final : public QDialog {
    Q_OBJECT
public:
    TFm_AccountTotalDetail(int accountId, const QString& openDateText, double opening,
                           QWidget* owner = nullptr);
    ~TFm_AccountTotalDetail() override;
    engine::Dataset& months() { return months_; }

private:
    void exportRows();

    engine::Dataset months_;
    ui::DataSource* monthsSource_;
    ui::TdxDBGrid* grid_;
};

void ShowAccountStatement(int accountId, const QString& openDateText, double opening, QWidget* owner = nullptr);
void ShowAccountMonthTotals(int accountId, const QString& openDateText, double opening,
                            QWidget* owner = nullptr);

}  // namespace pelmora::ledger
