#pragma once
// The distribution dialog TFm_CutAMelon ("股市分红") of the holdings window: one holding of the
// window's account chosen by name, the date, and any of cash (分红), bonus shares (送股) and
// rights shares (配股) per 10 shares with their totals, which follow every change of an amount
// or of the holding chosen. OK writes the distribution through stock_dividend.h: nothing is
// written before, and a failure keeps the dialog open with what was typed.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;

namespace pelmora::ui {
class DateEdit;
}  // namespace pelmora::ui

namespace pelmora::securities {

class StockHoldBook;

class TFm_CutAMelon final : public QDialog {
    Q_OBJECT
public:
    // The holdings `book` shows are offered; choosing one makes it the book's current holding.
    explicit TFm_CutAMelon(StockHoldBook& book, QWidget* owner = nullptr);

    // The code of the holding written to by OK; empty until then.
    QString writtenCode() const { return written_; }

private:
    QGroupBox* buildKindGroup();
    void onHoldingChosen(int index);
    void onKindToggled();
    void computeTotals();
    void onOkClicked();

    StockHoldBook& book_;
    QString written_;
    QComboBox* holdingCombo_;
    QLineEdit* codeEdit_;
    QLineEdit* countEdit_;
    ui::DateEdit* dateEdit_;
    QCheckBox* cashBox_;
    QCheckBox* bonusBox_;
    QCheckBox* rightsBox_;
    QLineEdit* cashEdit_;
    QLineEdit* cashTotalEdit_;
    QLineEdit* bonusEdit_;
    QLineEdit* bonusTotalEdit_;
    QLineEdit* rightsEdit_;
    QLineEdit* rightsTotalEdit_;
    QLineEdit* rightsPriceEdit_;
};

// "分红(&M)" of the holdings window: the dialog for the window's account, modal; after a write
// the open securities windows follow (HoldingsWritten). Nothing when the holdings window is not
// open.
void ShowCutAMelon(QWidget* owner = nullptr);

}  // namespace pelmora::securities
