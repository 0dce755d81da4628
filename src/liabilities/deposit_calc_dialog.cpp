/*
 * Builds the deposit-calculator tab shared by the two calculators and runs its "计算(&C)" button.
 * The principal sits in grid row 0, rows 1 to ownRows are left free for the subclass, and the
 * rate, the three read-only results and the button follow below them. A subclass fills the free
 * rows with addOwnRow after this constructor has run, and each call chains the new input into the
 * tab order. On a click, the texts are checked with DepositInputProblem and converted, and the
 * subclass's compute turns them into the three result texts.
 */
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
#include "ui/controls/number_text.h"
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
    // QRegularExpressionValidator needs the whole text to match, so "12.5", "12." and ".5" are
    // accepted but a second point or a sign is not. An empty text also matches, so the click
    // handler must still check for it.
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

// Used only after DepositInputProblem has passed, so the throw covers texts the validator let
// through that TextToNumber still cannot read; the message quotes the text itself.
double numberOf(const QLineEdit* edit) {
    const auto value = TextToNumber(edit->text());
    if (!value) throw ConvertError(ui::NotANumberMessage(edit->text()).toStdString());
    return *value;
}

}  // namespace

DepositCalcDialog::DepositCalcDialog(const QString& caption, const QString& closeCaption,
                                     int ownRows, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      tabs_(new QTabWidget(this)),
      calculatorTab_(new QWidget(tabs_)),
      rows_(new QGridLayout(calculatorTab_)),
      calculateButton_(new QPushButton(QStringLiteral("计算(&C)"), calculatorTab_)),
      closeButton_(new QPushButton(closeCaption, this)) {
    setWindowTitle(caption);
    setFont(ui::FormFont());

    tabs_->setObjectName(QStringLiteral("PageControl1"));
    calculatorTab_->setObjectName(QStringLiteral("TabSheet1"));
    tabs_->addTab(calculatorTab_, QStringLiteral("存款计算器"));

    principalEdit_ = numbersOnly(amountField("Edt_Principal", calculatorTab_));
    principalEdit_->setText(QStringLiteral("0"));
    // Starting the chain at the principal makes the first own row come right after it when
    // tabbing.
    lastInput_ = principalEdit_;
    rateEdit_ = numbersOnly(amountField("Edt_Rate", calculatorTab_));
    rateEdit_->setText(QStringLiteral("0"));
    interestEdit_ = resultField("Edt_Interest", calculatorTab_);
    interestTaxEdit_ = resultField("Edt_InterestTax", calculatorTab_);
    totalEdit_ = resultField("Edt_Total", calculatorTab_);

    rows_->setContentsMargins(16, 16, 16, 12);
    rows_->setVerticalSpacing(10);
    rows_->addWidget(label("Label1", QStringLiteral("初始存入金额"), calculatorTab_), 0, 0);
    rows_->addWidget(principalEdit_, 0, 1);
    // Rows 1 to ownRows stay empty for addOwnRow. With ownRows = 2, the rate goes in row 3, the
    // results in rows 4, 5 and 6, and the button in row 7.
    int row = 1 + ownRows;
    rows_->addWidget(label("Label2", QStringLiteral("年利率"), calculatorTab_), row, 0);
    rows_->addWidget(rateEdit_, row, 1);
    rows_->addWidget(label("Label3", QStringLiteral("%"), calculatorTab_), row, 2);
    const struct {
        const char* name;
        const char* text;
        QLineEdit* edit;
    } results[] = {{"Label4", "利息", interestEdit_},
                   {"Label5", "利息税", interestTaxEdit_},
                   {"Label6", "本息总额", totalEdit_}};
    for (const auto& r : results) {
        // Incrementing before placing puts the first result directly under the rate row.
        ++row;
        rows_->addWidget(label(r.name, QString::fromUtf8(r.text), calculatorTab_), row, 0);
        rows_->addWidget(r.edit, row, 1);
    }
    calculateButton_->setObjectName(QStringLiteral("BitBtn1"));
    // As the default button, it is triggered by Enter in any of the edits.
    calculateButton_->setDefault(true);
    rows_->addWidget(calculateButton_, row + 1, 1, Qt::AlignRight);

    closeButton_->setObjectName(QStringLiteral("BitBtn2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(closeButton_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(tabs_);
    layout->addLayout(buttons);
    // SetFixedSize fixes the dialog at its layout's size hint, which includes the rows that
    // subclasses add later.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(calculateButton_, &QPushButton::clicked, this, &DepositCalcDialog::onCalculateClicked);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
}

void DepositCalcDialog::addOwnRow(int index, const char* labelName, const QString& labelText,
                                  QWidget* input) {
    // The offset of 1 skips the principal in row 0, so index 0 lands in the first free row.
    rows_->addWidget(label(labelName, labelText, calculatorTab_), 1 + index, 0);
    rows_->addWidget(input, 1 + index, 1);
    // Tab order follows the order of the calls, not the indices, so own rows should be added top
    // to bottom.
    setTabOrder(lastInput_, input);
    lastInput_ = input;
}

void DepositCalcDialog::onCalculateClicked() {
    // An empty principal or rate is reported here, before any conversion, and nothing is computed.
    const QString problem = DepositInputProblem(principalEdit_->text(), rateEdit_->text());
    if (!problem.isEmpty()) {
        platform::prompter().information(problem);
        return;
    }
    try {
        // The results are written only after compute returns. A ConvertError from numberOf or from
        // compute therefore leaves the previous results in place.
        const DepositResult result = compute(numberOf(principalEdit_), numberOf(rateEdit_));
        interestEdit_->setText(result.interestText);
        interestTaxEdit_->setText(result.interestTaxText);
        totalEdit_->setText(result.totalText);
    } catch (const ConvertError& e) {
        platform::prompter().error(QString::fromUtf8(e.what()));
    }
}

}  // namespace pelmora::liabilities
