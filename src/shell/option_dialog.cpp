/*
 * Builds the options dialog's four tab pages in the constructor, keeping pointers to the edits and
 * a map of check boxes keyed by name. The first time the dialog is shown, it fills them from
 * OptionSettings::load. "确定" collects every control into an OptionValues through values() and
 * passes it to OptionSettings::confirm, which decides whether the dialog closes. The skin's "设置"
 * and "删除背景" apply their change to the OptionTarget at once, so "取消" does not undo them. The
 * single settings_ member lives as long as the dialog, so the user table it loads on first show is
 * the one confirm later checks and writes.
 */
#include "shell/option_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/file_dialogs.h"
#include "platform/seams.h"
#include "shell/artwork.h"
#include "shell/main_window_logic.h"
#include "shell/main_window.h"
#include "shell/skin_preview.h"
#include "storage/app_state.h"
#include "ui/controls/number_input.h"
#include "ui/folder_browser.h"

namespace pelmora::shell {
namespace {

// The skin preview is rendered at this size, and background pictures are scaled down to fit inside
// this box.
const QSize kSkinPreviewSize(240, 170);
const QSize kBackgroundPreviewSize(240, 170);

// The read-only hot-key edit: every key pressed rebuilds its text by HotKeyCaptureText. It
// takes every key combination ahead of the dialog's shortcuts; Tab still moves on.
class HotKeyEdit final : public QLineEdit {
public:
    explicit HotKeyEdit(QWidget* parent) : QLineEdit(parent) { setReadOnly(true); }

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::ShortcutOverride) {
            e->accept();
            return true;
        }
        return QLineEdit::event(e);
    }
    // A key outside A to Z sets the text to empty, so pressing Shift alone after "CTRL+F" clears
    // the edit. Because the event is accepted here without calling the base class, Enter also
    // clears the edit instead of pressing the default "确定".
    void keyPressEvent(QKeyEvent* e) override {
        setText(HotKeyCaptureText(e->modifiers(), e->key()));
        e->accept();
    }
};

// The "..." browse button placed beside an edit; the fixed width stops it stretching in its grid
// column.
QPushButton* ellipsisButton(QWidget* parent, const char* name) {
    auto* button = new QPushButton(QStringLiteral("..."), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedWidth(28);
    return button;
}

QLineEdit* namedEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// Maps a skin index to the radio button's object name: -1 gives "RB_SkinNone", 3 gives "RB_Skin3".
QString skinButtonName(int skinIndex) {
    return skinIndex < 0 ? QStringLiteral("RB_SkinNone")
                         : QStringLiteral("RB_Skin") + QString::number(skinIndex);
}

}  // namespace

// Creates widgets only; no stored value is read until the first showEvent.
TFm_Option::TFm_Option(OptionTarget& target, QWidget* parent)
    : QDialog(parent, ui::kDialogFlags),
      target_(target),
      pages_(new QTabWidget(this)) {
    setObjectName(QStringLiteral("Fm_Option"));
    setWindowTitle(QStringLiteral("选项"));
    setFont(FormFont());

    pages_->setObjectName(QStringLiteral("PageControl1"));
    pages_->addTab(buildSystemPage(), QStringLiteral("系统"));
    pages_->addTab(buildUserPage(), QStringLiteral("用户信息"));
    pages_->addTab(buildSkinPage(), QStringLiteral("界面皮肤"));
    pages_->addTab(buildBackgroundPage(), QStringLiteral("背景图片"));
    // Names are set after all pages are added, so "TabSheet1" to "TabSheet4" follow the tab order
    // from "系统" to "背景图片".
    for (int i = 0; i < pages_->count(); ++i)
        pages_->widget(i)->setObjectName(QStringLiteral("TabSheet") + QString::number(i + 1));

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TFm_Option::onOkClicked);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addLayout(buttons);
}

TFm_Option::~TFm_Option() = default;

// Registers each box under its object name, which FormShow and values() use for lookups; a second
// box with the same name would replace the first in the map.
QCheckBox* TFm_Option::addCheckBox(QWidget* page, const char* name, const QString& caption) {
    auto* box = new QCheckBox(caption, page);
    box->setObjectName(QString::fromLatin1(name));
    boxes_[box->objectName()] = box;
    return box;
}

