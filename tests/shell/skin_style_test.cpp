// The skins' style draws the controls of every window in the skin's colours, gives the
// application the skin's highlight, and gives way to the plain style again.

#include "shell/skin_style.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <vector>

namespace pelmora::shell {
namespace {

QString At(const QImage& image, int x, int y) { return QColor(image.pixel(x, y)).name(); }

// How far apart two colours are, channel by channel at most.
int Distance(const QColor& a, const QColor& b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

class SkinStyleTest : public ::testing::Test {
protected:
    void TearDown() override { InstallSkinStyle(-1); }
};

TEST_F(SkinStyleTest, ControlsDrawInTheSkinsColours) {
    const QString plainName = QApplication::style()->name();
    const QColor plainHighlight = QApplication::palette().color(QPalette::Highlight);
    InstallSkinStyle(3);
    const SkinStyle* style = InstalledSkinStyle();
    ASSERT_NE(style, nullptr);
    const SkinShades s = style->shades();
    EXPECT_EQ(s.light.name(), QStringLiteral("#e7f3d3"));
    EXPECT_EQ(s.bar.name(), QStringLiteral("#bee277"));

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* menu = new QMenuBar;
    menu->addMenu(QStringLiteral("系统(&Y)"));
    auto* tools = new QToolBar;
    tools->addAction(QStringLiteral("帐户管理"));
    auto* button = new QPushButton(QStringLiteral("确定"));
    auto* edit = new QLineEdit;
    auto* list = new QComboBox;
    list->addItem(QStringLiteral("工资"));
    auto* scroll = new QScrollBar(Qt::Horizontal);
    scroll->setRange(0, 10);
    scroll->setPageStep(50);
    auto* status = new QStatusBar;
    for (QWidget* w :
         std::initializer_list<QWidget*>{menu, tools, button, edit, list, scroll, status})
        layout->addWidget(w);
    window.resize(300, 320);
    window.show();
    QCoreApplication::processEvents();
    // Nothing has the keyboard focus: every frame is in the skin's own colour.
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();

    const QImage pushed = button->grab().toImage();
    EXPECT_EQ(At(pushed, pushed.width() / 2, 0), s.border.name()) << "framed";
    EXPECT_LE(Distance(pushed.pixel(pushed.width() / 2, pushed.height() - 2), s.light), 8)
        << "white fading into the skin's colour";
    EXPECT_LE(Distance(pushed.pixel(pushed.width() / 2, 1), Qt::white), 8);

    const QImage edited = edit->grab().toImage();
    EXPECT_EQ(At(edited, 0, edited.height() / 2), s.border.name());
    EXPECT_EQ(At(edited, edited.width() / 2, edited.height() / 2), QStringLiteral("#ffffff"));
    for (const QWidget* chooser : std::initializer_list<const QWidget*>{edit, list}) {
        EXPECT_EQ(chooser->palette().color(QPalette::Highlight), s.selection);
        EXPECT_EQ(chooser->palette().color(QPalette::HighlightedText), QColor(Qt::black));
    }
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), plainHighlight)
        << "title bars and the rest keep the plain highlight";
    const QImage listed = list->grab().toImage();
    EXPECT_EQ(At(listed, 0, listed.height() / 2), s.border.name());

    const QImage bar = scroll->grab().toImage();
    EXPECT_EQ(scroll->height(), 14);
    EXPECT_EQ(At(bar, bar.width() - 20, bar.height() / 2), s.light.name()) << "groove";
    // The handle covers five sixths of the groove from its left end.
    EXPECT_EQ(At(bar, bar.width() * 2 / 5, bar.height() / 2), s.bar.name()) << "handle";

    const QImage menus = menu->grab().toImage();
    EXPECT_EQ(At(menus, menus.width() - 2, menus.height() - 1), s.border.name()) << "bottom line";
    EXPECT_LE(Distance(menus.pixel(menus.width() - 2, 1), s.top), 8);
    const QImage toolbar = tools->grab().toImage();
    EXPECT_EQ(At(toolbar, toolbar.width() - 2, toolbar.height() - 1), s.border.name());
    const QImage statusbar = status->grab().toImage();
    EXPECT_EQ(At(statusbar, statusbar.width() / 2, 0), s.border.name());
    EXPECT_EQ(At(statusbar, statusbar.width() / 2, statusbar.height() / 2), s.pane.name());

