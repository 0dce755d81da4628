/*
 * Shows a modal editor for the diary entry that its DiaryBook has pending. A date edit and a memo
 * are bound to the "DiaryDate" and "Content" fields of the given data source. A blue label under
 * the memo is refilled from the memo's stored text on every change. The three buttons and closing
 * the window map onto the book's save, deleteEntry and cancel. Each save result decides whether
 * the dialog closes or which control gets the focus.
 */
#include "calendar/diary_detail_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "calendar/diary.h"
#include "ui/controls/date_edit.h"
#include "ui/controls/db_edit.h"
#include "ui/data_source.h"
#include "ui/form_style.h"
#include "ui/named_widgets.h"

namespace pelmora::tools {

TFm_DiaryDetail::TFm_DiaryDetail(DiaryBook& book, ui::DataSource* source, QWidget* parent)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), book_(book) {
    setObjectName(QStringLiteral("Fm_DiaryDetail"));
    setWindowTitle(QStringLiteral("理财日记"));
    // Built without its parent: under the skin's style sheet of the main window the controls
    // would not take the form's font; the parent is set once they have it.
    setFont(ui::FormFont());
    auto* dateLabel = ui::Named(new QLabel(QStringLiteral("日期:"), this), "Label1");
    dateEdit_ = ui::Named(new ui::DateEdit(source, "DiaryDate", this), "DBDateEdit1");
    auto* contentLabel = ui::Named(new QLabel(QStringLiteral("内容:"), this), "Label2");
    contentMemo_ = ui::Named(new ui::DBMemo(source, "Content", this), "DBMemo1");
    counterLabel_ = ui::Named(new QLabel(this), "Label3");
    okButton_ = ui::Named(new QPushButton(QStringLiteral("确定(&O)"), this), "BitBtn1");
    cancelButton_ = ui::Named(new QPushButton(QStringLiteral("取消(&C)"), this), "BitBtn2");
    deleteButton_ = ui::Named(new QPushButton(QStringLiteral("删除(&D)"), this), "BitBtn3");

    dateEdit_->setFixedWidth(120);
    // The memo caps its stored content at kDiaryContentBytes, so the counter below shows text
    // measured against the same limit.
    contentMemo_->setMaxBytes(kDiaryContentBytes);
    contentMemo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    contentMemo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    contentMemo_->setMinimumSize(420, 220);
    QPalette blue = counterLabel_->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    counterLabel_->setPalette(blue);

    auto* fields = new QGridLayout;
    fields->addWidget(dateLabel, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    fields->addWidget(dateEdit_, 0, 1, Qt::AlignLeft);
    fields->addWidget(contentLabel, 1, 0, Qt::AlignRight | Qt::AlignTop);
    fields->addWidget(contentMemo_, 1, 1);
    fields->addWidget(counterLabel_, 2, 1);
    fields->setRowStretch(1, 1);
    fields->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(deleteButton_);
    buttons->addStretch();
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    // With auto-default off on every button, none becomes the default, so Enter in the date edit
    // does not press "确定" and close the dialog.
    for (QPushButton* b : {okButton_, cancelButton_, deleteButton_}) b->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 10);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(okButton_, &QPushButton::clicked, this, &TFm_DiaryDetail::onOkClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &TFm_DiaryDetail::reject);
    connect(deleteButton_, &QPushButton::clicked, this, &TFm_DiaryDetail::onDeleteClicked);
    connect(contentMemo_, &QPlainTextEdit::textChanged, this, &TFm_DiaryDetail::showCounter);
    // Filled once here so the counter matches the content already loaded before the first edit
    // fires textChanged.
    showCounter();
    // The window flags are passed again because setParent with a parent alone resets them, which
    // would turn the dialog into a child widget inside the parent.
    if (parent) setParent(parent, windowFlags());
    contentMemo_->setFocus();
}

TFm_DiaryDetail::~TFm_DiaryDetail() = default;

void TFm_DiaryDetail::showCounter() {
    // The counter text comes from the memo's stored text, the same text that is written to the
    // Content field.
    counterLabel_->setText(DiaryCounterText(contentMemo_->storedText()));
}

void TFm_DiaryDetail::onOkClicked() {
    // There is no default case, so a new save result has to be given its own branch here. Only
    // these three results close the dialog.
    switch (book_.save()) {
        case DiaryBook::SaveResult::Saved:
        case DiaryBook::SaveResult::NotWritten:
        case DiaryBook::SaveResult::NothingPending:
            QDialog::accept();
            return;
        case DiaryBook::SaveResult::DateMissing:
        case DiaryBook::SaveResult::KeptEditing:
            // For a missing date or an edit kept open, the focus goes back to the date so the user
            // can change it.
            dateEdit_->setFocus();
            return;
        case DiaryBook::SaveResult::OpenedExisting:
            // After the book has moved to the existing entry of that date, the dialog stays open
            // on it with the focus in its content.
            contentMemo_->setFocus();
            return;
    }
}

void TFm_DiaryDetail::onDeleteClicked() {
    book_.deleteEntry();
    // The dialog closes through QDialog::accept, not reject, so the book's cancel in reject() is
    // not run after the delete.
    QDialog::accept();
}

void TFm_DiaryDetail::reject() {
    // The book's pending edit is dropped before the dialog closes. This runs for "取消", Escape and
    // the window's close button alike.
    book_.cancel();
    QDialog::reject();
}

void ShowDiaryDetail(DiaryBook& book, ui::DataSource* source, QWidget* parent) {
    // The editor lives on the stack, so it is destroyed when exec() returns, even though its
    // constructor gave it a parent.
    TFm_DiaryDetail editor(book, source, parent);
    editor.exec();
}

}  // namespace pelmora::tools
