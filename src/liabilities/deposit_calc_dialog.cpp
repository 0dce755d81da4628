#include "liabilities/deposit_calc_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/convert_error.h"
#include "platform/seams.h"
#include "ui/form_style.h"

namespace pelmora::liabilities {

namespace {

QLineEdit* amountField(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setMinimumWidth(150);
    return edit;
}

QLineEdit* numbersOnly(QLineEdit* edit) {
    static const QRegularExpression digits(QStringLiteral("\\d*\\.?\\d*"));
    edit->setValidator(new QRegularExpressionValidator(digits, edit));
    return edit;
}

QLineEdit* resultField(const char* name, QWidget* parent) {
    QLineEdit* edit = amountField(name, parent);
    edit->setReadOnly(true);
    return edit;
}

QLabel* label(const char* name, const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

double numberOf(const QLineEdit* edit) {
    const auto value = TextToNumber(edit->text());
    if (!value) throw ConvertError(NotANumberText(edit->text()).toStdString());
    return *value;
}

}  // namespace

DepositCalcDialog::DepositCalcDialog(const QString& caption, const QString& closeCaption,
                                     int ownRows, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      PageControl1(new QTabWidget(this)),
      TabSheet1(new QWidget(PageControl1)),
      rows_(new QGridLayout(TabSheet1)),
      calculateButton(new QPushButton(QStringLiteral("计算(&C)"), TabSheet1)),
      closeButton(new QPushButton(closeCaption, this)) {
    setWindowTitle(caption);
    setFont(ui::FormFont());

    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, QStringLiteral("存款计算器"));

    principalEdit = numbersOnly(amountField("Edt_Principal", TabSheet1));
    principalEdit->setText(QStringLiteral("0"));
    lastInput_ = principalEdit;
    rateEdit = numbersOnly(amountField("Edt_Rate", TabSheet1));
    rateEdit->setText(QStringLiteral("0"));
    interestEdit = resultField("Edt_Interest", TabSheet1);
    interestTaxEdit = resultField("Edt_InterestTax", TabSheet1);
    totalEdit = resultField("Edt_Total", TabSheet1);

    rows_->setContentsMargins(16, 16, 16, 12);
    rows_->setVerticalSpacing(10);
    rows_->addWidget(label("Label1", QStringLiteral("初始存入金额"), TabSheet1), 0, 0);
    rows_->addWidget(principalEdit, 0, 1);
    int row = 1 + ownRows;
    rows_->addWidget(label("Label2", QStringLiteral("年利率"), TabSheet1), row, 0);
    rows_->addWidget(rateEdit, row, 1);
    rows_->addWidget(label("Label3", QStringLiteral("%"), TabSheet1), row, 2);
    const struct {
        const char* name;
        const char* text;
        QLineEdit* edit;
    } results[] = {{"Label4", "利息", interestEdit},
                   {"Label5", "利息税", interestTaxEdit},
                   {"Label6", "本息总额", totalEdit}};
    for (const auto& r : results) {
        ++row;
        rows_->addWidget(label(r.name, QString::fromUtf8(r.text), TabSheet1), row, 0);
        rows_->addWidget(r.edit, row, 1);
    }
    calculateButton->setObjectName(QStringLiteral("BitBtn1"));
    calculateButton->setDefault(true);
    rows_->addWidget(calculateButton, row + 1, 1, Qt::AlignRight);

    closeButton->setObjectName(QStringLiteral("BitBtn2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(closeButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(calculateButton, &QPushButton::clicked, this, &DepositCalcDialog::onCalculateClicked);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

void DepositCalcDialog::addOwnRow(int index, const char* labelName, const QString& labelText,
                                  QWidget* input) {
    rows_->addWidget(label(labelName, labelText, TabSheet1), 1 + index, 0);
    rows_->addWidget(input, 1 + index, 1);
    setTabOrder(lastInput_, input);
    lastInput_ = input;
}

void DepositCalcDialog::onCalculateClicked() {
    const QString problem = DepositInputProblem(principalEdit->text(), rateEdit->text());
    if (!problem.isEmpty()) {
        platform::prompter().information(problem);
        return;
    }
    try {
        const DepositResult result = compute(numberOf(principalEdit), numberOf(rateEdit));
        interestEdit->setText(result.interestText);
        interestTaxEdit->setText(result.interestTaxText);
        totalEdit->setText(result.totalText);
    } catch (const ConvertError& e) {
        platform::prompter().error(QString::fromUtf8(e.what()));
    }
}

}  // namespace pelmora::liabilities
