/*
 * Builds the two note dialogs on top of a NoteBook. TFm_AddNote fills its controls from a stored
 * note or from defaults, keeps a live count under the rich editor, and on OK hands a NoteFields to
 * saveNote. TFm_NoteSetPass passes its three typed passwords to setPassword. Both leave the checks
 * to NoteBook and close only when it reports success, so a refused entry keeps the dialog open
 * with its input. The Show functions run each dialog modally as a stack object.
 */
#include "documents/note_dialogs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/gbk.h"
#include "documents/widgets/rich_editor.h"
#include "platform/seams.h"
#include "storage/catalogue.h"
#include "ui/controls/db_edit.h"
#include "ui/form_style.h"

namespace pelmora::tools {

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Without auto-default, Enter typed into an edit or the editor does not trigger these buttons
    // through Qt's auto-default rule.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* edit(QWidget* parent, const char* name, bool masked = false) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (masked) e->setEchoMode(QLineEdit::Password);
    return e;
}

}  // namespace

TFm_AddNote::TFm_AddNote(NoteBook& book, int recordId, int category, QWidget* parent)
    : QDialog(parent, ui::kSizableDialogFlags), book_(book), recordId_(recordId) {
    setObjectName(QStringLiteral("Fm_AddNote"));
    setWindowTitle(QStringLiteral("家庭记事维护"));
    setFont(ui::FormFont());
    auto* subject = new ui::DBEdit(this);
    subject->setObjectName(QStringLiteral("Edt_Subject"));
    // Caps the subject at the declared size of the Subject column in the notes table.
    subject->setMaxBytes(storage::textFieldSize(kNoteTable, "Subject"));
    subjectEdit_ = subject;
    dateEdit_ = new QDateEdit(this);
    dateEdit_->setObjectName(QStringLiteral("Edt_Date"));
    dateEdit_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dateEdit_->setCalendarPopup(true);
    propertyBox_ = new QComboBox(this);
    propertyBox_->setObjectName(QStringLiteral("Cmb_Property"));
    propertyBox_->setEditable(true);
    propertyBox_->addItems({QStringLiteral("重要记事"), QStringLiteral("一般记事")});
    categoryBox_ = new QComboBox(this);
    categoryBox_->setObjectName(QStringLiteral("Cmb_NoteType"));
    engine::Dataset& types = book_.categories();
    // Each item shows a category's TypeName and carries its RecordID as item data, which findData
    // below and onOkClicked read back. Names are GBK bytes, and a null name gives an empty
    // caption.
    for (int pos = 0; pos < types.recordCount(); ++pos) {
        const engine::Value id = types.valueAt(pos, types.fieldIndex("RecordID"));
        const engine::Value name = types.valueAt(pos, types.fieldIndex("TypeName"));
        categoryBox_->addItem(name.isNull() ? QString() : gbk::toUnicode(name.bytes()), int(id.intValue()));
    }
    richEditor_ = new TRichEditor(this);
    countLabel_ = new QLabel(this);
    countLabel_->setObjectName(QStringLiteral("Lbl_Count"));

    engine::Dataset& notes = book_.notes();
    // Only an id found in the loaded notes opens that note. An id of 0 or an unknown id takes the
    // new-note branch, which sets recordId_ to 0 so that OK saves a new note.
    if (recordId_ && notes.locate("RecordID", engine::Value(recordId_))) {
        subjectEdit_->setText(notes.field("Subject").asString());
        dateEdit_->setDate(notes.field("NodeDate").asDate());
        propertyBox_->setEditText(notes.field("Property").asString());
        // The note's stored category replaces the one passed in, so an existing note opens in its
        // own group.
        category = notes.field("NoteType").asInteger();
        richEditor_->setContent(QByteArray::fromStdString(notes.field("Content").asBytes()));
    } else {
        // The date starts at today through the platform clock, and the property starts empty.
        recordId_ = 0;
        dateEdit_->setDate(platform::clock().today());
        propertyBox_->setEditText(QString());
    }
    // findData returns -1 for a category that is not in the list, and that index leaves the box
    // with nothing selected.
    categoryBox_->setCurrentIndex(categoryBox_->findData(category));
    // The count is redone on every edit; the direct call sets it for the loaded text.
    connect(richEditor_, &TRichEditor::textChanged, this, &TFm_AddNote::updateCount);
    updateCount();

    auto* ok = button(this, "BitBtn1", QStringLiteral("确定(&O)"));
    auto* cancel = button(this, "BitBtn2", QStringLiteral("取消(&C)"));
    connect(ok, &QPushButton::clicked, this, &TFm_AddNote::onOkClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("主题"), subjectEdit_);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("日期"), this));
    row->addWidget(dateEdit_);
    row->addWidget(new QLabel(QStringLiteral("性质"), this));
    row->addWidget(propertyBox_);
    row->addWidget(new QLabel(QStringLiteral("所在分组"), this));
    row->addWidget(categoryBox_, 1);
    fields->addRow(row);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(countLabel_, 1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(richEditor_, 1);
    layout->addLayout(buttons);
    resize(640, 480);
}