QWidget* TFm_Option::buildSystemPage() {
    // The page is created without a parent; addTab then reparents it to the tab widget.
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);

    grid->addWidget(addCheckBox(page, "CB_AutoStart", QStringLiteral("自动启动")), 0, 0);
    grid->addWidget(addCheckBox(page, "CB_ExitTip", QStringLiteral("退出系统时提示")), 0, 1);

    hotKeyEdit_ = new HotKeyEdit(page);
    hotKeyEdit_->setObjectName(QStringLiteral("Edt_HotKey"));
    auto* hotKeyRow = new QHBoxLayout;
    hotKeyRow->addWidget(new QLabel(QStringLiteral("显示窗口热键"), page));
    hotKeyRow->addWidget(hotKeyEdit_);
    grid->addLayout(hotKeyRow, 1, 0);
    grid->addWidget(addCheckBox(page, "CB_MainFormMax", QStringLiteral("程序启动时最大化主窗口")),
                    1, 1);

    grid->addWidget(addCheckBox(page, "CB_ShowStock", QStringLiteral("显示投资管理菜单及导航栏")),
                    2, 0);
    grid->addWidget(addCheckBox(page, "CB_BackRight", QStringLiteral("只允许管理员备份数据")), 2,
                    1);

    lockMinuteEdit_ = namedEdit(page, "Edt_LockMinute");
    ui::SetNumberInput(lockMinuteEdit_, ui::NumberForm{false, 0, 0});
    lockMinuteEdit_->setFixedWidth(48);
    auto* lockRow = new QHBoxLayout;
    lockRow->addWidget(
        addCheckBox(page, "CB_FormMin", QStringLiteral("最小化时锁定系统,在最小化")));
    lockRow->addWidget(lockMinuteEdit_);
    lockRow->addWidget(new QLabel(QStringLiteral("分钟后"), page));
    lockRow->addStretch();
    // Spanning both columns keeps the check box, the minute edit and the trailing label on one
    // line.
    grid->addLayout(lockRow, 3, 0, 1, 2);

    grid->addWidget(addCheckBox(page, "CB_ShowBase", QStringLiteral("显示基础数据维护菜单")), 4, 0);
    grid->addWidget(addCheckBox(page, "CB_ShowBaseBar", QStringLiteral("显示基础数据维护导航栏")),
                    4, 1);
    grid->addWidget(addCheckBox(page, "CB_ShowTools", QStringLiteral("显示工具菜单")), 5, 0);
    grid->addWidget(addCheckBox(page, "CB_ShowToolsBar", QStringLiteral("显示工具导航栏")), 5, 1);
    grid->addWidget(addCheckBox(page, "CB_TrayOn", QStringLiteral("启用右下角托盘图标")), 6, 0);
    grid->setRowStretch(7, 1);
    return page;
}

QWidget* TFm_Option::buildUserPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);

    userNameEdit_ = namedEdit(page, "Edt_UserName");
    loginNameEdit_ = namedEdit(page, "Edt_LoginName");
    dataFileEdit_ = namedEdit(page, "Edt_DataFile");
    // Read-only: the data file is only shown here, and confirm stores no setting from it.
    dataFileEdit_->setReadOnly(true);
    autoBackupPathEdit_ = namedEdit(page, "Edt_AutoBackPath");
    QPushButton* browse = ellipsisButton(page, "Btn_AutoBackPath");
    connect(browse, &QPushButton::clicked, this, &TFm_Option::onAutoBackupPathClicked);

    grid->addWidget(new QLabel(QStringLiteral("用户名："), page), 0, 0);
    grid->addWidget(userNameEdit_, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("登录名："), page), 1, 0);
    grid->addWidget(loginNameEdit_, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("数据文件："), page), 2, 0);
    grid->addWidget(dataFileEdit_, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("文件自动\n备份目录"), page), 3, 0);
    grid->addWidget(autoBackupPathEdit_, 3, 1);
    grid->addWidget(browse, 3, 2);
    grid->addWidget(
        addCheckBox(page, "CB_ExitAutoBackUp", QStringLiteral("退出系统时自动备份数据")), 4, 1, 1,
        2);
    grid->setRowStretch(5, 1);
    return page;
}

QWidget* TFm_Option::buildSkinPage() {
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    auto* column = new QVBoxLayout;
    // Parented to the page, so the group is destroyed along with it.
    skinGroup_ = new QButtonGroup(page);
    for (const SkinChoice& choice : SkinChoices()) {
        auto* button = new QRadioButton(choice.caption, page);
        button->setObjectName(skinButtonName(choice.index));
        // Button ids are skin index + 1: the group reserves -1 for "no id".
        skinGroup_->addButton(button, choice.index + 1);
        column->addWidget(button);
    }
    column->addStretch();
    // Clicking a radio button only previews the skin (id 0 previews -1, no skin); the skin is
    // applied only by "设置".
    connect(skinGroup_, &QButtonGroup::idClicked, this,
            [this](int id) { showSkinPreview(id - 1); });

    skinPreview_ = new QLabel(page);
    skinPreview_->setObjectName(QStringLiteral("Img_Skin"));
    skinPreview_->setFixedSize(kSkinPreviewSize);
    skinPreview_->setFrameShape(QFrame::Box);
    auto* setSkin = new QPushButton(QStringLiteral("设置"), page);
    setSkin->setObjectName(QStringLiteral("Btn_SetSkin"));
    connect(setSkin, &QPushButton::clicked, this, &TFm_Option::onSetSkinClicked);
    auto* previewColumn = new QVBoxLayout;
    previewColumn->addWidget(skinPreview_);
    previewColumn->addWidget(setSkin, 0, Qt::AlignRight);
    previewColumn->addStretch();

    row->addLayout(column);
    row->addLayout(previewColumn);
    return page;
}

