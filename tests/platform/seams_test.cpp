/*
 * Tests the platform seams: shared Prompter, FileChooser and Clock accessors whose defaults answer
 * without a user, and the install functions that swap them in and out. It also drives the Qt
 * widget prompter through real modal QMessageBox instances, answering each box from a zero-delay
 * timer queued before the blocking call. Further checks cover how pipe-separated file filters
 * become Qt filters and map back to an index, and the Chinese font substitutes.
 */
#include "platform/seams.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

#include "platform/widgets/qt_seams.h"

namespace pelmora::platform {
namespace {


TEST(Seams, CaptionsNameTheKindOfBox) {
    EXPECT_EQ(captionOf(MessageKind::Information), QStringLiteral("信息"));
    EXPECT_EQ(captionOf(MessageKind::Warning), QStringLiteral("警告"));
    EXPECT_EQ(captionOf(MessageKind::Error), QStringLiteral("错误"));
    EXPECT_EQ(captionOf(MessageKind::Confirmation), QStringLiteral("确认"));
}

// The default answer is the refusing one each button set offers: Cancel when present, else No,
// else Ok.
TEST(Seams, DefaultsRefuseEverythingAUserWouldHaveToAnswer) {
    const struct {
        Buttons buttons;
        Answer answer;
    } cases[] = {
        {Buttons::Ok, Answer::Ok},
        {Buttons::OkCancel, Answer::Cancel},
        {Buttons::YesNo, Answer::No},
        {Buttons::YesNoCancel, Answer::Cancel},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(prompter().ask(MessageKind::Confirmation, QStringLiteral("?"), c.buttons),
                  c.answer);
    }
    EXPECT_FALSE(prompter().confirm(QStringLiteral("您确信要删除当前记录吗？")));
    EXPECT_TRUE(fileChooser().openFile(QStringLiteral("打开"), QString(), QString()).isEmpty());
    EXPECT_TRUE(fileChooser().saveFile(QStringLiteral("保存"), QString(), QString()).isEmpty());
    EXPECT_TRUE(fileChooser().chooseFolder(QStringLiteral("选择"), QString()).isEmpty());
    EXPECT_TRUE(clock().now().isValid());
}

// What is installed answers until nullptr puts the defaults back.
TEST(Seams, AnInstalledSeamAnswersUntilTheDefaultIsInstalledAgain) {
    struct YesPrompter final : Prompter {
        Answer ask(MessageKind, const QString&, Buttons) override { return Answer::Yes; }
    } yes;
    struct NewYearClock final : Clock {
        QDateTime now() const override { return QDateTime(QDate(2023, 12, 31), QTime(23, 59)); }
    } newYear;
    // The default objects' addresses are kept, so the test can show that nullptr brings back those
    // same objects rather than new ones.
    Prompter* const defaultPrompter = &prompter();
    Clock* const defaultClock = &clock();

    installPrompter(&yes);
    installClock(&newYear);
    // YesPrompter overrides only ask, so a true confirm shows confirm answers through ask.
    EXPECT_TRUE(prompter().confirm(QStringLiteral("您确信要删除当前记录吗？")));
    // NewYearClock overrides only now, so this shows today is taken from now.
    EXPECT_EQ(clock().today(), QDate(2023, 12, 31));

    installPrompter(nullptr);
    installClock(nullptr);
    EXPECT_EQ(&prompter(), defaultPrompter);
    EXPECT_EQ(&clock(), defaultClock);
    EXPECT_FALSE(prompter().confirm(QStringLiteral("您确信要删除当前记录吗？")));
    EXPECT_NE(clock().today(), QDate(2023, 12, 31));
}

// Answers the next modal message box by clicking the button with the given text, or by Escape
// when the text is empty, after recording what the box showed.
struct BoxSeen {
    QString title;
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

void answerNextBox(BoxSeen& seen, const QString& press) {
    // The zero-delay timer fires inside the box's own modal event loop, after ask has shown it. It
    // captures `seen` by reference, so `seen` must outlive the call to ask.
    QTimer::singleShot(0, [&seen, press] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen.title = box->windowTitle();
        seen.icon = box->icon();
        for (QAbstractButton* b : box->buttons()) seen.buttons.append(b->text());
        seen.buttons.sort();
        if (press.isEmpty()) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(box, &escape);
            return;
        }
        for (QAbstractButton* b : box->buttons()) {
            if (b->text() == press) {
                b->click();
                return;
            }
        }
        // Closing the box keeps ask from waiting forever when the expected button is missing.
        ADD_FAILURE() << "no button " << press.toStdString();
        box->done(0);
    });
}

TEST(WidgetPrompter, ShowsChineseCaptionAndButtonsAndReturnsThePressedOne) {
    // The texts include their mnemonic markers, since QAbstractButton::text returns them as set.
    const QString yes = QStringLiteral("是(&Y)"), no = QStringLiteral("否(&N)"),
                  ok = QStringLiteral("确定"), cancel = QStringLiteral("取消");
    const struct {
        MessageKind kind;
        Buttons buttons;
        QString press;  // empty: Escape
        Answer answer;
        QStringList shown;
        QMessageBox::Icon icon;
    } cases[] = {
        {MessageKind::Information, Buttons::Ok, ok, Answer::Ok, {ok}, QMessageBox::Information},
        {MessageKind::Error, Buttons::Ok, QString(), Answer::Ok, {ok}, QMessageBox::Critical},
        {MessageKind::Warning,
         Buttons::OkCancel,
         QString(),
         Answer::Cancel,
         {ok, cancel},
         QMessageBox::Warning},
        {MessageKind::Confirmation,
         Buttons::YesNo,
         yes,
         Answer::Yes,
         {yes, no},
         QMessageBox::Question},
        {MessageKind::Confirmation,
         Buttons::YesNo,
         QString(),
         Answer::No,
         {yes, no},
         QMessageBox::Question},
        {MessageKind::Confirmation,
         Buttons::YesNoCancel,
         no,
         Answer::No,
         {yes, no, cancel},
         QMessageBox::Question},
    };
    WidgetPrompter prompter;
    for (const auto& c : cases) {
        SCOPED_TRACE(captionOf(c.kind).toStdString() + " " + c.press.toStdString());
        BoxSeen seen;
        answerNextBox(seen, c.press);
        EXPECT_EQ(prompter.ask(c.kind, QStringLiteral("文本"), c.buttons), c.answer);
        EXPECT_EQ(seen.title, captionOf(c.kind));
        EXPECT_EQ(seen.icon, c.icon);
        QStringList shown = c.shown;
        // Sorted the same way as the recorded buttons, so the two lists compare regardless of
        // layout order.
        shown.sort();
        EXPECT_EQ(seen.buttons, shown);
    }
}

// Empty input stays empty and a Qt-form filter is kept as is. Each name|patterns pair becomes
// "name (patterns)", with ';' between patterns turned into spaces, "*.*" turned into "*", and
// pairs joined by ";;".
TEST(WidgetFileChooser, ConvertsPipeFiltersToQtForm) {
    const struct {
        QString given;
        QString expected;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("Excel文件 (*.xls)"), QStringLiteral("Excel文件 (*.xls)")},
        {QStringLiteral("Excel文件|*.xls"), QStringLiteral("Excel文件 (*.xls)")},
        {QStringLiteral("数据文件|*.dat;*.bak|所有文件|*.*"),
         QStringLiteral("数据文件 (*.dat *.bak);;所有文件 (*)")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WidgetFileChooser::qtFilter(c.given), c.expected) << c.given.toStdString();
    }
}