void TFm_AddNote::updateCount() {
    QString text = richEditor_->plainText();
    // Line breaks are widened to CRLF before counting, so "a\nb" reaches NoteWordCountText as
    // "a\r\nb".
    text.replace(u'\n', QStringLiteral("\r\n"));
    countLabel_->setText(NoteWordCountText(text));
}

void TFm_AddNote::onOkClicked() {
    NoteFields f;
    f.subject = subjectEdit_->text();
    f.date = dateEdit_->date();
    f.property = propertyBox_->currentText();
    // Gives 0 when no category is selected, since an empty data value converts to 0.
    f.category = categoryBox_->currentData().toInt();
    f.content = richEditor_->content();
    // saveNote refuses a missing subject and reports its own failures. On false the dialog stays
    // open with everything typed.
    if (book_.saveNote(recordId_, f)) accept();
}

TFm_NoteSetPass::TFm_NoteSetPass(NoteBook& book, int categoryId, QWidget* parent)
    : QDialog(parent, ui::kDialogFlags), book_(book), categoryId_(categoryId) {
    setObjectName(QStringLiteral("Fm_NoteSetPass"));
    setWindowTitle(QStringLiteral("设置访问密码"));
    setFont(ui::FormFont());
    oldPasswordEdit_ = edit(this, "Edt_OldPass", true);
    newPasswordEdit_ = edit(this, "Edt_NewPass", true);
    confirmEdit_ = edit(this, "Edt_Confirm", true);
    auto* note = new QLabel(
        QStringLiteral("注意:如果要修改密码,则必须提供旧密码,如果没有设置\n旧密码,刚不需要输入旧密码"), this);
    auto* ok = button(this, "BitBtn1", QStringLiteral("确定(&O)"));
    auto* cancel = button(this, "BitBtn2", QStringLiteral("取消(&C)"));
    connect(ok, &QPushButton::clicked, this, &TFm_NoteSetPass::onOkClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("输入旧密码"), oldPasswordEdit_);
    form->addRow(QStringLiteral("输入新密码"), newPasswordEdit_);
    form->addRow(QStringLiteral("确认新密码"), confirmEdit_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addLayout(buttons);
}

void TFm_NoteSetPass::onOkClicked() {
    const NoteBook::PasswordResult r =
        book_.setPassword(categoryId_, oldPasswordEdit_->text(), newPasswordEdit_->text(), confirmEdit_->text());
    // Any other result keeps the dialog open, so the user can correct the entries and try again.
    if (r == NoteBook::PasswordResult::Saved) accept();
}

bool ShowNoteEditor(NoteBook& book, int recordId, int category, QWidget* parent) {
    // The dialog lives on the stack and is destroyed as soon as exec returns.
    TFm_AddNote dialog(book, recordId, category, parent);
    return dialog.exec() == QDialog::Accepted;
}

void ShowNotePasswordDialog(NoteBook& book, int categoryId, QWidget* parent) {
    TFm_NoteSetPass dialog(book, categoryId, parent);
    dialog.exec();
}

}  // namespace pelmora::tools
