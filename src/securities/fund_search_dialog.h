#pragma once
// The fund picker TFm_FundSearch "选择基金" and its add dialog TFm_FundAdd "基金添加". The picker
// loads the whole fund list and shows the funds whose code, name or pinyin initials contain the
// search text; "添加新基金" appends a fund typed by hand to the list (there is no online update
// of the fund list).

#include <QDialog>

#include "engine/dataset.h"

class QLineEdit;
class QPushButton;

namespace pelmora::ui {
class DataSource;
class DBEdit;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::securities {

class TFm_FundSearch final : public QDialog {
    Q_OBJECT
public:
    explicit TFm_FundSearch(QWidget* parent = nullptr);
    ~TFm_FundSearch() override;

    // The current row's FundCode when the list holds rows; empty text otherwise.
    QString chosenCode();

    engine::Dataset& funds() { return funds_; }

private:
    void onSearchChanged(const QString& text);
    void onAddClicked();

    engine::Dataset funds_;
    ui::DataSource* fundsSource_;
    QLineEdit* searchEdit_;
    ui::TdxDBGrid* fundGrid_;
    QPushButton* okButton_;
    QPushButton* addButton_;
};

// 基金添加 on the picker's new row: 基金代码 (at most 8 characters) and 基金名称 (at most 16),
// Enter moving on. 确定 refuses what FundRowRefusal refuses, otherwise posts the row and saves
// the fund list; closing it otherwise drops the new row.
class TFm_FundAdd final : public QDialog {
    Q_OBJECT
public:
    TFm_FundAdd(ui::DataSource* source, QWidget* owner = nullptr);

protected:
    void done(int result) override;

private:
    void onOkClicked();

    ui::DataSource* source_;
    ui::DBEdit* codeEdit_;
    ui::DBEdit* nameEdit_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};

// Shows the picker modally; the code of the fund chosen when it closed, or an empty text.
QString PickFundCode(QWidget* parent = nullptr);

}  // namespace pelmora::securities
