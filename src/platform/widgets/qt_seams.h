#pragma once
// Widget-backed seams: the message boxes and file dialogs a user sees. Installed once at
// start-up by installWidgetSeams(); the clock and launcher keep their system defaults.

#include "platform/seams.h"

namespace pelmora::platform {

// A modal QMessageBox over the active window, captioned by kind, with Chinese button texts.
// Escape or the close button answers Cancel when the box has one, otherwise No, otherwise Ok.
class WidgetPrompter final : public Prompter {
public:
    Answer ask(MessageKind kind, const QString& text, Buttons buttons) override;
};

// The toolkit's file and folder dialogs over the active window. A filter may be given in Qt's
// form ("文本文件 (*.txt);;所有文件 (*.*)") or in the pipe form
// ("文本文件|*.txt|所有文件|*.*", patterns separated by ';'), which is converted; there "*.*"
// stands for every file.
class WidgetFileChooser final : public FileChooser {
public:
    QString openFile(const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFile(const QString& caption, const QString& dir, const QString& filter) override;
    QString chooseFolder(const QString& caption, const QString& dir) override;
    SaveChoice saveFileAndType(const QString& caption, const QString& dir,
                               const QString& filter) override;

    // The position of `selected` (one entry of qtFilter(filter)) among the filter's entries; 0
    // when it is none of them.
    static int filterIndexOf(const QString& filter, const QString& selected);

    // The pipe form converted to Qt's form; a Qt-form filter comes back unchanged.
    static QString qtFilter(const QString& filter);
};

// Installs process-wide WidgetPrompter and WidgetFileChooser instances. Needs a QApplication.
void installWidgetSeams();

// Forms ask for "宋体" (SimSun); it is drawn with Noto Serif CJK SC where that is installed.
// Font files are read as glyphs are drawn, never mapped whole (platform/widgets/font_files.h).
void installChineseFontSubstitutes();

// Loads the toolkit's own Chinese texts (the standard file, colour, font and print dialogs, the
// standard buttons) from Qt's translations folder, where Debian's package qt6-translations-l10n
// puts them. False when they are not installed; the toolkit then speaks English.
bool installChineseQtTranslations();

}  // namespace pelmora::platform
