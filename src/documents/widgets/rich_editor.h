#pragma once
// The rich-text editor of documents and family notes: a formatting tool bar over a QTextEdit
// whose content is stored as RTF (platform/rtf.h). Tool bar, left to right: cut, copy, paste,
// undo; the font name and the font size in points (initially 9); bold, italic, underline;
// "字体" (the font dialog); the highlight colours; left, centre and right alignment; bullets;
// "插入图片". Every command works on the selection, or on the attributes of what is typed next
// when nothing is selected; every caret move brings the tool bar to the formats at the caret
// without applying anything. Links open with the desktop's handler (launcher seam).
//
// Object names: the tool bar "ToolBar_Format", the editor "RichEdit1", the font box
// "FontName", the size box "FontSize", the actions "TB_Cut", "TB_Copy", "TB_Paste", "TB_Undo",
// "TB_Bold", "TB_Italic", "TB_Underline", "TB_Font", "TB_Highlight", "TB_AlignLeft",
// "TB_AlignCenter", "TB_AlignRight", "TB_Bullets", "TB_InsertPicture".

#include <QByteArray>
#include <QColor>
#include <QTextEdit>
#include <QWidget>
#include <optional>
#include <vector>

class QAction;
class QActionGroup;
class QComboBox;
class QFontComboBox;
class QMenu;
class QSpinBox;
class QToolBar;

namespace pelmora::ui {
class ToolBarRows;
}  // namespace pelmora::ui

namespace pelmora::tools {

// The highlight drop-down's colours: name and colour; "Automatic" has an invalid colour (no
// highlight, the window colour shows).
struct HighlightColor {
    QString name;
    QColor color;
};
const std::vector<HighlightColor>& highlightColors();

// The text edit: links open on a click; a context menu of the owner's choosing.
class TRichEdit final : public QTextEdit {
    Q_OBJECT
public:
    explicit TRichEdit(QWidget* parent = nullptr);
    // The href of a link at the point; empty when there is none.
    QString linkAt(const QPoint& pos) const;

Q_SIGNALS:
    void focusGained();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
};

class TRichEditor final : public QWidget {
    Q_OBJECT
public:
    explicit TRichEditor(QWidget* parent = nullptr);

    // The text edit, showing the content last given (a content given while the editor was
    // hidden is read and laid out now, see setContent).
    TRichEdit* editor();
    // The formatting commands in two bars, the character formats ("ToolBar_Format") and the
    // paragraph and picture commands ("ToolBar_Paragraph"), laid out in as many rows as the
    // editor's width needs; owners add bars of their own to the rows.
    QToolBar* formatBar() const { return formatBar_; }
    QToolBar* paragraphBar() const { return paragraphBar_; }
    ui::ToolBarRows* toolBarRows() const { return toolBarRows_; }
    // The editor's context menu: "字体", "剪切", "复制", "粘贴"; owners add their own items.
    QMenu* contextMenu() const { return contextMenu_; }

    // The stored content (RTF or plain text) into the editor; clears the modified mark and the
    // undo history. While the editor is hidden the content is only kept: it is read and laid out
    // once the editor is shown (or its text edit is asked for), so that a heavy document never
    // keeps a window from opening. When it is shown: pictures left out for their size are told
    // once (information); a document of more than kMaxRunsShownQuickly runs is offered as plain
    // text, which is shown read-only and stored unchanged; a document holding a stretch without
    // a line break opportunity longer than kLongestWordWrappedAtBoundaries wraps anywhere.
    void setContent(const QByteArray& stored);
    // The editor's content as RTF; the stored bytes as given while they are not shown yet or
    // are shown as plain text.
    QByteArray content() const;
    QString plainText() const;
    bool isModified() const;
    void setModified(bool modified);
    void setReadOnly(bool readOnly);
    bool overwriteMode() const { return textEdit_->overwriteMode(); }

    // The caret's line (block) and column, both from 1.
    int caretLine() const;
    int caretColumn() const;

    // Formats of the selection or of what is typed next.
    void setFontFamily(const QString& family);
    void setFontPointSize(int points);
    void setBold(bool on);
    void setItalic(bool on);
    void setUnderline(bool on);
    // An invalid colour removes the highlight ("Automatic").
    void setHighlight(const QColor& color);
    // The highlight colour at the caret; invalid for none.
    QColor currentHighlight() const;
    void setAlignment(Qt::Alignment alignment);
    void setBullets(bool on);
    // Inserts the picture file at the caret; false (and nothing inserted) when it is not a
    // picture that can be read.
    bool insertPictureFile(const QString& path);
    // Finds the text from the caret on, wrapping at the end once; false when it is nowhere.
    bool find(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    // The caret or the selection moved, or the text changed.
    void caretMoved();
    void modificationChanged(bool modified);
    void textChanged();

private:
    void buildToolBar();
    // Reads the content kept by setContent into a document of its own and shows it.
    void showPendingContent();
    void applyReadOnly();
    void mergeFormat(const QTextCharFormat& format);
    // The tool bar shows the formats at the caret.
    void syncToolBar();
    void onFontDialog();
    void onInsertPicture();
    void onHighlightMenuAboutToShow();

    TRichEdit* textEdit_;
    QToolBar* formatBar_;
    QToolBar* paragraphBar_;
    ui::ToolBarRows* toolBarRows_;
    QMenu* contextMenu_;
    QFontComboBox* fontNameBox_ = nullptr;
    QSpinBox* fontSizeBox_ = nullptr;
    QAction* boldAction_ = nullptr;
    QAction* italicAction_ = nullptr;
    QAction* underlineAction_ = nullptr;
    QAction* alignLeftAction_ = nullptr;
    QAction* alignCenterAction_ = nullptr;
    QAction* alignRightAction_ = nullptr;
    QAction* bulletsAction_ = nullptr;
    QMenu* highlightMenu_ = nullptr;
    QActionGroup* highlightGroup_ = nullptr;
    int syncing_ = 0;
    int pictures_ = 0;
    // The content given while the editor was hidden, with the modified mark set since.
    std::optional<QByteArray> pending_;
    bool pendingModified_ = false;
    // The stored bytes of a document the user chose to see as plain text.
    std::optional<QByteArray> shownPlain_;
    bool readOnly_ = false;
};

}  // namespace pelmora::tools
