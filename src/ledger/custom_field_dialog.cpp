/*
 * Edits the five custom-field settings of one user in a modal dialog. The constructor loads the
 * stored settings into one row per field: a name edit, a 显示 box and a type combo. 确定 collects the
 * rows back into settings, saves them and lets the open ledger window apply them.
 * ShowCustomFieldSettings keeps at most one such dialog open through g_open.
 */
#include "ledger/custom_field_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "ledger/ledger_window.h"
#include "storage/app_state.h"
#include "storage/catalogue.h"
#include "ui/controls/db_edit.h"
#include "ui/form_parts.h"
#include "ui/form_style.h"
#include "ui/named_widgets.h"

namespace pelmora::ledger {

namespace {
// Points at the dialog while its exec runs. QPointer returns to null when the stack dialog is
// destroyed, so a later call opens a new one.
QPointer<TFm_CustomField> g_open;
// Ordinal captions for the field labels, one per custom field, indexed by field position.
const QString kOrdinals[] = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
                             QStringLiteral("五")};
}  // namespace

TFm_CustomField::TFm_CustomField(int userNum, QWidget* parent)
    : QDialog(parent, ui::kDialogFlags), userNum_(userNum) {
    setObjectName(QStringLiteral("Fm_CustomField"));
    setWindowTitle(QStringLiteral("收支自定义字段设置"));
    setFont(ui::FormFont());
    const CustomFieldSettings settings = LoadCustomFieldSettings(userNum);
    auto* grid = new QGridLayout;
    for (int i = 0; i < kCustomFieldCount; ++i) {
        const CustomFieldSetting& f = settings.fields[size_t(i)];
        auto* name =
            ui::Named(new ui::DBEdit(this), ("Edt_FieldName" + std::to_string(i + 1)).c_str());
        // Limits the name to the byte width of its CustomSet column, FieldName1 for the first row.
        name->setMaxBytes(storage::textFieldSize("CustomSet", "FieldName" + std::to_string(i + 1)));
        name->setText(f.name);
        nameEdits_[i] = name;
        shownBoxes_[i] = ui::Named(new QCheckBox(QStringLiteral("显示"), this), ("CB_Visible" + std::to_string(i + 1)).c_str());
        shownBoxes_[i]->setChecked(f.visible);
        typeBoxes_[i] = ui::Named(new QComboBox(this), ("CB_Type" + std::to_string(i + 1)).c_str());
        // Each item carries its stored type code, so currentData gives the code back on save. Any
        // stored type other than the number code selects text.
        typeBoxes_[i]->addItem(QStringLiteral("字符串型"), kCustomFieldText);
        typeBoxes_[i]->addItem(QStringLiteral("数值型"), kCustomFieldNumber);
        typeBoxes_[i]->setCurrentIndex(f.type == kCustomFieldNumber ? 1 : 0);
        grid->addWidget(new QLabel(QStringLiteral("自定义字段%1名称").arg(kOrdinals[i]), this), i, 0);
        grid->addWidget(nameEdits_[i], i, 1);
        grid->addWidget(shownBoxes_[i], i, 2);
        grid->addWidget(new QLabel(QStringLiteral("类型"), this), i, 3);
        grid->addWidget(typeBoxes_[i], i, 4);
    }
    QPushButton* ok = ui::NamedButton(this, "BitBtn1", QStringLiteral("确定"));
    QPushButton* cancel = ui::NamedButton(this, "BitBtn2", QStringLiteral("取消"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(ui::ButtonRow({ok, cancel}));
    connect(ok, &QPushButton::clicked, this, &TFm_CustomField::onOkClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    ui::EnterMovesFocus(this);
}

void TFm_CustomField::onOkClicked() {
    CustomFieldSettings settings;
    for (int i = 0; i < kCustomFieldCount; ++i) {
        CustomFieldSetting& f = settings.fields[size_t(i)];
        f.name = nameEdits_[i]->text();
        f.visible = shownBoxes_[i]->isChecked();
        f.type = typeBoxes_[i]->currentData().toInt();
    }
    // On a failed save the dialog stays open with the user's input.
    if (!SaveCustomFieldSettings(userNum_, settings)) return;
    // A ledger window is told to reapply the settings only when one exists.
    if (TFm_Quorvex* ledger = Fm_Quorvex()) ledger->applyCustomFieldSettings();
    accept();
}

void ShowCustomFieldSettings(QWidget* parent) {
    if (g_open) {
        g_open->raise();
        g_open->activateWindow();
        return;
    }
    TFm_CustomField dialog(appState().CurrentUserNum, parent);
    g_open = &dialog;
    dialog.exec();
}

}  // namespace pelmora::ledger
