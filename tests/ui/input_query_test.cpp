/*
 * Tests InputQueryEx and the inputQueryLayout geometry it uses. The layout test feeds character
 * width, line height and prompt height straight into inputQueryLayout and compares all five
 * rectangles. The dialog tests call runDialog, which queues a zero-delay timer and then calls
 * InputQueryEx. The timer fires while the dialog is open and finds the dialog by object name. It
 * records the controls into a Seen, types text, and ends the dialog through a caller-supplied
 * action. Each test then checks the returned flag, the value passed by reference and what Seen
 * holds.
 */
#include "ui/input_query.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <functional>

#include "support/scripted_seams.h"
#include "support/typing.h"

namespace pelmora::ui {
namespace {

// One row of the layout table: the font's average character width w and line height h, the prompt
// label's height, and the five rectangles inputQueryLayout must return for them.
struct LayoutCase {
    int w, h, labelHeight;
    InputQueryLayout expected;
};

TEST(InputQueryLayoutTest, PlacesControlsInDialogUnitsOfTheFont) {
    // First row, w=6 and h=12: the client is X(180)=270 wide and the prompt starts at X(8)=12,
    // Y(8)=12, X(164)=246 wide. Each button is X(50)=75 by Y(14)=21, with OK at X(38)=57 and
    // Cancel at X(92)=138. In every row the edit is h+8 high and starts 5 below the prompt. The
    // buttons start 15 below the edit and the client ends 13 below them, so the second row's
    // 28-high prompt pushes everything down.
    const LayoutCase cases[] = {
        // X(n) = n*w/4 and Y(n) = n*h/8, rounded half away from zero.
        {6,
         12,
         12,
         {QSize(270, 98), QRect(12, 12, 246, 12), QRect(12, 29, 246, 20), QRect(57, 64, 75, 21),
          QRect(138, 64, 75, 21)}},
        {7,
         14,
         28,  // X(38) = 66.5 and Y(14) = 24.5 round up; a prompt of two lines
         {QSize(315, 122), QRect(14, 14, 287, 28), QRect(14, 47, 287, 22), QRect(67, 84, 88, 25),
          QRect(161, 84, 88, 25)}},
        {8,
         16,
         16,
         {QSize(360, 117), QRect(16, 16, 328, 16), QRect(16, 37, 328, 24), QRect(76, 76, 100, 28),
          QRect(184, 76, 100, 28)}},
        {5,
         13,
         13,  // Y(14) = 22.75 rounds to 23
         {QSize(225, 103), QRect(10, 13, 205, 13), QRect(10, 31, 205, 21), QRect(48, 67, 63, 23),
          QRect(115, 67, 63, 23)}},
    };
    for (const LayoutCase& c : cases) {
        const InputQueryLayout got = inputQueryLayout(c.w, c.h, c.labelHeight);
        SCOPED_TRACE(testing::Message()
                     << "w=" << c.w << " h=" << c.h << " label=" << c.labelHeight);
        EXPECT_EQ(got.client, c.expected.client);
        EXPECT_EQ(got.prompt, c.expected.prompt);
        EXPECT_EQ(got.edit, c.expected.edit);
        EXPECT_EQ(got.okButton, c.expected.okButton);
        EXPECT_EQ(got.cancelButton, c.expected.cancelButton);
    }
}

// What the test sees of the dialog while it is open.
struct Seen {
    QString caption, prompt, text, selected, display;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    int maxLength = 0;
    bool okIsDefault = false;
    // True only when the dialog's size and all four control geometries equal what inputQueryLayout
    // gives for the dialog's own font metrics and the label's actual height.
    bool layoutFollowsFont = false;
    bool centred = false;
    QString family;
    int pointSize = 0;
};

template <typename T>
T* named(QWidget* parent, const char* name) {
    return parent->findChild<T*>(QString::fromLatin1(name));
}

void type(QWidget* target, const QString& text) { test::typeText(target, text); }

void pressKey(QWidget* target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

// Runs InputQueryEx; once its dialog is open, records what it shows, types `typed` into the
// edit and lets `finish` end the dialog.
bool runDialog(const QString& caption, const QString& prompt, QString& value, bool mask,
               const QString& typed, std::function<void(QDialog&)> finish, Seen& seen,
               int storedBytes = -1) {
    // The lambda captures runDialog's locals by reference, so it must run before runDialog
    // returns. The test relies on this zero-delay timer firing inside the event loop that keeps
    // InputQueryEx's dialog open.
    QTimer::singleShot(0, [&] {
        QDialog* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QStringLiteral("InputQueryEx") && w->isVisible())
                dialog = qobject_cast<QDialog*>(w);
        }
        if (!dialog) {
            ADD_FAILURE() << "the input dialog is not open";
            // Without a dialog, whatever modal window is active is closed so that InputQueryEx can
            // return instead of blocking the test.
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
            return;
        }
        auto* label = named<QLabel>(dialog, "Prompt");
        auto* edit = named<QLineEdit>(dialog, "Edit");
        auto* ok = named<QPushButton>(dialog, "OKButton");
        auto* cancel = named<QPushButton>(dialog, "CancelButton");
        if (!label || !edit || !ok || !cancel) {
            ADD_FAILURE() << "a control of the input dialog is missing";
            // Rejecting leaves the value untouched and lets InputQueryEx return, so the failure is
            // reported rather than the run waiting forever.
            dialog->reject();
            return;
        }
        seen.caption = dialog->windowTitle();
        seen.prompt = label->text();
        seen.text = edit->text();
        seen.selected = edit->selectedText();
        seen.echo = edit->echoMode();
        seen.maxLength = edit->maxLength();
        seen.okIsDefault = ok->isDefault();
        seen.family = dialog->font().family();
        seen.pointSize = dialog->font().pointSize();
        const QFontMetrics fm(dialog->font());
        // Average character width is the advance of the 52 ASCII letters divided by 52 with
        // integer division: an advance of 330 gives w=6.
        const int w = fm.horizontalAdvance(
                          QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                      52;
        const InputQueryLayout l = inputQueryLayout(w, fm.height(), label->height());
        seen.layoutFollowsFont = dialog->size() == l.client && label->geometry() == l.prompt &&
                                 edit->geometry() == l.edit && ok->geometry() == l.okButton &&
                                 cancel->geometry() == l.cancelButton;
        seen.centred = dialog->frameGeometry().center() ==
                       QGuiApplication::primaryScreen()->availableGeometry().center();
        type(edit, typed);
        // Lets the edit handle what typing queued before its display text is read, which is how
        // the mask test sees the stars.
        QCoreApplication::processEvents();  // what the edit tells the user
        seen.display = edit->displayText();
        finish(*dialog);
    });
    return InputQueryEx(caption, prompt, value, mask, storedBytes);
}

TEST(InputQueryExTest, ShowsCaptionPromptAndTheValueAllSelected) {
    QString value = QStringLiteral("旧名称");
    Seen seen;
    runDialog(
        QStringLiteral("重命名"), QStringLiteral("请输入新的名称："), value, false, {},
        [](QDialog& d) { d.reject(); }, seen);
    EXPECT_EQ(seen.caption, QStringLiteral("重命名"));
    EXPECT_EQ(seen.prompt, QStringLiteral("请输入新的名称："));
    EXPECT_EQ(seen.text, QStringLiteral("旧名称"));
    EXPECT_EQ(seen.selected, QStringLiteral("旧名称"));
    EXPECT_EQ(seen.echo, QLineEdit::Normal);
    EXPECT_EQ(seen.maxLength, 255);
    EXPECT_TRUE(seen.okIsDefault);
    EXPECT_EQ(seen.family, QStringLiteral("宋体"));
    EXPECT_EQ(seen.pointSize, 9);
    EXPECT_TRUE(seen.layoutFollowsFont);
    EXPECT_TRUE(seen.centred);
}

TEST(InputQueryExTest, OnlyOkStoresTheTypedText) {
    // Each row ends the dialog a different way after 新值1 is typed. Only OK and Enter should return
    // true and replace the value; the other three leave 旧值 in place.
    const struct {
        const char* how;
        std::function<void(QDialog&)> finish;
        bool accepted;
    } cases[] = {
        {"OK button", [](QDialog& d) { named<QPushButton>(&d, "OKButton")->click(); }, true},
        {"Enter", [](QDialog& d) { pressKey(named<QLineEdit>(&d, "Edit"), Qt::Key_Return); }, true},
        {"Cancel button", [](QDialog& d) { named<QPushButton>(&d, "CancelButton")->click(); },
         false},
        {"Escape", [](QDialog& d) { pressKey(named<QLineEdit>(&d, "Edit"), Qt::Key_Escape); },
         false},
        {"closed", [](QDialog& d) { d.close(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        QString value = QStringLiteral("旧值");
        Seen seen;
        const bool result = runDialog(QStringLiteral("输入"), QStringLiteral("值："), value, false,
                                      QStringLiteral("新值1"), c.finish, seen);
        EXPECT_EQ(result, c.accepted);
        EXPECT_EQ(value, c.accepted ? QStringLiteral("新值1") : QStringLiteral("旧值"));
    }
}

TEST(InputQueryExTest, MaskShowsEveryCharacterAsAStar) {
    QString value;
    Seen seen;
    const bool result = runDialog(
        QStringLiteral("密码"), QStringLiteral("请输入密码："), value, true, QStringLiteral("ab12"),
        [](QDialog& d) { named<QPushButton>(&d, "OKButton")->click(); }, seen);
    EXPECT_TRUE(result);
    EXPECT_EQ(seen.echo, QLineEdit::Password);
    // Four typed characters display as four stars, while the stored value keeps the plain text.
    EXPECT_EQ(seen.display, QStringLiteral("****"));
    EXPECT_EQ(value, QStringLiteral("ab12"));
}

// A text bound for a stored field stops at the field's size as it is typed, which is told, and
// a character the data file cannot hold is left out and named; other texts (a search word) are
// taken as typed.
TEST(InputQueryExTest, AStoredTextKeepsToItsFieldAndTheCharactersTheFileHolds) {
    // With 8 bytes, 发票扫描 at 2 bytes a character fills the field, so 件 is cut and both notes come
    // in one text. With 0, only the emoji is dropped and the rest is kept. With -1, the text is
    // stored as typed, emoji included, and nothing is told.
    const struct {
        int storedBytes;
        QString value;
        QStringList told;
    } cases[] = {
        {8, QStringLiteral("发票扫描"),
         {QStringLiteral("数据文件存不下这些字符，已将它们略去：😀\n"
                         "此处最多可存8个字节（4个汉字），超出的部分已截去。")}},
        {0, QStringLiteral("发票扫描件"),
         {QStringLiteral("数据文件存不下这些字符，已将它们略去：😀")}},
        {-1, QStringLiteral("发票😀扫描件"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.storedBytes);
        // Fresh seams for each row, so prompter.texts() holds only that row's notes.
        test::ScopedSeams seams;
        QString value;
        Seen seen;
        EXPECT_TRUE(runDialog(
            QStringLiteral("请输入"), QStringLiteral("附件备注"), value, false,
            QStringLiteral("发票😀扫描件"),
            [](QDialog& d) { named<QPushButton>(&d, "OKButton")->click(); }, seen,
            c.storedBytes));
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(seams.prompter.texts(), c.told);
    }
}

}  // namespace
}  // namespace pelmora::ui
