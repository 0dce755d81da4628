/*
 * Builds the fixed-size About box with absolute positions and fills in the version text each time
 * the box is shown. The dialog filters the events of its two address labels: it highlights the
 * pointed-at label and opens its address on a left click. ShowAboutBox runs the box modally on the
 * stack.
 */
#include "shell/about_dialog.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "platform/seams.h"
#include "storage/app_state.h"
#include "shell/artwork.h"
#include "shell/main_window_logic.h"
#include "storage/table_access.h"

namespace pelmora::shell {

TFm_About::TFm_About(QWidget* parent)
    : QDialog(parent, ui::kDialogFlags),
      logo_(new QLabel(this)),
      productLabel_(new QLabel(this)),
      versionLabel_(new QLabel(this)),
      webLabel_(new QLabel(this)),
      mailLabel_(new QLabel(this)),
      okButton_(new QPushButton(QStringLiteral("确定"), this)) {
    setObjectName(QStringLiteral("Fm_About"));
    setWindowTitle(AppTitle);
    setFont(FormFont());
    setFixedSize(330, 190);

    logo_->setObjectName(QStringLiteral("Image1"));
    logo_->setGeometry(16, 20, 64, 64);
    logo_->setPixmap(ProductMark(QSize(64, 64)));

    productLabel_->setObjectName(QStringLiteral("Label1"));
    QFont nameFont = FormFont(12);
    nameFont.setBold(true);
    productLabel_->setFont(nameFont);
    productLabel_->setText(QStringLiteral("Pelmora 个人理财系统"));
    productLabel_->setGeometry(96, 20, 220, 24);

    versionLabel_->setObjectName(QStringLiteral("Label2"));
    versionLabel_->setGeometry(96, 50, 220, 18);

    // Both address labels are set up the same way; plain text format shows the address exactly as
    // given, and each label sends its events to this dialog's eventFilter.
    const struct {
        QLabel* label;
        const char* name;
        QString text;
        int top;
    } addresses[] = {
        {webLabel_, "Label3", webAddress(), 82},
        {mailLabel_, "Label4", mailAddress(), 104},
    };
    for (const auto& a : addresses) {
        a.label->setObjectName(QString::fromLatin1(a.name));
        a.label->setTextFormat(Qt::PlainText);
        a.label->setText(a.text);
        a.label->setStyleSheet(QStringLiteral("color: #1a3fa0;"));
        a.label->setGeometry(96, a.top, 220, 18);
        a.label->installEventFilter(this);
    }

    okButton_->setObjectName(QStringLiteral("BitBtn1"));
    okButton_->setGeometry(125, 148, 80, 27);
    okButton_->setDefault(true);
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
}

QString TFm_About::webAddress() { return QStringLiteral("https://www.pelmora.example"); }

QString TFm_About::mailAddress() { return QStringLiteral("support@pelmora.example"); }

void TFm_About::showEvent(QShowEvent* event) {
    // The version is read on every show rather than once at construction.
    versionLabel_->setText(QStringLiteral("版本 ") + storage::GetAppVersion());
    QDialog::showEvent(event);
}

bool TFm_About::eventFilter(QObject* watched, QEvent* event) {
    auto* label = qobject_cast<QLabel*>(watched);
    // Events of any other watched object go straight to the base class.
    if (label != webLabel_ && label != mailLabel_) return QDialog::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::Enter: {
            // One saved font serves both labels: it is stored on Enter and put back on Leave,
            // which works because the pointer is over only one label at a time.
            normalAddressFont_ = label->font();
            QFont font = label->font();
            font.setBold(true);
            font.setItalic(true);
            label->setFont(font);
            label->setCursor(Qt::PointingHandCursor);
            break;
        }
        case QEvent::Leave:
            label->setFont(normalAddressFont_);
            label->unsetCursor();
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                const QString url =
                    label == webLabel_ ? label->text() : QStringLiteral("mailto:") + label->text();
                OpenAddress(url);
                // Returning true consumes the left-button release so the label handles it no
                // further; other buttons fall through to the base class.
                return true;
            }
            break;
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}

void ShowAboutBox(QWidget* parent) {
    TFm_About box(parent);
    box.exec();
}

}  // namespace pelmora::shell
