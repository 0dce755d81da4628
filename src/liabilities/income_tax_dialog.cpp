/*
 * Builds the income-tax dialog's four labelled edits and its two buttons, and runs the
 * calculation. The click handler reads the income and then the threshold with TextToNumber. It
 * stops at the first text it cannot read and shows kEnterNumber there. Otherwise it passes both
 * numbers to CalculateIncomeTax and copies the tax and remainder texts into the two read-only
 * edits. Nothing is stored outside the dialog.
 */
#include "liabilities/income_tax_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "liabilities/calculators.h"
#include "platform/seams.h"
#include "ui/form_style.h"

namespace pelmora::liabilities {

namespace {

QLineEdit* numberField(const char* name, bool readOnly, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(readOnly);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setMinimumWidth(150);
    return edit;
}

}  // namespace

TFm_IncomeTax::TFm_IncomeTax(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      incomeLabel_(new QLabel(QStringLiteral("月收入："), this)),
      thresholdLabel_(new QLabel(QStringLiteral("所得税起征额："), this)),
      taxLabel_(new QLabel(QStringLiteral("应缴所得税："), this)),
      remainderLabel_(new QLabel(QStringLiteral("结余："), this)),
      incomeEdit_(numberField("Edt_Income", false, this)),
      thresholdEdit_(numberField("Edt_Threshold", false, this)),
      taxEdit_(numberField("Edt_Tax", true, this)),
      remainderEdit_(numberField("Edt_Remainder", true, this)),
      calculateButton_(new QPushButton(QStringLiteral("计算(&C)"), this)),
      closeButton_(new QPushButton(QStringLiteral("关闭(&X)"), this)) {
    setObjectName(QStringLiteral("Fm_IncomeTax"));
    setWindowTitle(QStringLiteral("个人所得税计算"));
    setFont(ui::FormFont());

    // Rows are placed in the order income, threshold, tax, remainder. The labels are right-aligned
    // so that their colons line up against the edits.
    auto* fields = new QGridLayout;
    const struct {
        QLabel* label;
        const char* name;
        QLineEdit* edit;
    } rows[] = {{incomeLabel_, "Label1", incomeEdit_},
                {thresholdLabel_, "Label2", thresholdEdit_},
                {taxLabel_, "Label3", taxEdit_},
                {remainderLabel_, "Label4", remainderEdit_}};
    int row = 0;
    for (const auto& r : rows) {
        r.label->setObjectName(QString::fromLatin1(r.name));
        r.label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        fields->addWidget(r.label, row, 0);
        fields->addWidget(r.edit, row, 1);
        ++row;
    }

    calculateButton_->setObjectName(QStringLiteral("BitBtn1"));
    // Enter in either input edit triggers the calculation.
    calculateButton_->setDefault(true);
    closeButton_->setObjectName(QStringLiteral("BitBtn2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(calculateButton_);
    buttons->addWidget(closeButton_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(12);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // The fixed size constraint keeps the dialog at its layout's size hint, matching the
    // fixed-size window hint.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(calculateButton_, &QPushButton::clicked, this, &TFm_IncomeTax::onCalculateClicked);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
}

void TFm_IncomeTax::onCalculateClicked() {
    // The income is checked first. When both texts are unreadable, only the income gets the
    // message and the focus.
    const auto income = TextToNumber(incomeEdit_->text());
    if (!income) {
        platform::prompter().information(kEnterNumber);
        incomeEdit_->setFocus();
        return;
    }
    const auto threshold = TextToNumber(thresholdEdit_->text());
    if (!threshold) {
        platform::prompter().information(kEnterNumber);
        thresholdEdit_->setFocus();
        return;
    }
    const IncomeTaxResult result = CalculateIncomeTax(*income, *threshold);
    // The results are written before the no-tax message, so the edits already show the outcome
    // when the box appears.
    taxEdit_->setText(result.taxText);
    remainderEdit_->setText(result.remainderText);
    if (!result.taxDue) platform::prompter().information(kNoTaxDue);
}

void ShowIncomeTaxCalculator(QWidget* parent) {
    // The dialog lives on the stack, so it is destroyed as soon as exec returns, whichever button
    // closed it.
    TFm_IncomeTax dialog(parent);
    dialog.exec();
}

}  // namespace pelmora::liabilities
