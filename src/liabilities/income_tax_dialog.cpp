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
      Label1(new QLabel(QStringLiteral("月收入："), this)),
      Label2(new QLabel(QStringLiteral("所得税起征额："), this)),
      Label3(new QLabel(QStringLiteral("应缴所得税："), this)),
      Label4(new QLabel(QStringLiteral("结余："), this)),
      incomeEdit(numberField("Edt_Income", false, this)),
      thresholdEdit(numberField("Edt_Threshold", false, this)),
      taxEdit(numberField("Edt_Tax", true, this)),
      remainderEdit(numberField("Edt_Remainder", true, this)),
      calculateButton(new QPushButton(QStringLiteral("计算(&C)"), this)),
      closeButton(new QPushButton(QStringLiteral("关闭(&X)"), this)) {
    setObjectName(QStringLiteral("Fm_IncomeTax"));
    setWindowTitle(QStringLiteral("个人所得税计算"));
    setFont(ui::FormFont());

    auto* fields = new QGridLayout;
    const struct {
        QLabel* label;
        const char* name;
        QLineEdit* edit;
    } rows[] = {{Label1, "Label1", incomeEdit},
                {Label2, "Label2", thresholdEdit},
                {Label3, "Label3", taxEdit},
                {Label4, "Label4", remainderEdit}};
    int row = 0;
    for (const auto& r : rows) {
        r.label->setObjectName(QString::fromLatin1(r.name));
        r.label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        fields->addWidget(r.label, row, 0);
        fields->addWidget(r.edit, row, 1);
        ++row;
    }

    calculateButton->setObjectName(QStringLiteral("BitBtn1"));
    calculateButton->setDefault(true);
    closeButton->setObjectName(QStringLiteral("BitBtn2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(calculateButton);
    buttons->addWidget(closeButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(12);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(calculateButton, &QPushButton::clicked, this, &TFm_IncomeTax::onCalculateClicked);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TFm_IncomeTax::onCalculateClicked() {
    const auto income = TextToNumber(incomeEdit->text());
    if (!income) {
        platform::prompter().information(kEnterNumber);
        incomeEdit->setFocus();
        return;
    }
    const auto threshold = TextToNumber(thresholdEdit->text());
    if (!threshold) {
        platform::prompter().information(kEnterNumber);
        thresholdEdit->setFocus();
        return;
    }
    const IncomeTaxResult result = CalculateIncomeTax(*income, *threshold);
    taxEdit->setText(result.taxText);
    remainderEdit->setText(result.remainderText);
    if (!result.taxDue) platform::prompter().information(kNoTaxDue);
}

void ShowIncomeTaxCalculator(QWidget* parent) {
    TFm_IncomeTax dialog(parent);
    dialog.exec();
}

}  // namespace pelmora::liabilities