QWidget* TFm_Option::buildBackgroundPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);

    backgroundEdit_ = namedEdit(page, "Edt_BackGround");
    QPushButton* browse = ellipsisButton(page, "Btn_BackGround");
    connect(browse, &QPushButton::clicked, this, &TFm_Option::onBackgroundClicked);

    backgroundPreview_ = new QLabel(page);
    backgroundPreview_->setObjectName(QStringLiteral("Img_BackGround"));
    backgroundPreview_->setFixedSize(kBackgroundPreviewSize);
    backgroundPreview_->setFrameShape(QFrame::Box);
    backgroundPreview_->setAlignment(Qt::AlignCenter);

    backgroundModeBox_ = new QComboBox(page);
    backgroundModeBox_->setObjectName(QStringLiteral("CMB_BackGroundMode"));
    backgroundModeBox_->addItems(BackgroundModeNames());
    // No position entry is selected until FormShow sets the stored mode.
    backgroundModeBox_->setCurrentIndex(-1);

    auto* remove = new QPushButton(QStringLiteral("删除背景"), page);
    remove->setObjectName(QStringLiteral("Btn_DeleteBackGround"));
    connect(remove, &QPushButton::clicked, this, &TFm_Option::onDeleteBackgroundClicked);

    grid->addWidget(new QLabel(QStringLiteral("主窗口背景图片"), page), 0, 0);
    grid->addWidget(backgroundEdit_, 0, 1);
    grid->addWidget(browse, 0, 2);
    grid->addWidget(backgroundPreview_, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("位置"), page), 2, 0);
    grid->addWidget(backgroundModeBox_, 2, 1);
    grid->addWidget(remove, 3, 1, Qt::AlignLeft);
    grid->setRowStretch(4, 1);
    return page;
}

// loaded_ limits loading to the first show, so hiding and reshowing the dialog does not overwrite
// what the user has typed.
void TFm_Option::showEvent(QShowEvent* event) {
    if (!loaded_) {
        loaded_ = true;
        FormShow();
    }
    QDialog::showEvent(event);
}

void TFm_Option::FormShow() {
    // load also opens settings_'s user table, which confirm later uses for the login-name check
    // and the save.
    const OptionValues v = settings_.load();
    const std::pair<const char*, bool> checks[] = {
        {"CB_AutoStart", v.autoStart},     {"CB_ExitTip", v.exitTip},
        {"CB_MainFormMax", v.mainFormMax}, {"CB_ShowStock", v.showStock},
        {"CB_ShowBase", v.showBase},       {"CB_ShowBaseBar", v.showBaseBar},
        {"CB_ShowTools", v.showTools},     {"CB_ShowToolsBar", v.showToolsBar},
        {"CB_TrayOn", v.trayOn},           {"CB_FormMin", v.formMin},
        {"CB_BackRight", v.backRight},     {"CB_ExitAutoBackUp", v.exitAutoBackUp},
    };
    // Each name must match one passed to addCheckBox, or std::map::at throws std::out_of_range.
    for (const auto& [name, on] : checks) boxes_.at(QString::fromLatin1(name))->setChecked(on);
    // For users other than user 1 the box is disabled, but its stored state is still shown and
    // returned by values(), so it is written back unchanged.
    boxes_.at(QStringLiteral("CB_BackRight"))->setEnabled(OptionSettings::backRightEditable());

    lockMinuteEdit_->setText(v.lockMinute);
    hotKeyEdit_->setText(v.hotKey);

    userNameEdit_->setText(v.userName);
    loginNameEdit_->setText(v.loginName);
    dataFileEdit_->setText(v.dataFile);

    // button() returns null for a stored index with no radio button; then nothing is checked and
    // values() falls back to the skin in use.
    if (QAbstractButton* skin = skinGroup_->button(v.skinIndex + 1)) skin->setChecked(true);
    showSkinPreview(v.skinIndex);

    backgroundEdit_->setText(v.backgroundFile);
    showBackgroundPreview(v.backgroundFile);
    // A stored mode of -1 leaves no entry selected.
    backgroundModeBox_->setCurrentIndex(v.backgroundMode);

    autoBackupPathEdit_->setText(v.autoBackPath);
    // The first showing opens on the "系统" page.
    pages_->setCurrentIndex(0);
}

