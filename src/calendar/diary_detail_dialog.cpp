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
    dateLabel = ui::Named(new QLabel(QStringLiteral("日期:"), this), "Label1");
    dateEdit = ui::Named(new ui::DateEdit(source, "DiaryDate", this), "DBDateEdit1");
    contentLabel = ui::Named(new QLabel(QStringLiteral("内容:"), this), "Label2");
    contentMemo = ui::Named(new ui::DBMemo(source, "Content", this), "DBMemo1");
    counterLabel = ui::Named(new QLabel(this), "Label3");
    okButton = ui::Named(new QPushButton(QStringLiteral("确定(&O)"), this), "BitBtn1");
    cancelButton = ui::Named(new QPushButton(QStringLiteral("取消(&C)"), this), "BitBtn2");
    deleteButton = ui::Named(new QPushButton(QStringLiteral("删除(&D)"), this), "BitBtn3");

    dateEdit->setFixedWidth(120);
    contentMemo->setMaxBytes(kDiaryContentBytes);
    contentMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    contentMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    contentMemo->setMinimumSize(420, 220);
    QPalette blue = counterLabel->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    counterLabel->setPalette(blue);

    auto* fields = new QGridLayout;
    fields->addWidget(dateLabel, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    fields->addWidget(dateEdit, 0, 1, Qt::AlignLeft);
    fields->addWidget(contentLabel, 1, 0, Qt::AlignRight | Qt::AlignTop);
    fields->addWidget(contentMemo, 1, 1);
    fields->addWidget(counterLabel, 2, 1);
    fields->setRowStretch(1, 1);
    fields->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(deleteButton);
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    for (QPushButton* b : {okButton, cancelButton, deleteButton}) b->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 10);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(okButton, &QPushButton::clicked, this, &TFm_DiaryDetail::onOkClicked);
    connect(cancelButton, &QPushButton::clicked, this, &TFm_DiaryDetail::reject);
    connect(deleteButton, &QPushButton::clicked, this, &TFm_DiaryDetail::onDeleteClicked);
    connect(contentMemo, &QPlainTextEdit::textChanged, this, &TFm_DiaryDetail::showCounter);
    showCounter();
    if (parent) setParent(parent, windowFlags());
    contentMemo->setFocus();
}

TFm_DiaryDetail::~TFm_DiaryDetail() = default;

void TFm_DiaryDetail::showCounter() {
    counterLabel->setText(DiaryCounterText(contentMemo->storedText()));
}

void TFm_DiaryDetail::onOkClicked() {
    switch (book_.save()) {
        case DiaryBook::SaveResult::Saved:
        case DiaryBook::SaveResult::NotWritten:
        case DiaryBook::SaveResult::NothingPending:
            QDialog::accept();
            return;
        case DiaryBook::SaveResult::DateMissing:
        case DiaryBook::SaveResult::KeptEditing:
            dateEdit->setFocus();
            return;
        case DiaryBook::SaveResult::OpenedExisting:
            contentMemo->setFocus();
            return;
    }
}

void TFm_DiaryDetail::onDeleteClicked() {
    book_.deleteEntry();
    QDialog::accept();
}

void TFm_DiaryDetail::reject() {
    book_.cancel();
    QDialog::reject();
}

void ShowDiaryDetail(DiaryBook& book, ui::DataSource* source, QWidget* parent) {
    TFm_DiaryDetail editor(book, source, parent);
    editor.exec();
}

}  // namespace pelmora::tools
