/*
 * Tests the single progress window that ShowProgress creates and HideProgress frees, reached in
 * between through Fm_Progress. The tests check its window flags and its fixed 377 by 58 client
 * area. They find the tip label and bar by object name and check the Title, Tip, MaxValue and
 * Progress properties that drive them. TearDown hides the window after each test, so each test
 * starts with none open, which the first one asserts.
 */
#include "ui/progress_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <algorithm>

namespace pelmora::ui {
namespace {

class ProgressWindowTest : public ::testing::Test {
protected:
    // Without this, the window of one test would still be open in the next, and the first test's
    // null check would fail.
    void TearDown() override { HideProgress(); }

    static QLabel* tipLabel() {
        return Fm_Progress()->findChild<QLabel*>(QStringLiteral("Label1"));
    }
    static QProgressBar* bar() {
        return Fm_Progress()->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
    }
};

TEST_F(ProgressWindowTest, ShowProgressOpensAModelessParentlessWindowWithItsProperties) {
    ASSERT_EQ(Fm_Progress(), nullptr);
    ShowProgress(40, QStringLiteral("导出到Excel"), QStringLiteral("正在准备数据…"));
    TFm_Progress* window = Fm_Progress();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(tipLabel(), nullptr);
    ASSERT_NE(bar(), nullptr);

    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->parent(), nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("导出到Excel"));
    EXPECT_EQ(window->Title(), QStringLiteral("导出到Excel"));
    EXPECT_EQ(window->Tip(), QStringLiteral("正在准备数据…"));
    EXPECT_EQ(tipLabel()->text(), QStringLiteral("正在准备数据…"));
    EXPECT_EQ(window->MaxValue(), 40);
    EXPECT_EQ(bar()->maximum(), 40);
    EXPECT_EQ(window->Progress(), 0);
    EXPECT_EQ(bar()->value(), 0);
    // The published properties are reachable by name as well.
    EXPECT_EQ(window->property("MaxValue").toInt(), 40);
    EXPECT_EQ(window->property("Title").toString(), QStringLiteral("导出到Excel"));
}

TEST_F(ProgressWindowTest, FrameHasMinimiseAndMaximiseButNoCloseAndStaysOnTop) {
    ShowProgress(1, QStringLiteral("t"), QStringLiteral("tip"));
    const Qt::WindowFlags flags = Fm_Progress()->windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    // Qt adds the system-menu hint wherever title-bar buttons are asked for; with the customised
    // frame only the buttons named appear, so the close button is the one that must be missing.
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
}

TEST_F(ProgressWindowTest, LabelAndBarFillTheBottomOfA377By58ClientAreaCentredOnTheScreen) {
    ShowProgress(10, QStringLiteral("t"), QStringLiteral("tip"));
    TFm_Progress* window = Fm_Progress();
    EXPECT_EQ(window->size(), QSize(377, 58));
    EXPECT_EQ(window->frameGeometry().center(),
              QGuiApplication::primaryScreen()->availableGeometry().center());
    EXPECT_EQ(window->font().family(), QStringLiteral("宋体"));
    EXPECT_EQ(window->font().pointSize(), 9);
    // The 21-pixel bar fills the bottom of the 58-pixel client area from y=37, and the 12-pixel
    // label sits directly above it from y=25, both full width.
    EXPECT_EQ(bar()->geometry(), QRect(0, 58 - 21, 377, 21));
    EXPECT_EQ(tipLabel()->geometry(), QRect(0, 58 - 21 - 12, 377, 12));
}

TEST_F(ProgressWindowTest, PropertiesDriveTheControlsAndReadBackWhatWasSet) {
    ShowProgress(3, QStringLiteral("年度预算"), QStringLiteral("第一步"));
    TFm_Progress* window = Fm_Progress();

    window->setTip(QStringLiteral("第二步"));
    window->setTitle(QStringLiteral("资产负债表"));
    window->setMaxValue(5);
    window->setProgress(2);
    EXPECT_EQ(window->Tip(), QStringLiteral("第二步"));
    EXPECT_EQ(tipLabel()->text(), QStringLiteral("第二步"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("资产负债表"));
    EXPECT_EQ(bar()->maximum(), 5);
    EXPECT_EQ(bar()->value(), 2);

    // Steps past the maximum keep the bar full; the property keeps the value given.
    window->setProgress(7);
    // Against a maximum of 5, a progress of 7 reads back as 7 from the property while the bar
    // shows 5.
    EXPECT_EQ(window->Progress(), 7);
    EXPECT_EQ(bar()->value(), 5);

    // An empty maximum shows an empty bar rather than a busy indicator.
    window->setMaxValue(0);
    window->setProgress(0);
    EXPECT_EQ(window->MaxValue(), 0);
    EXPECT_EQ(bar()->value(), 0);
    // Checked through the bar's own range, since MaxValue reads back the 0 that was set.
    EXPECT_GT(bar()->maximum(), bar()->minimum());
}

TEST_F(ProgressWindowTest, SettingProgressProcessesPendingEvents) {
    ShowProgress(10, QStringLiteral("t"), QStringLiteral("tip"));
    bool ran = false;
    // A zero-delay timer fires only when events are processed, so ran turning true shows
    // setProgress processed them before returning.
    QTimer::singleShot(0, [&ran] { ran = true; });
    Fm_Progress()->setProgress(1);
    EXPECT_TRUE(ran);
}

TEST_F(ProgressWindowTest, HideProgressFreesTheWindowAndIsHarmlessWhenNoneIsShown) {
    ShowProgress(10, QStringLiteral("t"), QStringLiteral("tip"));
    // QPointer turns null when its object is destroyed, so it shows HideProgress deleted the
    // window rather than only hiding it.
    QPointer<TFm_Progress> window = Fm_Progress();
    HideProgress();
    EXPECT_EQ(Fm_Progress(), nullptr);
    EXPECT_TRUE(window.isNull());
    HideProgress();
    EXPECT_EQ(Fm_Progress(), nullptr);

    // qobject_cast yields null for any other top-level widget, so none_of holds only if no
    // progress window is left.
    const auto isProgressWindow = [](QWidget* w) { return qobject_cast<TFm_Progress*>(w); };
    const QWidgetList tops = QApplication::topLevelWidgets();
    EXPECT_TRUE(std::none_of(tops.begin(), tops.end(), isProgressWindow));
}

}  // namespace
}  // namespace pelmora::ui
