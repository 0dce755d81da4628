#pragma once
// The vault's search dialog TFm_PassSearch "密码查询": the texts "帐户", "标题" and "网址"; Enter
// moves to the next field. The vault window keeps the texts of a confirmed search.

#include <QDialog>

#include "vault/password_vault.h"

class QLineEdit;
class QPushButton;

namespace pelmora::tools {

class TFm_PassSearch final : public QDialog {
    Q_OBJECT
public:
    explicit TFm_PassSearch(QWidget* owner = nullptr);

    VaultSearch texts() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* accountEdit_;
    QLineEdit* titleEdit_;
    QLineEdit* addressEdit_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};

}  // namespace pelmora::tools
