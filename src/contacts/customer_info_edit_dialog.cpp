/*
 * Builds the contact editor as a grid of data-bound controls over the window's contacts source, so
 * every edit goes straight into the current row of the address book's contact set. The place
 * helper lays out two label-and-control pairs per grid line and gives wide controls a line of
 * their own. Each button forwards to the address book. OK closes only when confirmContact
 * succeeds. Save-and-add leaves the dialog open for the next entry. Prior and next step through
 * rows, and the bound controls follow. Any exit other than acceptance cancels the pending contact
 * in done().
 */
#include "contacts/customer_info_edit_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/controls/date_edit.h"
#include "ui/controls/db_combo.h"
#include "ui/controls/db_edit.h"
#include "ui/data_source.h"
#include "ui/form_style.h"
#include "ui/named_widgets.h"

namespace pelmora::contacts {

namespace {

// The mobile phone and the fax accept 20 characters, as their boxes always did.
constexpr int kShortPhoneBytes = 20;

}  // namespace

// contacts and groups must be non-null. groups is read only for its data set, which feeds the
// group drop-down.
TFm_CustomerInfoEdit::TFm_CustomerInfoEdit(AddressBook& book, ui::DataSource* contacts,
                                           ui::DataSource* groups, QWidget* owner)
    : QDialog(owner, ui::kDialogFlags), book_(book) {
    setObjectName(QStringLiteral("Fm_CustomerInfoEdit"));
    setWindowTitle(QStringLiteral("通讯录管理"));
    setFont(ui::FormFont());

    auto* grid = new QGridLayout;
    int row = 0, column = 0;
    // Two label-and-control pairs per line; `wide` takes a whole line.
    auto place = [&](const QString& caption, QWidget* control, bool wide = false) {
        // A wide control that would start mid-line moves to the next line. If one came at column
        // 2, the right half of that line would stay empty.
        if (wide && column != 0) {
            ++row;
            column = 0;
        }
        auto* label = new QLabel(caption, this);
        label->setBuddy(control);
        grid->addWidget(label, row, column);
        // A narrow control takes grid column 1 or 3; a wide one spans columns 1 to 3.
        grid->addWidget(control, row, column + 1, 1, wide ? 3 : 1);
        // Setting 4 for a wide control makes the check below wrap, so the next pair starts a new
        // line.
        column = wide ? 4 : column + 2;
        if (column >= 4) {
            ++row;
            column = 0;
        }
    };
    // maxBytes 0 leaves the edit's own limit unchanged; only the phone and fax boxes pass a limit.
    auto edit = [this, contacts](const char* name, const char* field, int maxBytes = 0) {
        auto* e = ui::Named(new ui::DBEdit(contacts, field, this), name);
        if (maxBytes > 0) e->setMaxBytes(maxBytes);
        return e;
    };
    // An edit with its "…" button beside it, which runs `open`.
    auto withLink = [this](ui::DBEdit* e, const char* name, auto open) {
        auto* box = new QWidget(this);
        auto* line = new QHBoxLayout(box);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(2);
        auto* button = ui::Named(new QToolButton(box), name);
        // The dialog is the context object, so the link button's action is disconnected when the
        // dialog is destroyed.
        connect(button, &QToolButton::clicked, this, open);
        button->setText(QStringLiteral("…"));
        button->setToolTip(QStringLiteral("打开该网站"));
        line->addWidget(e);
        line->addWidget(button);
        return box;
    };

    nameEdit_ = edit("Edt_UserName", "UserName");
    place(QStringLiteral("姓名"), nameEdit_);
    auto* sex = ui::Named(new ui::DBLookupComboBox(contacts, "PersonSex", this), "Cmb_PersonSex");
    // The combo stores SexNum in PersonSex and shows the matching SexName from the book's sexes
    // set.
    sex->setListSource(&book_.sexes(), "SexNum", "SexName");
    place(QStringLiteral("性别"), sex);
    place(QStringLiteral("生日"),
          ui::Named(new ui::DateEdit(contacts, "PersonBirth", this), "Edt_PersonBirth"));
    auto* group = ui::Named(new ui::DBLookupComboBox(contacts, "GroupID", this), "Cmb_GroupID");
    // The list comes from the same group set that the window's tree shows, so a group added there
    // is offered here.
    group->setListSource(groups->dataSet(), "GroupID", "GroupName");
    place(QStringLiteral("用户分组"), group);
    place(QStringLiteral("手机"),
          edit("Edt_PersonMobilePhone", "PersonMobilePhone", kShortPhoneBytes));
    place(QStringLiteral("QQ"), edit("Edt_PersonOICQ", "PersonOICQ"));
    place(QStringLiteral("MSN"), edit("Edt_PersonMSN", "PersonMSN"));
    place(QStringLiteral("家庭电话"), edit("Edt_HomePhone1", "HomePhone1"));
    place(QStringLiteral("家庭电话2"), edit("Edt_HomePhone2", "HomePhone2"));
    place(QStringLiteral("单位电话"), edit("Edt_CorpPhone1", "CorpPhone1"));
    place(QStringLiteral("单位电话2"), edit("Edt_CorpPhone2", "CorpPhone2"));
    place(QStringLiteral("传真"), edit("Edt_CorpFax", "CorpFax", kShortPhoneBytes));
    place(QStringLiteral("邮编"), edit("Edt_HomeZipCode", "HomeZipCode"));
    place(QStringLiteral("EMail"),
          withLink(edit("Edt_EMail", "EMail"), "Btn_EMail", [this] { book_.sendMail(); }));
    place(QStringLiteral("单位名称"), edit("Edt_CorpName", "CorpName"), true);
    place(QStringLiteral("地址"), edit("Edt_CorpAddress", "CorpAddress"), true);
    place(QStringLiteral("主页"),
          withLink(edit("Edt_CorpHomePage", "CorpHomePage"), "Btn_HomePage",
                   [this] { book_.openHomePage(); }),
          true);
    // Each label is ownFieldCaption(n), read once at construction. A caption renamed while the
    // editor is open shows only the next time it opens.
    for (int n = 1; n <= 4; ++n) {
        const std::string field = "CustomField" + std::to_string(n);
        auto* e = new ui::DBEdit(contacts, field, this);
        e->setObjectName(QStringLiteral("Edt_CustomField%1").arg(n));
        place(book_.ownFieldCaption(n), e);
    }
    place(QStringLiteral("备注"),
          ui::Named(new ui::DBMemo(contacts, "Remark", this), "Memo_Remark"), true);

    // The object names BitBtn1 to BitBtn5 follow creation order, not the order of the button row
    // below.
    okButton_ = ui::NamedButton(this, "BitBtn1", QStringLiteral("确定(&O)"));
    cancelButton_ = ui::NamedButton(this, "BitBtn2", QStringLiteral("取消(&C)"));
    saveAndAddButton_ = ui::NamedButton(this, "BitBtn3", QStringLiteral("保存并添加(&A)"));
    priorButton_ = ui::NamedButton(this, "BitBtn4", QStringLiteral("上一条(&P)"));
    nextButton_ = ui::NamedButton(this, "BitBtn5", QStringLiteral("下一条(&N)"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(priorButton_);
    buttons->addWidget(nextButton_);
    buttons->addStretch();
    buttons->addWidget(saveAndAddButton_);
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(okButton_, &QPushButton::clicked, this, &TFm_CustomerInfoEdit::onOkClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveAndAddButton_, &QPushButton::clicked, this,
            &TFm_CustomerInfoEdit::onSaveAndAddClicked);
    connect(priorButton_, &QPushButton::clicked, this, &TFm_CustomerInfoEdit::onPriorClicked);
    connect(nextButton_, &QPushButton::clicked, this, &TFm_CustomerInfoEdit::onNextClicked);
}

TFm_CustomerInfoEdit::~TFm_CustomerInfoEdit() = default;

void TFm_CustomerInfoEdit::onOkClicked() {
    // When confirmContact fails the editor stays open on the same row.
    if (book_.confirmContact()) accept();
}

void TFm_CustomerInfoEdit::onSaveAndAddClicked() {
    // After a successful save-and-add, focus returns to the name box so the next contact can be
    // typed at once; the dialog stays open.
    if (book_.saveAndAdd()) nameEdit_->setFocus();
}

// Moves the shared contact set; every bound control shows the new row because all of them read
// from that one source.
void TFm_CustomerInfoEdit::onPriorClicked() { book_.step(-1); }

void TFm_CustomerInfoEdit::onNextClicked() { book_.step(1); }

void TFm_CustomerInfoEdit::done(int result) {
    // Cancel, Escape and the close box reach here through reject(). Accepted results come only
    // after confirmContact succeeded, so they keep the row.
    if (result != QDialog::Accepted) book_.cancelContact();
    QDialog::done(result);
}

}  // namespace pelmora::contacts
