#pragma once
// The About box TFm_About.

#include <QDialog>
#include <QFont>

class QLabel;
class QPushButton;

namespace pelmora::shell {

// Caption AppTitle, client area 330 × 190: the product's picture and name, the application
// version (set when shown), the maker's web address and contact e-mail address, and "确定".
// Pointing at an address makes it bold and italic with a hand cursor; clicking the web address
// opens it, clicking the e-mail address opens "mailto:" + the address, both through the
// launcher seam.
class TFm_About final : public QDialog {
    Q_OBJECT
public:
    explicit TFm_About(QWidget* parent = nullptr);

    static QString webAddress();
    static QString mailAddress();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* logo_;
    QLabel* productLabel_;
    QLabel* versionLabel_;
    QLabel* webLabel_;
    QLabel* mailLabel_;
    QPushButton* okButton_;
    // The font of the address being pointed at, restored when the pointer leaves it.
    QFont normalAddressFont_;
};

// Shows the About box modally over `parent` and frees it.
void ShowAboutBox(QWidget* parent = nullptr);

}  // namespace pelmora::shell
