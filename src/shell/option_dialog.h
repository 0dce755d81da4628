#pragma once
// The options dialog TFm_Option (caption "选项"): four pages "系统", "用户信息", "界面皮肤" and
// "背景图片", buttons "确定" and "取消". The stored values are loaded when it is first shown;
// what the controls do is OptionSettings (shell/options.h).
//
// Object names, for tests and for the main window: the tab widget "PageControl1" with the pages
// "TabSheet1" to "TabSheet4"; on "系统" the check boxes "CB_AutoStart", "CB_ExitTip",
// "CB_MainFormMax", "CB_ShowStock", "CB_FormMin", "CB_BackRight", "CB_ShowBase",
// "CB_ShowBaseBar", "CB_ShowTools", "CB_ShowToolsBar", "CB_TrayOn" and the edits "Edt_HotKey"
// and "Edt_LockMinute"; on "用户信息" the edits "Edt_UserName", "Edt_LoginName",
// "Edt_DataFile", "Edt_AutoBackPath", the button "Btn_AutoBackPath" and the check box
// "CB_ExitAutoBackUp"; on "界面皮肤" the radio buttons "RB_SkinNone" (no skin) and "RB_Skin0"
// to "RB_Skin5", the preview "Img_Skin" and the button "Btn_SetSkin"; on "背景图片" the edit
// "Edt_BackGround", the button "Btn_BackGround", the preview "Img_BackGround", the list
// "CMB_BackGroundMode" and the button "Btn_DeleteBackGround"; the buttons "BitBtn1" ("确定")
// and "BitBtn2" ("取消").

#include <QDialog>
#include <map>

#include "shell/options.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace pelmora::shell {

class TFm_Option final : public QDialog {
    Q_OBJECT
public:
    // `target` receives what the dialog changes on the main window at once and must outlive
    // the dialog.
    explicit TFm_Option(OptionTarget& target, QWidget* parent = nullptr);
    ~TFm_Option() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildSystemPage();
    QWidget* buildUserPage();
    QWidget* buildSkinPage();
    QWidget* buildBackgroundPage();
    QCheckBox* addCheckBox(QWidget* page, const char* name, const QString& caption);

    void FormShow();
    OptionValues values() const;
    void showSkinPreview(int skinIndex);
    void showBackgroundPreview(const QString& file);

    void onOkClicked();
    void onAutoBackupPathClicked();
    void onSetSkinClicked();
    void onBackgroundClicked();
    void onDeleteBackgroundClicked();

    OptionTarget& target_;
    OptionSettings settings_;
    bool loaded_ = false;

    QTabWidget* pages_;
    std::map<QString, QCheckBox*> boxes_;
    QLineEdit* hotKeyEdit_;
    QLineEdit* lockMinuteEdit_;
    QLineEdit* userNameEdit_;
    QLineEdit* loginNameEdit_;
    QLineEdit* dataFileEdit_;
    QLineEdit* autoBackupPathEdit_;
    QButtonGroup* skinGroup_;
    QLabel* skinPreview_;
    QLineEdit* backgroundEdit_;
    QLabel* backgroundPreview_;
    QComboBox* backgroundModeBox_;
};

// Opens the options dialog modally over the main window, applying what it changes there.
void ShowOptionDialog();

}  // namespace pelmora::shell