    InstallSkinStyle(-1);
    EXPECT_EQ(InstalledSkinStyle(), nullptr);
    EXPECT_EQ(QApplication::style()->name(), plainName);
    EXPECT_EQ(edit->palette().color(QPalette::Highlight), plainHighlight);
}

// Switched off, the skin leaves no colour behind, also in the edit inside a spin box or an
// editable drop-down list and in a widget that has a highlight of its own.
TEST_F(SkinStyleTest, SwitchedOffTheSkinLeavesEveryWidgetsHighlightAsItWas) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* spin = new QSpinBox;
    auto* typed = new QComboBox;
    typed->setEditable(true);
    typed->addItem(QStringLiteral("工资"));
    auto* own = new QLineEdit;
    QPalette red = own->palette();
    red.setColor(QPalette::Highlight, Qt::red);
    own->setPalette(red);
    for (QWidget* w : std::initializer_list<QWidget*>{spin, typed, own}) layout->addWidget(w);
    window.show();
    QCoreApplication::processEvents();
    const QColor plain = QApplication::palette().color(QPalette::Highlight);
    const std::vector<QWidget*> plainOnes = {spin, spin->findChild<QLineEdit*>(), typed,
                                             typed->lineEdit(), typed->view()};

    for (int skin : {2, 4}) {
        InstallSkinStyle(skin);
        const QColor chosen = InstalledSkinStyle()->shades().selection;
        for (const QWidget* w : plainOnes)
            EXPECT_EQ(w->palette().color(QPalette::Highlight), chosen)
                << w->metaObject()->className();
        InstallSkinStyle(-1);
        for (const QWidget* w : plainOnes) {
            EXPECT_EQ(w->palette().color(QPalette::Highlight), plain)
                << w->metaObject()->className();
            EXPECT_EQ(w->palette().color(QPalette::HighlightedText),
                      QApplication::palette().color(QPalette::HighlightedText));
        }
        EXPECT_EQ(own->palette().color(QPalette::Highlight), QColor(Qt::red));
    }
    // The window's colours change later: the widgets follow them as before the skin.
    QPalette changed = window.palette();
    changed.setColor(QPalette::Highlight, QColor(0x12, 0x34, 0x56));
    window.setPalette(changed);
    QCoreApplication::processEvents();
    for (const QWidget* w : plainOnes)
        EXPECT_EQ(w->palette().color(QPalette::Highlight), QColor(0x12, 0x34, 0x56))
            << w->metaObject()->className();
}

// A spin box without up and down buttons gives its text the whole box inside the frame; one with
// them keeps the text clear of them.
TEST_F(SkinStyleTest, ASpinBoxsTextTakesTheRoomItsButtonsLeave) {
    InstallSkinStyle(5);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* stepped = new QSpinBox;
    auto* bare = new QSpinBox;
    bare->setButtonSymbols(QAbstractSpinBox::NoButtons);
    layout->addWidget(stepped);
    layout->addWidget(bare);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(bare->findChild<QLineEdit*>()->geometry(), bare->rect().adjusted(1, 1, -1, -1));
    EXPECT_EQ(bare->sizeHint().width(), stepped->sizeHint().width() - 16);
    const QRect text = stepped->findChild<QLineEdit*>()->geometry();
    EXPECT_EQ(text.left(), 1);
    EXPECT_LT(text.right(), stepped->width() - 15) << "clear of the buttons";
}

// The field or button that has the keyboard focus shows a darker frame, and gives it up as Tab
// moves on.
TEST_F(SkinStyleTest, TheFocusedFieldOrButtonShowsADarkerFrame) {
    InstallSkinStyle(3);
    const SkinShades s = InstalledSkinStyle()->shades();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit;
    auto* list = new QComboBox;
    list->addItem(QStringLiteral("工资"));
    auto* spin = new QSpinBox;
    auto* button = new QPushButton(QStringLiteral("确定"));
    for (QWidget* w : std::initializer_list<QWidget*>{edit, list, spin, button})
        layout->addWidget(w);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::mouseClick(edit, Qt::LeftButton);
    ASSERT_TRUE(edit->hasFocus());
    const auto frame = [](QWidget* w) {
        const QImage image = w->grab().toImage();
        return At(image, 0, image.height() / 2);
    };
    const QString focused = s.bar.darker(160).name();
    ASSERT_NE(focused, s.border.name());
    for (QWidget* w : std::initializer_list<QWidget*>{edit, list, spin, button}) {
        ASSERT_TRUE(w->hasFocus()) << w->metaObject()->className();
        EXPECT_EQ(frame(w), focused) << w->metaObject()->className();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(frame(w), s.border.name()) << w->metaObject()->className();
    }
}

