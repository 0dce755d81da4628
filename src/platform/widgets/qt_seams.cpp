/*
 * Gives the program its widget-backed message boxes, file dialogs, Chinese font substitutes and
 * Chinese toolkit texts. WidgetPrompter builds a QMessageBox with Chinese button captions and maps
 * the clicked button back to an Answer. WidgetFileChooser turns the pipe filter form into Qt's
 * form before every dialog and, when saving, maps the chosen filter back to its position.
 * installWidgetSeams hands process-lifetime instances of both to the seams, and
 * installChineseQtTranslations loads Qt's own Chinese texts at most once.
 */
#include "platform/widgets/qt_seams.h"

#include <QApplication>
#include <QFileDialog>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>
#include <QMessageBox>
#include <QPushButton>

#include "platform/widgets/font_files.h"

namespace pelmora::platform {
namespace {

// A MessageKind value outside the four cases falls through the switch and gets no icon.
QMessageBox::Icon iconOf(MessageKind kind) {
    switch (kind) {
        case MessageKind::Information:
            return QMessageBox::Information;
        case MessageKind::Warning:
            return QMessageBox::Warning;
        case MessageKind::Error:
            return QMessageBox::Critical;
        case MessageKind::Confirmation:
            return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

// Each Buttons value becomes a list of choices; the list decides the default button, the Escape
// button and the answer that comes back.
Answer WidgetPrompter::ask(MessageKind kind, const QString& text, Buttons buttons) {
    QMessageBox box(iconOf(kind), captionOf(kind), text, QMessageBox::NoButton,
                    QApplication::activeWindow());

    struct Choice {
        QMessageBox::StandardButton standard;
        const char* caption;
        Answer answer;
    };
    // The captions replace Qt's standard button texts; "&Y" and "&N" make Alt+Y and Alt+N press
    // Yes and No.
    static constexpr Choice ok{QMessageBox::Ok, "确定", Answer::Ok};
    static constexpr Choice cancel{QMessageBox::Cancel, "取消", Answer::Cancel};
    static constexpr Choice yes{QMessageBox::Yes, "是(&Y)", Answer::Yes};
    static constexpr Choice no{QMessageBox::No, "否(&N)", Answer::No};

    QList<Choice> choices;
    switch (buttons) {
        case Buttons::Ok:
            choices = {ok};
            break;
        case Buttons::OkCancel:
            choices = {ok, cancel};
            break;
        case Buttons::YesNo:
            choices = {yes, no};
            break;
        case Buttons::YesNoCancel:
            choices = {yes, no, cancel};
            break;
    }
    // A Buttons value that no case matches leaves the list empty, so the box falls back to a
    // single OK button and is never shown without one.
    if (choices.isEmpty()) choices = {ok};

    // The first button is the default one; the last is what Escape and the close button mean.
    QList<std::pair<QPushButton*, Answer>> added;
    for (const Choice& c : choices) {
        QPushButton* button = box.addButton(c.standard);
        button->setText(QString::fromUtf8(c.caption));
        added.append({button, c.answer});
    }
    // For YesNoCancel, Enter means Yes and Escape means Cancel; for YesNo, Escape means No.
    box.setDefaultButton(added.front().first);
    box.setEscapeButton(added.back().first);

    box.exec();
    for (const auto& [button, answer] : added) {
        if (box.clickedButton() == button) return answer;
    }
    // When no added button was clicked, the box answers as Escape would: the last choice.
    return added.back().second;
}

// Pipe entries come in name|patterns pairs: "文本文件|*.txt|所有文件|*.*" splits into four parts and
// becomes "文本文件 (*.txt);;所有文件 (*)". A trailing name without patterns is dropped by the i + 1
// bound.
QString WidgetFileChooser::qtFilter(const QString& filter) {
    if (!filter.contains(QLatin1Char('|'))) return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // "*.*" means every file there; here it would miss names without a dot.
        QStringList patterns = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            if (p == QStringLiteral("*.*")) p = QStringLiteral("*");
        }
        entries.append(QStringLiteral("%1 (%2)").arg(parts.at(i), patterns.join(QLatin1Char(' '))));
    }
    return entries.join(QStringLiteral(";;"));
}

QString WidgetFileChooser::openFile(const QString& caption, const QString& dir,
                                    const QString& filter) {
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, dir,
                                        qtFilter(filter));
}

QString WidgetFileChooser::saveFile(const QString& caption, const QString& dir,
                                    const QString& filter) {
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, dir,
                                        qtFilter(filter));
}

SaveChoice WidgetFileChooser::saveFileAndType(const QString& caption, const QString& dir,
                                              const QString& filter) {
    QString selected;
    const QString path = QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, dir,
                                                      qtFilter(filter), &selected);
    return SaveChoice{path, filterIndexOf(filter, selected)};
}

// Compares against the converted entries, since that is the text the dialog reports: with the pipe
// filter above, "所有文件 (*)" gives 1.
int WidgetFileChooser::filterIndexOf(const QString& filter, const QString& selected) {
    const QStringList entries = qtFilter(filter).split(QStringLiteral(";;"));
    const qsizetype at = entries.indexOf(selected);
    // An empty or unknown selection, such as after a cancelled dialog, counts as the first type.
    return at < 0 ? 0 : int(at);
}

QString WidgetFileChooser::chooseFolder(const QString& caption, const QString& dir) {
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, dir);
}

void installWidgetSeams() {
    // Static, so the pointers handed to the seams stay valid until the process ends; repeated
    // calls install the same objects again.
    static WidgetPrompter prompter;
    static WidgetFileChooser chooser;
    installPrompter(&prompter);
    installFileChooser(&chooser);
}

void installChineseFontSubstitutes() {
    // The result is not needed; the call is here so that the program links the FT_New_Face
    // definition.
    FontFilesReadOnDemand();
    const QString noto = QStringLiteral("Noto Serif CJK SC");
    QFont::insertSubstitution(QStringLiteral("宋体"), noto);
    QFont::insertSubstitution(QStringLiteral("SimSun"), noto);
}

bool installChineseQtTranslations() {
    // Set only after a successful load, so later calls return true at once, while a failed load
    // lets the next call try again.
    static QTranslator* translator = nullptr;
    if (translator) return true;
    // Parented to the application, which deletes it with itself.
    auto* loaded = new QTranslator(qApp);
    if (!loaded->load(QStringLiteral("qtbase_zh_CN"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete loaded;
        return false;
    }
    QCoreApplication::installTranslator(loaded);
    translator = loaded;
    return true;
}

}  // namespace pelmora::platform
