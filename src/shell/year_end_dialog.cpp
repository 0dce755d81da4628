/*
 * Asks for confirmation before the year-end carry-over, with a bold red warning, a blue note and
 * OK and Cancel buttons. OK runs YearEndCarryOver, and the dialog is accepted only when that
 * returns a history copy path. ShowYearEndCarryOverDialog runs the dialog modally and reports
 * whether the carry-over took place.
 */
#include "shell/year_end_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/year_end.h"
#include "ui/form_parts.h"
#include "ui/form_style.h"

namespace pelmora::shell {

TFm_YearEndCarryOver::TFm_YearEndCarryOver(QWidget* owner) : QDialog(owner, ui::kDialogFlags) {
    setObjectName(QStringLiteral("Fm_YearEndCarryOver"));
    setWindowTitle(QStringLiteral("年终结转"));
    warningLabel_ = new QLabel(QStringLiteral("结转前请先备份数据"), this);
    warningLabel_->setObjectName(QStringLiteral("Label1"));
    QFont bold = warningLabel_->font();
    bold.setBold(true);
    warningLabel_->setFont(bold);
    warningLabel_->setStyleSheet(QStringLiteral("color: #FF0000;"));
    noteLabel_ = new QLabel(QStringLiteral("    注意：本操作将删除所有收支及转帐记录，所有帐户初\n"
                                          "始额将根据现有数据重新初始化,如以后想要查看历史数据，\n"
                                          "请点击菜单中的查看历史数据查看。"),
                           this);
    noteLabel_->setObjectName(QStringLiteral("Label2"));
    noteLabel_->setStyleSheet(QStringLiteral("color: #0000FF;"));
    okButton_ = new QPushButton(QStringLiteral("确定(&O)"), this);
    okButton_->setObjectName(QStringLiteral("BitBtn1"));
    cancelButton_ = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancelButton_->setObjectName(QStringLiteral("BitBtn2"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(warningLabel_);
    layout->addWidget(noteLabel_);
    layout->addLayout(ui::ButtonRow({okButton_, cancelButton_}));
    // Sized after the layout is filled, so the dialog keeps the size its contents ask for and
    // cannot be resized.
    setFixedSize(sizeHint());

    connect(okButton_, &QPushButton::clicked, this, &TFm_YearEndCarryOver::onOkClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

void TFm_YearEndCarryOver::onOkClicked() {
    // Never re-enabled, because the dialog closes either way once the carry-over returns.
    okButton_->setEnabled(false);
    // An empty path means the carry-over failed and has already shown its own message, so the
    // dialog just rejects.
    if (YearEndCarryOver().isEmpty()) {
        reject();
        return;
    }
    accept();
}

bool ShowYearEndCarryOverDialog(QWidget* owner) {
    TFm_YearEndCarryOver dialog(owner);
    // True only after a committed carry-over; Cancel or closing the window gives false.
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace pelmora::shell
