#include "platform/seams.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

#include "platform/widgets/qt_seams.h"
#include "support/scripted_seams.h"

namespace pelmora::platform {
namespace {

using test::ScopedSeams;

TEST(Seams, CaptionsNameTheKindOfBox) {
    EXPECT_EQ(captionOf(MessageKind::Information), QStringLiteral("信息"));
    EXPECT_EQ(captionOf(MessageKind::Warning), QStringLiteral("警告"));
    EXPECT_EQ(captionOf(MessageKind::Error), QStringLiteral("错误"));
    EXPECT_EQ(captionOf(MessageKind::Confirmation), QStringLiteral("确认"));
}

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

TEST(Seams, ScopedSeamsInstallScriptedOnesAndRestoreDefaults) {
    Prompter* const defaultPrompter = &prompter();
    FileChooser* const defaultChooser = &fileChooser();
    Clock* const defaultClock = &clock();
    Launcher* const defaultLauncher = &launcher();
    {
        ScopedSeams seams;
        EXPECT_EQ(&prompter(), &seams.prompter);
        EXPECT_EQ(&fileChooser(), &seams.files);
        EXPECT_EQ(&clock(), &seams.clock);
        EXPECT_EQ(&launcher(), &seams.launcher);

        seams.clock.set(QDate(2023, 12, 31));
        EXPECT_EQ(clock().today(), QDate(2023, 12, 31));

        seams.files.paths.push_back(QStringLiteral("/tmp/a.xls"));
        EXPECT_EQ(fileChooser().openFile(QStringLiteral("导入"), QStringLiteral("/tmp"),
                                         QStringLiteral("Excel文件|*.xls")),
                  QStringLiteral("/tmp/a.xls"));
        EXPECT_TRUE(fileChooser().chooseFolder(QStringLiteral("备份"), QString()).isEmpty());
        ASSERT_EQ(seams.files.calls.size(), 2u);
        EXPECT_EQ(seams.files.calls[0].caption, QStringLiteral("导入"));
        EXPECT_EQ(seams.files.calls[1].dialog, test::ScriptedFileChooser::Dialog::Folder);

        seams.launcher.succeeds = false;
        EXPECT_FALSE(launcher().startProgram(QStringLiteral("updater"), {QStringLiteral("-q")}));
        EXPECT_FALSE(launcher().openUrl(QStringLiteral("mailto:a@b.cn")));
        ASSERT_EQ(seams.launcher.programs.size(), 1u);
        EXPECT_EQ(seams.launcher.programs[0].second, QStringList{QStringLiteral("-q")});
        EXPECT_EQ(seams.launcher.urls, QStringList{QStringLiteral("mailto:a@b.cn")});
    }
    EXPECT_EQ(&prompter(), defaultPrompter);
    EXPECT_EQ(&fileChooser(), defaultChooser);
    EXPECT_EQ(&clock(), defaultClock);
    EXPECT_EQ(&launcher(), defaultLauncher);
}

TEST(Seams, ScriptedPrompterRecordsBoxesAndAnswersInOrder) {
    ScopedSeams seams;
    seams.prompter.answers = {Answer::Yes, Answer::Cancel};
    EXPECT_TRUE(prompter().confirm(QStringLiteral("删除吗？")));
    EXPECT_EQ(
        prompter().ask(MessageKind::Warning, QStringLiteral("保存吗？"), Buttons::YesNoCancel),
        Answer::Cancel);
    prompter().information(QStringLiteral("完成"));
    EXPECT_FALSE(prompter().confirm(QStringLiteral("再删除吗？")));
    seams.prompter.whenEmpty = Answer::Yes;
    EXPECT_TRUE(prompter().confirm(QStringLiteral("继续吗？")));

    ASSERT_EQ(seams.prompter.asked.size(), 5u);
    EXPECT_EQ(seams.prompter.asked[1].kind, MessageKind::Warning);
    EXPECT_EQ(seams.prompter.asked[1].buttons, Buttons::YesNoCancel);
    EXPECT_EQ(seams.prompter.asked[2].kind, MessageKind::Information);
    EXPECT_EQ(
        seams.prompter.texts(),
        (QStringList{QStringLiteral("删除吗？"), QStringLiteral("保存吗？"), QStringLiteral("完成"),
                     QStringLiteral("再删除吗？"), QStringLiteral("继续吗？")}));
}

// Answers the next modal message box by clicking the button with the given text, or by Escape
// when the text is empty, after recording what the box showed.
struct BoxSeen {
    QString title;
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

void answerNextBox(BoxSeen& seen, const QString& press) {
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
        ADD_FAILURE() << "no button " << press.toStdString();
        box->done(0);
    });
}

TEST(WidgetPrompter, ShowsChineseCaptionAndButtonsAndReturnsThePressedOne) {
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
        shown.sort();
        EXPECT_EQ(seen.buttons, shown);
    }
}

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