TEST(WidgetFileChooser, TellsWhichFileTypeWasChosen) {
    const QString filter = QStringLiteral("EXCEL(*.xlsx)|*.xlsx|HTML(*.htm)|*.htm");
    // The labels already contain parentheses, so Qt's form appends the pattern again; the index is
    // the position of the pair, and an empty choice gives 0.
    EXPECT_EQ(WidgetFileChooser::filterIndexOf(filter, QStringLiteral("EXCEL(*.xlsx) (*.xlsx)")), 0);
    EXPECT_EQ(WidgetFileChooser::filterIndexOf(filter, QStringLiteral("HTML(*.htm) (*.htm)")), 1);
    EXPECT_EQ(WidgetFileChooser::filterIndexOf(filter, QString()), 0);
    // A chooser of its own that only knows the plain save dialog reports the first type.
    struct PlainChooser final : FileChooser {
        QString openFile(const QString&, const QString&, const QString&) override { return {}; }
        QString saveFile(const QString&, const QString&, const QString&) override { return "/a/b"; }
        QString chooseFolder(const QString&, const QString&) override { return {}; }
    } plain;
    const SaveChoice choice = plain.saveFileAndType(QString(), QString(), filter);
    EXPECT_EQ(choice.path, "/a/b");
    EXPECT_EQ(choice.filterIndex, 0);
}

TEST(ChineseFonts, SongtiIsDrawnWithNotoSerif) {
    installChineseFontSubstitutes();
    for (const QString& family : {QStringLiteral("宋体"), QStringLiteral("SimSun")}) {
        // Qt keeps family names in lower case.
        EXPECT_EQ(QFont::substitute(family).toLower(), QStringLiteral("noto serif cjk sc"))
            << family.toStdString();
    }
}

}  // namespace
}  // namespace pelmora::platform
