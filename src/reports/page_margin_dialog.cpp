/*
 * Builds the margin dialog: four labelled edits in a grid above a centred pair of OK and cancel
 * buttons, with the size then fixed to what the layout asks for. The edits are filled from the
 * stored settings each time the dialog is shown, and OK writes them back and accepts. The edit
 * pointers, the captions and kPageMarginSettings are walked by the same index, so all three must
 * keep the order top, left, right, bottom.
 */
#include "reports/page_margin_dialog.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "platform/registry.h"
#include "reports/page_margins.h"
#include "ui/form_style.h"

namespace pelmora::reports {

TFM_PageMarginSet::TFM_PageMarginSet(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FM_PageMarginSet"));
    setWindowTitle(QStringLiteral("页边距设置"));
    setFont(ui::FormFont());

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    const QString captions[] = {QStringLiteral("上边距"), QStringLiteral("左边距"),
                                QStringLiteral("右边距"), QStringLiteral("下边距")};
    // These point at the members themselves, so the loop stores each new edit in topEdit_ …
    // bottomEdit_; position i must match caption i.
    QLineEdit** edits[] = {&topEdit_, &leftEdit_, &rightEdit_, &bottomEdit_};
    // Digits with at most one decimal point; signs and exponents are refused as they are typed.
    const QRegularExpression decimal(QStringLiteral("[0-9]*\\.?[0-9]*"));
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(captions[i], this);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        QLineEdit* edit = *edits[i] = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit->setValidator(new QRegularExpressionValidator(decimal, edit));
        edit->setFixedWidth(100);
        label->setBuddy(edit);
        grid->addWidget(label, i, 0);
        grid->addWidget(edit, i, 1);
    }

    okButton_ = new QPushButton(QStringLiteral("确定(&O)"), this);
    okButton_->setObjectName(QStringLiteral("BitBtn1"));
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancelButton_->setObjectName(QStringLiteral("BitBtn2"));
    // Without this the cancel button would take Enter while it has focus; Enter then always means
    // OK.
    cancelButton_->setAutoDefault(false);
    connect(okButton_, &QPushButton::clicked, this, &TFM_PageMarginSet::onOkClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 12);
    layout->setSpacing(16);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // Fixed only here, after every widget is in the layout, because the size hint is computed from
    // it.
    setFixedSize(sizeHint());

    ui::CenterOnScreen(this);
}

// Reloaded on every showing, so the boxes always start from the stored values.
void TFM_PageMarginSet::showEvent(QShowEvent* event) {
    QLineEdit* const edits[] = {topEdit_, leftEdit_, rightEdit_, bottomEdit_};
    for (size_t i = 0; i < kPageMarginSettings.size(); ++i) {
        edits[i]->setText(PageMarginText(kPageMarginSettings[i]));
    }
    QDialog::showEvent(event);
}

// The texts are stored untrimmed and unparsed; ApplyStoredPageMargins parses them later, and an
// empty box reads back as 0.15.
void TFM_PageMarginSet::onOkClicked() {
    const QLineEdit* const edits[] = {topEdit_, leftEdit_, rightEdit_, bottomEdit_};
    for (size_t i = 0; i < kPageMarginSettings.size(); ++i) {
        platform::WriteRegSetting(kPageMarginSettings[i], edits[i]->text());
    }
    accept();
}

}  // namespace pelmora::reports