OptionValues TFm_Option::values() const {
    const auto on = [this](const char* name) {
        return boxes_.at(QString::fromLatin1(name))->isChecked();
    };
    OptionValues v;
    v.autoStart = on("CB_AutoStart");
    v.exitTip = on("CB_ExitTip");
    v.hotKey = hotKeyEdit_->text();
    v.mainFormMax = on("CB_MainFormMax");
    v.showStock = on("CB_ShowStock");
    v.formMin = on("CB_FormMin");
    v.lockMinute = lockMinuteEdit_->text();
    v.backRight = on("CB_BackRight");
    v.showBase = on("CB_ShowBase");
    v.showBaseBar = on("CB_ShowBaseBar");
    v.showTools = on("CB_ShowTools");
    v.showToolsBar = on("CB_ShowToolsBar");
    v.trayOn = on("CB_TrayOn");
    v.userName = userNameEdit_->text();
    v.loginName = loginNameEdit_->text();
    v.dataFile = dataFileEdit_->text();
    v.autoBackPath = autoBackupPathEdit_->text();
    v.exitAutoBackUp = on("CB_ExitAutoBackUp");
    // When no radio button is checked, the skin currently in use is reported instead; otherwise
    // the id is shifted back by one.
    v.skinIndex =
        skinGroup_->checkedButton() ? skinGroup_->checkedId() - 1 : appState().CurrentSkinIndex;
    v.backgroundFile = backgroundEdit_->text();
    // currentIndex() is -1 when no entry is selected, which confirm stores as "-1".
    v.backgroundMode = backgroundModeBox_->currentIndex();
    return v;
}

void TFm_Option::showSkinPreview(int skinIndex) {
    skinPreview_->setPixmap(SkinPreview(skinIndex, kSkinPreviewSize));
}

// The file is loaded only if it exists as a regular file; a missing or unreadable file clears the
// preview. KeepAspectRatio scales a 1200x600 picture down to 240x120.
void TFm_Option::showBackgroundPreview(const QString& file) {
    QPixmap picture;
    if (!file.isEmpty() && QFileInfo(file).isFile())
        picture = QPixmap::fromImage(LoadBackgroundPicture(file));
    if (picture.isNull()) {
        backgroundPreview_->clear();
        return;
    }
    backgroundPreview_->setPixmap(
        picture.scaled(kBackgroundPreviewSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TFm_Option::onOkClicked() {
    // On a failed check, confirm shows its message and returns false, so the dialog stays open
    // with its edits intact.
    if (settings_.confirm(values(), target_)) accept();
}

void TFm_Option::onAutoBackupPathClicked() {
    QString folder;
    // The edit takes whatever folder holds after the browse, starting from an empty string.
    ui::BrowseForFolder(this, QStringLiteral("请选择文件自动备份目录"), QString(), folder);
    autoBackupPathEdit_->setText(folder);
}

void TFm_Option::onSetSkinClicked() {
    // With no skin checked there is nothing to apply.
    if (skinGroup_->checkedButton() == nullptr) return;
    // The skin is applied and stored immediately, and "取消" does not revert it.
    OptionSettings::applySkin(skinGroup_->checkedId() - 1, target_);
}

void TFm_Option::onBackgroundClicked() {
    const QString current = backgroundEdit_->text();
    // The picture dialog starts in the folder of the current file, or in its default folder when
    // the edit is empty.
    const QString dir = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
    const QString file =
        platform::ChooseFileToOpen(QStringLiteral("打开"), kBackgroundFilter, dir);
    // If the choice is cancelled or the file does not exist, the edit and preview are left as they
    // were.
    if (file.isEmpty() || !QFileInfo(file).isFile()) return;
    backgroundEdit_->setText(file);
    showBackgroundPreview(file);
}

// The removal is stored and shown on the main window immediately, and "取消" does not restore it.
void TFm_Option::onDeleteBackgroundClicked() {
    backgroundEdit_->clear();
    backgroundPreview_->clear();
    backgroundModeBox_->setCurrentIndex(-1);
    OptionSettings::removeBackground(target_);
}

void ShowOptionDialog() {
    // When Fm_Main() returns null, a base OptionTarget whose operations do nothing stands in; it
    // is declared before the dialog, so it outlives it.
    OptionTarget noWindow;
    OptionTarget* target = Fm_Main();
    TFm_Option dialog(target ? *target : noWindow);
    // Modal and without a parent widget; exec() returns after "确定" succeeds or the dialog is
    // cancelled.
    dialog.exec();
}

}  // namespace pelmora::shell
