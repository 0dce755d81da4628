// Every kind of number input takes a key or says why it does not, in a note below it and never
// in a box: the amount edit, a plain edit made a number input, the whole-number spin edit and the
// spin box, each typed into as a user does.

#include "ui/controls/number_input.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "support/scripted_seams.h"
#include "support/typing.h"
#include "ui/controls/input_notes.h"
#include "ui/controls/number_edit.h"

namespace pelmora::ui {
namespace {

class NumberInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        layout = new QVBoxLayout(&window);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    template <class W>
    W* add(W* w) {
        layout->addWidget(w);
        w->show();
        return w;
    }

    test::ScopedSeams seams;
    QWidget window;
    QVBoxLayout* layout = nullptr;
};

TEST_F(NumberInputTest, EachKindTakesAKeyOrSaysWhyNot) {
    auto* amount = add(new CalcEdit);
    auto* price = add(new QLineEdit);
    SetNumberInput(price, NumberForm{false, -1, 0});
    auto* days = add(new SpinEdit);
    days->setRange(0, 100000);
    auto* year = add(new NumberSpinBox);
    year->setRange(0, 2100);

    const struct {
        QWidget* input;
        QLineEdit* edit;  // what is typed into
        const char* typed;
        const char* shown;
        const char* note;  // the last note, "" for none
    } cases[] = {
        {amount, amount, "1e5", "15", "“1e”不是有效的数值。"},
        {amount, amount, "abc12.5x", "12.5", "“12.5x”不是有效的数值。"},
        {amount, amount, "−5", "-5", ""},
        {price, price, "1e5", "15", "“1e”不是有效的数值。"},
        {price, price, "abc12.5x", "12.5", "“12.5x”不是有效的数值。"},
        {price, price, "−5", "5", "此处不能输入负数。"},
        {days, days->findChild<QLineEdit*>(), "1e5", "15", "“1e”不是有效的数值。"},
        {days, days->findChild<QLineEdit*>(), "abc12.5x", "125", "“125x”不是有效的数值。"},
        {days, days->findChild<QLineEdit*>(), "−5", "5", "此处不能输入负数。"},
        {year, year->findChild<QLineEdit*>(), "1e5", "15", "此处只能输入0到2100之间的整数。"},
        {year, year->findChild<QLineEdit*>(), "abc12.5x", "125", "此处只能输入0到2100之间的整数。"},
        {year, year->findChild<QLineEdit*>(), "−5", "5", "此处只能输入0到2100之间的整数。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.input->metaObject()->className()) + " " + c.typed);
        ASSERT_NE(c.edit, nullptr);
        c.input->setFocus();
        c.edit->selectAll();
        QTest::keyClick(c.edit, Qt::Key_Delete);
        QCoreApplication::processEvents();
        // The last case's note goes.
        if (auto* old = c.input->findChild<QWidget*>(QStringLiteral("InputNote"))) old->hide();
        test::typeText(c.edit, QString::fromUtf8(c.typed));
        QCoreApplication::processEvents();
        EXPECT_EQ(c.edit->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(InputNoteOf(c.input), QString::fromUtf8(c.note));
    }
    EXPECT_TRUE(seams.prompter.asked.empty()) << "no box for a key";
}

TEST_F(NumberInputTest, ANoteStandsBelowItsInputWithoutTakingTheFocus) {
    auto* amount = add(new CalcEdit);
    amount->setFocus();
    test::typeText(amount, QStringLiteral("9元"));
    QCoreApplication::processEvents();
    auto* note = amount->findChild<QWidget*>(QStringLiteral("InputNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->geometry().topLeft(), amount->mapToGlobal(QPoint(0, amount->height())));
    EXPECT_EQ(QApplication::focusWidget(), amount);
    EXPECT_EQ(amount->text(), "9");
    // The next note replaces it.
    test::typeText(amount, QStringLiteral("角"));
    QCoreApplication::processEvents();
    EXPECT_EQ(InputNoteOf(amount), QStringLiteral("“9角”不是有效的数值。"));
    EXPECT_EQ(amount->findChildren<QWidget*>(QStringLiteral("InputNote")).size(), 1);
}

}  // namespace
}  // namespace pelmora::ui
