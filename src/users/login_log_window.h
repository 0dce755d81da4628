#pragma once
// The login-log window TFm_LoginLog: the administrator sees every user's rows, any other user
// his own.

#include <QDialog>

#include "engine/dataset.h"

class QPushButton;

namespace pelmora::ui {
class DataSource;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::users {

class TFm_LoginLog final : public QDialog {
    Q_OBJECT
public:
    // Loads LoginLog for the logged-in user (LoginLogFilter) into the grid, sorted by LogID.
    explicit TFm_LoginLog(QWidget* owner = nullptr);
    ~TFm_LoginLog() override;

private:
    // "导出(&E)": asks for a workbook file ("Excel文件", *.xlsx; ".xlsx" added to a name without
    // extension) and writes every row of the grid there; a failed write is shown as an error.
    void onExportClicked();

    engine::Dataset log_;
    ui::DataSource* logSource_;
    ui::TdxDBGrid* grid_;
    QPushButton* exportButton_;
    QPushButton* exitButton_;
};

void ShowLoginLog(QWidget* owner);

}  // namespace pelmora::users