// A group box's frame line stops just before its title and goes on just after it; the '&' of the
// title's mnemonic takes no room.
TEST_F(SkinStyleTest, AGroupBoxsLineBreaksOffForItsTitleOnly) {
    InstallSkinStyle(3);
    const SkinShades s = InstalledSkinStyle()->shades();
    QGroupBox group(QStringLiteral("查询条件(&Q)"));
    group.resize(240, 60);
    group.move(200, 200);
    group.show();
    QCoreApplication::processEvents();
    const QImage image = group.grab().toImage();
    const int shown = group.fontMetrics().horizontalAdvance(QStringLiteral("查询条件(Q)"));
    const int line = 8;  // the frame's top line
    EXPECT_EQ(At(image, 4, line), s.border.name());
    EXPECT_NE(At(image, 8 + shown / 2, line), s.border.name()) << "under the title";
    int resumes = 8 + shown / 2;
    while (resumes < image.width() && At(image, resumes, line) != s.border.name()) ++resumes;
    EXPECT_LE(resumes, 8 + shown + 3);
}

// A tool bar button or a push button that is switched on (a zoom mode, bold text) shows so while
// the mouse is elsewhere; a tool bar button that is off stays flat.
TEST_F(SkinStyleTest, ASwitchedOnButtonShowsItIsOn) {
    InstallSkinStyle(1);
    const SkinShades s = InstalledSkinStyle()->shades();
    QToolBar tools;
    QAction* on = tools.addAction(QStringLiteral("适合页宽"));
    on->setCheckable(true);
    QAction* off = tools.addAction(QStringLiteral("整页显示"));
    off->setCheckable(true);
    tools.move(200, 200);  // away from the mouse
    tools.show();
    QCoreApplication::processEvents();
    auto* onButton = qobject_cast<QToolButton*>(tools.widgetForAction(on));
    ASSERT_NE(onButton, nullptr);
    QTest::mouseClick(onButton, Qt::LeftButton);
    ASSERT_TRUE(on->isChecked());
    ASSERT_FALSE(onButton->underMouse());

    const QImage shownOn = onButton->grab().toImage();
    EXPECT_EQ(At(shownOn, 3, shownOn.height() / 2), s.hover.name());
    const QImage shownOff = tools.widgetForAction(off)->grab().toImage();
    EXPECT_NE(At(shownOff, 3, shownOff.height() / 2), s.hover.name());

    QPushButton toggle(QStringLiteral("显示明细"));
    toggle.setCheckable(true);
    toggle.move(200, 300);
    toggle.show();
    QCoreApplication::processEvents();
    const QImage toggledOff = toggle.grab().toImage();
    EXPECT_NE(At(toggledOff, 4, toggledOff.height() / 2), s.hover.name());
    QTest::mouseClick(&toggle, Qt::LeftButton);
    ASSERT_TRUE(toggle.isChecked());
    ASSERT_FALSE(toggle.underMouse());
    const QImage toggledOn = toggle.grab().toImage();
    EXPECT_EQ(At(toggledOn, 4, toggledOn.height() / 2), s.hover.name());
}

// A tool bar button with a drop-down part: its caption runs the action, its last pixels open the
// menu; a scroll bar steps from the arrow at its end.
TEST_F(SkinStyleTest, DropDownPartsAndScrollArrowsAnswerClicks) {
    InstallSkinStyle(0);
    QToolBar tools;
    auto* button = new QToolButton;
    button->setPopupMode(QToolButton::MenuButtonPopup);
    int ran = 0;
    auto* action = new QAction(QStringLiteral("统计(&C)"), button);
    QObject::connect(action, &QAction::triggered, [&ran] { ++ran; });
    button->setDefaultAction(action);
    QMenu menu;
    menu.addAction(QStringLiteral("月份统计"));
    button->setMenu(&menu);
    tools.addWidget(button);
    tools.show();
    QCoreApplication::processEvents();

    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    EXPECT_EQ(ran, 1);
    bool opened = false;
    QTimer::singleShot(0, [&] {
        opened = QApplication::activePopupWidget() == &menu;
        menu.close();
    });
    QTest::mouseClick(button, Qt::LeftButton, {},
                      QPoint(button->width() - 4, button->height() / 2));
    EXPECT_TRUE(opened) << "the drop-down part opens the menu";
    EXPECT_EQ(ran, 1);

    QScrollBar scroll(Qt::Vertical);
    scroll.setRange(0, 100);
    scroll.resize(14, 200);
    scroll.show();
    QCoreApplication::processEvents();
    QTest::mouseClick(&scroll, Qt::LeftButton, {}, QPoint(7, scroll.height() - 4));
    EXPECT_EQ(scroll.value(), scroll.singleStep()) << "the arrow at the end steps on";
    QTest::mouseClick(&scroll, Qt::LeftButton, {}, QPoint(7, scroll.height() - 30));
    EXPECT_EQ(scroll.value(), scroll.singleStep() + scroll.pageStep()) << "the groove pages on";
}

}  // namespace
}  // namespace pelmora::shell
