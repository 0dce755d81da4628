/*
 * Copies a password with a mark that clipboard managers honour, and empties both clipboards when
 * the vault closes.
 */
#include "vault/secret_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace pelmora::tools {

bool CopySecretText(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (text.isEmpty() || !clipboard) return false;
    auto* data = new QMimeData;
    data->setText(text);
    data->setData(QString::fromLatin1(kPasswordManagerHintType),
                  QByteArray(kPasswordManagerHintSecret));
    // The clipboard takes ownership of the MIME data, so it is not deleted here.
    clipboard->setMimeData(data, QClipboard::Clipboard);
    return true;
}

void ClearClipboards() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return;
    clipboard->clear(QClipboard::Clipboard);
    // Only systems that support a selection have one to clear.
    if (clipboard->supportsSelection()) clipboard->clear(QClipboard::Selection);
}

}  // namespace pelmora::tools
