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
      Image1(new QLabel(this)),
      Label1(new QLabel(this)),
      Label2(new QLabel(this)),
      Label3(new QLabel(this)),
      Label4(new QLabel(this)),
      BitBtn1(new QPushButton(QStringLiteral("确定"), this)) {
    setObjectName(QStringLiteral("Fm_About"));
    setWindowTitle(AppTitle);
    setFont(FormFont());
    setFixedSize(330, 190);

    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(16, 20, 64, 64);
    Image1->setPixmap(ProductMark(QSize(64, 64)));

    Label1->setObjectName(QStringLiteral("Label1"));
    QFont nameFont = FormFont(12);
    nameFont.setBold(true);
    Label1->setFont(nameFont);
    Label1->setText(QStringLiteral("Pelmora 个人理财系统"));
    Label1->setGeometry(96, 20, 220, 24);

    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(96, 50, 220, 18);

    const struct {
        QLabel* label;
        const char* name;
        QString text;
        int top;
    } addresses[] = {
        {Label3, "Label3", webAddress(), 82},
        {Label4, "Label4", mailAddress(), 104},
    };
    for (const auto& a : addresses) {
        a.label->setObjectName(QString::fromLatin1(a.name));
        a.label->setTextFormat(Qt::PlainText);
        a.label->setText(a.text);
        a.label->setStyleSheet(QStringLiteral("color: #1a3fa0;"));
        a.label->setGeometry(96, a.top, 220, 18);
        a.label->installEventFilter(this);
    }

    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(125, 148, 80, 27);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

QString TFm_About::webAddress() { return QStringLiteral("https://www.pelmora.example"); }

QString TFm_About::mailAddress() { return QStringLiteral("support@pelmora.example"); }

void TFm_About::showEvent(QShowEvent* event) {
    Label2->setText(QStringLiteral("版本 ") + storage::GetAppVersion());
    QDialog::showEvent(event);
}

bool TFm_About::eventFilter(QObject* watched, QEvent* event) {
    auto* label = qobject_cast<QLabel*>(watched);
    if (label != Label3 && label != Label4) return QDialog::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::Enter: {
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
                    label == Label3 ? label->text() : QStringLiteral("mailto:") + label->text();
                OpenAddress(url);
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
