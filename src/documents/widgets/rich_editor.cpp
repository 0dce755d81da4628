/*
 * Provides the rich-text editor for stored documents. TRichEditor stacks two tool-bar rows over a
 * TRichEdit and applies format actions through mergeFormat. syncToolBar copies the caret's format
 * back into the controls; while it does, the syncing_ counter keeps the controls from applying
 * anything. setContent keeps the stored bytes pending while the editor is hidden, and
 * showPendingContent reads them with rtf::read into a fresh document, measures it and swaps it in.
 * content() returns pending or plain-shown bytes unchanged, and otherwise writes the document with
 * rtf::write.
 */
#include "documents/widgets/rich_editor.h"

#include <QAction>
#include <QActionGroup>
#include <QFontComboBox>
#include <QFontDialog>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "documents/rich_text_shape.h"
#include "platform/file_dialogs.h"
#include "platform/rtf.h"
#include "platform/seams.h"
#include "storage/app_state.h"
#include "ui/busy_cursor.h"
#include "ui/controls/number_input.h"
#include "ui/form_style.h"
#include "ui/tool_bar_rows.h"

namespace pelmora::tools {

namespace {

// Each action is parented for ownership, named so it can be found by object name, and given its
// caption as its tooltip.
QAction* action(QObject* parent, const char* name, const QString& caption, bool checkable = false) {
    auto* a = new QAction(caption, parent);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(caption);
    a->setCheckable(checkable);
    return a;
}

// The frame spans 19 by 13 so the one-pixel pen stays inside the 20 by 14 pixmap. The invalid
// Automatic colour is filled white.
QIcon swatch(const QColor& color, const QColor& frame) {
    QPixmap pixmap(20, 14);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(frame);
    p.setBrush(color.isValid() ? QBrush(color) : QBrush(Qt::white));
    p.drawRect(0, 0, 19, 13);
    return QIcon(pixmap);
}

}  // namespace

// Built once, on the first call, in menu order. The last entry's invalid QColor means no
// background, and both setHighlight and the menu's check logic test for it with isValid.
const std::vector<HighlightColor>& highlightColors() {
    static const std::vector<HighlightColor> colors = {
        {QStringLiteral("Black"), QColor(0x00, 0x00, 0x00)},
        {QStringLiteral("Maroon"), QColor(0x80, 0x00, 0x00)},
        {QStringLiteral("Green"), QColor(0x00, 0x80, 0x00)},
        {QStringLiteral("Olive"), QColor(0x80, 0x80, 0x00)},
        {QStringLiteral("Navy"), QColor(0x00, 0x00, 0x80)},
        {QStringLiteral("Purple"), QColor(0x80, 0x00, 0x80)},
        {QStringLiteral("Teal"), QColor(0x00, 0x80, 0x80)},
        {QStringLiteral("Gray"), QColor(0x80, 0x80, 0x80)},
        {QStringLiteral("Silver"), QColor(0xC0, 0xC0, 0xC0)},
        {QStringLiteral("Red"), QColor(0xFF, 0x00, 0x00)},
        {QStringLiteral("Lime"), QColor(0x00, 0xFF, 0x00)},
        {QStringLiteral("Yellow"), QColor(0xFF, 0xFF, 0x00)},
        {QStringLiteral("Blue"), QColor(0x00, 0x00, 0xFF)},
        {QStringLiteral("Fuchsia"), QColor(0xFF, 0x00, 0xFF)},
        {QStringLiteral("Aqua"), QColor(0x00, 0xFF, 0xFF)},
        {QStringLiteral("White"), QColor(0xFF, 0xFF, 0xFF)},
        {QStringLiteral("Automatic"), QColor()},
    };
    return colors;
}

// ---------------------------------------------------------------- TRichEdit

TRichEdit::TRichEdit(QWidget* parent) : QTextEdit(parent) {
    setObjectName(QStringLiteral("RichEdit1"));
    setAcceptRichText(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Mouse tracking delivers moves without a pressed button, so mouseMoveEvent can show the hand
    // cursor over links.
    viewport()->setMouseTracking(true);
    // The scroll bar is always there, as in the rich edits of Windows: a scroll bar that came
    // and went with the text's height would change the width and lay the document out again
    // (three more times for a long paragraph).
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

QString TRichEdit::linkAt(const QPoint& pos) const { return anchorAt(pos); }

void TRichEdit::mouseReleaseEvent(QMouseEvent* event) {
    QTextEdit::mouseReleaseEvent(event);
    // The base handler runs first so the selection is current. A drag that selected text across a
    // link therefore does not open it, and only the left button opens links.
    if (event->button() != Qt::LeftButton || textCursor().hasSelection()) return;
    const QString href = anchorAt(event->position().toPoint());
    if (!href.isEmpty()) platform::launcher().openUrl(href);
}

void TRichEdit::mouseMoveEvent(QMouseEvent* event) {
    QTextEdit::mouseMoveEvent(event);
    // The cursor is set on every move, so it returns to the I-beam as soon as the pointer leaves a
    // link.
    viewport()->setCursor(anchorAt(event->position().toPoint()).isEmpty() ? Qt::IBeamCursor
                                                                          : Qt::PointingHandCursor);
}

void TRichEdit::focusInEvent(QFocusEvent* event) {
    QTextEdit::focusInEvent(event);
    // Emitted after the base handler, once the edit holds focus.
    Q_EMIT focusGained();
}

// ---------------------------------------------------------------- TRichEditor

TRichEditor::TRichEditor(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("RichEditor"));
    textEdit_ = new TRichEdit(this);
    // New text starts in the forms' font at 9 points ("MS Sans Serif" of the old program is
    // drawn with the program's CJK font).
    textEdit_->document()->setDefaultFont(ui::FormFont(9));
    toolBarRows_ = new ui::ToolBarRows(this);
    formatBar_ = new QToolBar(toolBarRows_);
    formatBar_->setObjectName(QStringLiteral("ToolBar_Format"));
    formatBar_->setIconSize(QSize(16, 16));
    paragraphBar_ = new QToolBar(toolBarRows_);
    paragraphBar_->setObjectName(QStringLiteral("ToolBar_Paragraph"));
    paragraphBar_->setIconSize(QSize(16, 16));
    contextMenu_ = new QMenu(this);
    contextMenu_->setObjectName(QStringLiteral("PM_Editor"));
    // buildToolBar adds entries to both bars and to the context menu, so all three must exist
    // first. The bars join the rows only once they hold their actions.
    buildToolBar();
    toolBarRows_->addToolBar(formatBar_);
    toolBarRows_->addToolBar(paragraphBar_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBarRows_);
    layout->addWidget(textEdit_, 1);

    // A caret move resyncs the controls and reports the caret. A selection change alone only
    // reports it.
    connect(textEdit_, &QTextEdit::cursorPositionChanged, this, [this] {
        syncToolBar();
        Q_EMIT caretMoved();
    });
    connect(textEdit_, &QTextEdit::currentCharFormatChanged, this, [this] { syncToolBar(); });
    connect(textEdit_, &QTextEdit::selectionChanged, this, &TRichEditor::caretMoved);
    connect(textEdit_, &QTextEdit::textChanged, this, &TRichEditor::textChanged);
    // This connection covers only the first document; showPendingContent connects each document it
    // swaps in.
    connect(textEdit_->document(), &QTextDocument::modificationChanged, this,
            &TRichEditor::modificationChanged);
    // The viewport's paint events trigger the deferred reading in eventFilter.
    textEdit_->viewport()->installEventFilter(this);
    connect(textEdit_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { contextMenu_->popup(textEdit_->mapToGlobal(pos)); });
    // The initial sync makes the toggles and boxes show the default format.
    syncToolBar();
}

void TRichEditor::buildToolBar() {
    QToolBar* bar = formatBar_;
    QAction* cut = action(bar, "TB_Cut", QStringLiteral("剪切"));
    QAction* copy = action(bar, "TB_Copy", QStringLiteral("复制"));
    QAction* paste = action(bar, "TB_Paste", QStringLiteral("粘贴"));
    QAction* undo = action(bar, "TB_Undo", QStringLiteral("撤消"));
    connect(cut, &QAction::triggered, textEdit_, &QTextEdit::cut);
    connect(copy, &QAction::triggered, textEdit_, &QTextEdit::copy);
    connect(paste, &QAction::triggered, textEdit_, &QTextEdit::paste);
    connect(undo, &QAction::triggered, textEdit_, &QTextEdit::undo);
    bar->addActions({cut, copy, paste, undo});
    bar->addSeparator();

    fontNameBox_ = new QFontComboBox(bar);
    fontNameBox_->setObjectName(QStringLiteral("FontName"));
    fontNameBox_->setMaximumWidth(160);
    // textActivated fires only when the user picks a font, so setCurrentFont in syncToolBar does
    // not come back here.
    connect(fontNameBox_, &QFontComboBox::textActivated, this, &TRichEditor::setFontFamily);
    bar->addWidget(fontNameBox_);
    fontSizeBox_ = new ui::NumberSpinBox(bar);
    fontSizeBox_->setObjectName(QStringLiteral("FontSize"));
    fontSizeBox_->setRange(1, 1638);
    // Starts at 9 to match the default font given to each document.
    fontSizeBox_->setValue(9);
    connect(fontSizeBox_, &QSpinBox::valueChanged, this, [this](int points) {
        // Setting the value inside syncToolBar also emits valueChanged. The syncing_ test keeps
        // that from applying a size to the text.
        if (!syncing_) setFontPointSize(points);
    });
    bar->addWidget(fontSizeBox_);

    boldAction_ = action(bar, "TB_Bold", QStringLiteral("粗体"), true);
    italicAction_ = action(bar, "TB_Italic", QStringLiteral("斜体"), true);
    underlineAction_ = action(bar, "TB_Underline", QStringLiteral("下划线"), true);
    // triggered carries the new checked state, which becomes the on argument.
    connect(boldAction_, &QAction::triggered, this, &TRichEditor::setBold);
    connect(italicAction_, &QAction::triggered, this, &TRichEditor::setItalic);
    connect(underlineAction_, &QAction::triggered, this, &TRichEditor::setUnderline);
    QFont boldFont;
    boldFont.setBold(true);
    boldAction_->setFont(boldFont);
    bar->addActions({boldAction_, italicAction_, underlineAction_});

    QAction* fontAction = action(bar, "TB_Font", QStringLiteral("字体"));
    connect(fontAction, &QAction::triggered, this, &TRichEditor::onFontDialog);
    bar->addAction(fontAction);

    // The highlight colours: 17 radio items with a swatch; the current one is checked when the
    // menu opens.
    highlightMenu_ = new QMenu(bar);
    highlightMenu_->setObjectName(QStringLiteral("PM_Highlight"));
    highlightGroup_ = new QActionGroup(highlightMenu_);
    highlightGroup_->setExclusive(true);
    const QColor frame = palette().color(QPalette::Text);
    for (const HighlightColor& c : highlightColors()) {
        QAction* item = highlightMenu_->addAction(swatch(c.color, frame), c.name);
        item->setCheckable(true);
        // The colour is kept in the item's data so the menu can check the current one when it
        // opens.
        item->setData(c.color);
        highlightGroup_->addAction(item);
        connect(item, &QAction::triggered, this, [this, color = c.color] { setHighlight(color); });
    }
    connect(highlightMenu_, &QMenu::aboutToShow, this, &TRichEditor::onHighlightMenuAboutToShow);
    QAction* highlight = action(bar, "TB_Highlight", QStringLiteral("背景色"));
    highlight->setMenu(highlightMenu_);
    bar->addAction(highlight);
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(highlight)))
        button->setPopupMode(QToolButton::InstantPopup);

    bar = paragraphBar_;
    alignLeftAction_ = action(bar, "TB_AlignLeft", QStringLiteral("左对齐"), true);
    alignCenterAction_ = action(bar, "TB_AlignCenter", QStringLiteral("居中"), true);
    alignRightAction_ = action(bar, "TB_AlignRight", QStringLiteral("右对齐"), true);
    // Action groups are exclusive by default, so the three alignments behave as radio buttons.
    auto* alignGroup = new QActionGroup(bar);
    for (QAction* a : {alignLeftAction_, alignCenterAction_, alignRightAction_}) alignGroup->addAction(a);
    connect(alignLeftAction_, &QAction::triggered, this, [this] { setAlignment(Qt::AlignLeft); });
    connect(alignCenterAction_, &QAction::triggered, this, [this] { setAlignment(Qt::AlignHCenter); });
    connect(alignRightAction_, &QAction::triggered, this, [this] { setAlignment(Qt::AlignRight); });
    bar->addActions({alignLeftAction_, alignCenterAction_, alignRightAction_});
    bulletsAction_ = action(bar, "TB_Bullets", QStringLiteral("项目符号"), true);
    connect(bulletsAction_, &QAction::triggered, this, &TRichEditor::setBullets);
    bar->addAction(bulletsAction_);
    QAction* picture = action(bar, "TB_InsertPicture", QStringLiteral("插入图片"));
    connect(picture, &QAction::triggered, this, &TRichEditor::onInsertPicture);
    bar->addAction(picture);

    // The context menu repeats four commands as separate actions with their own names.
    QAction* menuFont = action(contextMenu_, "N_Font", QStringLiteral("字体"));
    QAction* menuCut = action(contextMenu_, "N_Cut", QStringLiteral("剪切"));
    QAction* menuCopy = action(contextMenu_, "N_Copy", QStringLiteral("复制"));
    QAction* menuPaste = action(contextMenu_, "N_Paste", QStringLiteral("粘贴"));
    connect(menuFont, &QAction::triggered, this, &TRichEditor::onFontDialog);
    connect(menuCut, &QAction::triggered, textEdit_, &QTextEdit::cut);
    connect(menuCopy, &QAction::triggered, textEdit_, &QTextEdit::copy);
    connect(menuPaste, &QAction::triggered, textEdit_, &QTextEdit::paste);
    contextMenu_->addActions({menuFont, menuCut, menuCopy, menuPaste});
}

TRichEdit* TRichEditor::editor() {
    // Reads any pending content first, so the returned edit already holds it rather than the
    // previous document.
    showPendingContent();
    return textEdit_;
}

void TRichEditor::setContent(const QByteArray& stored) {
    // A second call while hidden replaces the bytes kept by the first, and the modified flag
    // starts false. When the editor is hidden, the bytes are read after the first paint.
    pending_ = stored;
    pendingModified_ = false;
    if (isVisible()) showPendingContent();
}

bool TRichEditor::eventFilter(QObject* watched, QEvent* event) {
    // A content kept while the editor was hidden is read once the window around it has been
    // painted and put on the screen: timers run before the window system's expose, so the
    // show event would be too early.
    if (watched == textEdit_->viewport() && event->type() == QEvent::Paint && pending_)
        QTimer::singleShot(0, this, &TRichEditor::showPendingContent);
    return QWidget::eventFilter(watched, event);
}

void TRichEditor::showPendingContent() {
    // With nothing pending there is nothing to do, which makes later timer and editor() calls
    // harmless.
    if (!pending_) return;
    const QByteArray stored = std::move(*pending_);
    const bool modified = pendingModified_;
    // pending_ is cleared before the slow work, so a nested call during reading returns at once.
    // Any earlier plain-text display ends here.
    pending_.reset();
    shownPlain_.reset();
    ui::BusyCursor busy;
    // syncing_ stays raised through the swap, so control signals fired meanwhile apply no format.
    ++syncing_;
    // The text is read into a document of its own and then shown: reading into the document on
    // screen would lay it out again after every run.
    auto* doc = new QTextDocument(this);
    doc->setDefaultFont(ui::FormFont(9));
    // Undo is off while reading, so the load itself cannot be undone back to an empty document.
    doc->setUndoRedoEnabled(false);
    const rtf::ReadReport report = rtf::read(stored, *doc);
    const RichTextShape shape = MeasureRichText(*doc);
    // Only documents past kMaxRunsShownQuickly ask: 250000 runs asks, while 150000 shows formatted
    // at once. On yes, plain text replaces the read document and the stored bytes are kept for
    // content().
    if (shape.runs > kMaxRunsShownQuickly &&
        platform::prompter().confirm(
            QStringLiteral("此资料有%1处格式变化，按格式显示需要较长的时间。\n是否以纯文本显示？"
                           "（以纯文本显示时只能查看，不能修改，资料的格式不会丢失）")
                .arg(shape.runs))) {
        doc->setPlainText(rtf::plainText(stored));
        shownPlain_ = stored;
    }
    doc->setUndoRedoEnabled(true);
    // The flag given by setContent, or by setModified while pending, carries over to the document.
    doc->setModified(modified);
    textEdit_->setWordWrapMode(shape.longestUnbroken > kLongestWordWrappedAtBoundaries
                                   ? QTextOption::WrapAnywhere
                                   : QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Applied after shownPlain_ is settled, so a plain display comes up read-only with the format
    // bar hidden.
    applyReadOnly();
    // Without a page size the document is not laid out while the edit takes it over (creating
    // its layout, giving it the edit's text options); the edit then lays it out once, at its
    // width.
    doc->setPageSize(QSizeF(0, 0));
    // The edit frees the document it made itself; the ones made here are freed here.
    QTextDocument* old = textEdit_->document();
    const bool ours = old->parent() == this;
    textEdit_->setDocument(doc);
    if (ours) delete old;
    // The new document needs its own connection; the one made in the constructor stays with the
    // first document.
    connect(doc, &QTextDocument::modificationChanged, this, &TRichEditor::modificationChanged);
    QTextCursor c = textEdit_->textCursor();
    c.movePosition(QTextCursor::Start);
    // The caret starts at the top, matching what caretLine and caretColumn report for content not
    // shown yet.
    textEdit_->setTextCursor(c);
    --syncing_;
    syncToolBar();
    // Emitted by hand because setModified ran before the new document was connected, so that
    // change reached no listener.
    Q_EMIT modificationChanged(modified);
    if (report.picturesLeftOut > 0)
        platform::prompter().information(rtf::picturesLeftOutText(report));
}

// Three sources are checked in order: bytes not read yet, bytes shown as plain text, and otherwise
// the document written out. The first two come back byte for byte.
QByteArray TRichEditor::content() const {
    if (pending_) return *pending_;
    if (shownPlain_) return *shownPlain_;
    return rtf::write(*textEdit_->document());
}

QString TRichEditor::plainText() const {
    // Pending bytes are converted directly, without building a document.
    return pending_ ? rtf::plainText(*pending_) : textEdit_->toPlainText();
}

bool TRichEditor::isModified() const {
    return pending_ ? pendingModified_ : textEdit_->document()->isModified();
}

void TRichEditor::setModified(bool modified) {
    if (!pending_) {
        textEdit_->document()->setModified(modified);
        return;
    }
    // While content is pending only the kept flag changes, and the signal fires only on a real
    // change. showPendingContent applies the flag to the document later.
    if (pendingModified_ == modified) return;
    pendingModified_ = modified;
    Q_EMIT modificationChanged(modified);
}

void TRichEditor::setReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    applyReadOnly();
}

void TRichEditor::applyReadOnly() {
    // A plain-text display is read-only whatever setReadOnly said, so setReadOnly(false) cannot
    // make it editable.
    const bool readOnly = readOnly_ || shownPlain_.has_value();
    textEdit_->setReadOnly(readOnly);
    // A read-only view still opens links: the text stays selectable by mouse.
    textEdit_->setTextInteractionFlags(readOnly ? Qt::TextBrowserInteraction
                                                : Qt::TextEditorInteraction);
    // Only the format bar hides; the paragraph bar stays shown.
    formatBar_->setVisible(!readOnly);
}

// A content not shown yet starts at its beginning.
int TRichEditor::caretLine() const {
    return pending_ ? 1 : textEdit_->textCursor().blockNumber() + 1;
}
int TRichEditor::caretColumn() const {
    return pending_ ? 1 : textEdit_->textCursor().positionInBlock() + 1;
}

void TRichEditor::mergeFormat(const QTextCharFormat& format) {
    QTextCursor c = textEdit_->textCursor();
    // The selection receives the format, and the current format takes it too so that text typed
    // next uses it. With no selection only the typing format changes.
    if (c.hasSelection()) c.mergeCharFormat(format);
    textEdit_->mergeCurrentCharFormat(format);
}

void TRichEditor::setFontFamily(const QString& family) {
    // Ignored while syncing and for an empty family name.
    if (syncing_ || family.isEmpty()) return;
    QTextCharFormat f;
    f.setFontFamilies(QStringList{family});
    mergeFormat(f);
}

void TRichEditor::setFontPointSize(int points) {
    // Zero and negative sizes are dropped.
    if (points <= 0) return;
    QTextCharFormat f;
    f.setFontPointSize(points);
    mergeFormat(f);
}

void TRichEditor::setBold(bool on) {
    QTextCharFormat f;
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeFormat(f);
}

void TRichEditor::setItalic(bool on) {
    QTextCharFormat f;
    f.setFontItalic(on);
    mergeFormat(f);
}

void TRichEditor::setUnderline(bool on) {
    QTextCharFormat f;
    f.setFontUnderline(on);
    mergeFormat(f);
}

void TRichEditor::setHighlight(const QColor& color) {
    // A colour is merged like any other property. Merging cannot remove a property, so Automatic
    // takes the path below.
    if (color.isValid()) {
        QTextCharFormat f;
        f.setBackground(color);
        mergeFormat(f);
        return;
    }
    // "Automatic": no background at all.
    QTextCursor c = textEdit_->textCursor();
    auto clear = [](QTextCharFormat f) {
        f.clearBackground();
        return f;
    };
    if (c.hasSelection()) {
        const int start = c.selectionStart(), end = c.selectionEnd();
        // Each character gets its own format minus the background, so differing fonts inside the
        // selection survive. One setCharFormat over the whole range would give every character the
        // same format. The cost is one edit per character.
        for (int pos = start; pos < end; ++pos) {
            QTextCursor one(textEdit_->document());
            one.setPosition(pos);
            one.setPosition(pos + 1, QTextCursor::KeepAnchor);
            one.setCharFormat(clear(one.charFormat()));
        }
    }
    // The typing format loses its background too, so text typed next has none.
    textEdit_->setCurrentCharFormat(clear(textEdit_->currentCharFormat()));
}

QColor TRichEditor::currentHighlight() const {
    const QTextCharFormat f = textEdit_->currentCharFormat();
    // Both a missing background and an explicit empty brush count as Automatic.
    if (!f.hasProperty(QTextFormat::BackgroundBrush) || f.background().style() == Qt::NoBrush)
        return {};
    return f.background().color();
}

void TRichEditor::onHighlightMenuAboutToShow() {
    const QColor current = currentHighlight();
    for (QAction* item : highlightGroup_->actions()) {
        const QColor c = item->data().value<QColor>();
        // Automatic matches when both colours are invalid; otherwise the RGB values are compared
        // and alpha is ignored.
        item->setChecked(c.isValid() == current.isValid() && (!c.isValid() || c.rgb() == current.rgb()));
    }
}

void TRichEditor::setAlignment(Qt::Alignment alignment) {
    // The explicit resync updates the alignment toggles at once.
    textEdit_->setAlignment(alignment);
    syncToolBar();
}

void TRichEditor::setBullets(bool on) {
    QTextCursor c = textEdit_->textCursor();
    // One edit block, so a single undo reverts the whole change.
    c.beginEditBlock();
    if (on) {
        // Only a paragraph that is not already in a list gets a new disc list.
        if (!c.currentList()) {
            QTextListFormat lf;
            lf.setStyle(QTextListFormat::ListDisc);
            c.createList(lf);
        }
    } else if (QTextList* list = c.currentList()) {
        const QTextBlock first = textEdit_->document()->findBlock(c.selectionStart());
        const QTextBlock last = textEdit_->document()->findBlock(c.selectionEnd());
        // Walks from the paragraph holding the selection start to the one holding its end. Each
        // paragraph is taken out of its list and its indent reset to 0 so it returns to the
        // margin.
        for (QTextBlock b = first; b.isValid(); b = b.next()) {
            if (b.textList()) b.textList()->remove(b);
            QTextCursor bc(b);
            QTextBlockFormat bf = b.blockFormat();
            bf.setIndent(0);
            bc.setBlockFormat(bf);
            if (b == last) break;
        }
        (void)list;
    }
    c.endEditBlock();
    syncToolBar();
}

bool TRichEditor::insertPictureFile(const QString& path) {
    QImage image;
    if (path.isEmpty() || !image.load(path)) return false;
    // The counter runs for the editor's whole life, so resource names such as picture:1 and
    // picture:2 never repeat within it.
    const QString name = QStringLiteral("picture:%1").arg(++pictures_);
    textEdit_->document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat f;
    f.setName(name);
    // The explicit size shows the image at its own pixel size.
    f.setWidth(image.width());
    f.setHeight(image.height());
    textEdit_->textCursor().insertImage(f);
    return true;
}

void TRichEditor::onInsertPicture() {
    const QString path = platform::ChooseFileToOpen(
        QStringLiteral("插入图片"),
        QStringLiteral("图片文件 (*.bmp;*.jpg;*.jpeg;*.png;*.gif)|*.bmp;*.jpg;*.jpeg;*.png;*.gif"));
    // An empty path means the dialog was cancelled, so no message is shown.
    if (path.isEmpty()) return;
    if (!insertPictureFile(path)) platform::prompter().information(QStringLiteral("无法读取图片文件！"));
}

bool TRichEditor::find(const QString& text) {
    if (text.isEmpty()) return false;
    if (textEdit_->find(text)) return true;
    // A miss searches again from the start, so the search wraps once. If the text is nowhere, the
    // caret is left at the start and false is returned.
    QTextCursor c = textEdit_->textCursor();
    c.movePosition(QTextCursor::Start);
    textEdit_->setTextCursor(c);
    return textEdit_->find(text);
}

void TRichEditor::onFontDialog() {
    bool ok = false;
    const QFont font =
        QFontDialog::getFont(&ok, textEdit_->currentCharFormat().font(), this, QStringLiteral("字体"));
    if (!ok) return;
    QTextCharFormat f;
    // Only the properties the chosen font specifies are merged; other character properties stay as
    // they were.
    f.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
    mergeFormat(f);
}

void TRichEditor::syncToolBar() {
    // syncing_ is a counter, so this nested raise inside showPendingContent does not end the outer
    // one.
    ++syncing_;
    const QTextCharFormat f = textEdit_->currentCharFormat();
    const QFont font = f.font();
    boldAction_->setChecked(font.bold());
    italicAction_->setChecked(font.italic());
    underlineAction_->setChecked(font.underline());
    // A format without its own size reports 0 and falls back to the resolved font. A size of 10.5
    // points shows as 11.
    const double points = f.fontPointSize() > 0 ? f.fontPointSize() : font.pointSizeF();
    if (points > 0) fontSizeBox_->setValue(qRound(points));
    fontNameBox_->setCurrentFont(font);
    const Qt::Alignment a = textEdit_->alignment() & Qt::AlignHorizontal_Mask;
    alignCenterAction_->setChecked(a & Qt::AlignHCenter);
    alignRightAction_->setChecked(a & Qt::AlignRight);
    // Left is checked whenever neither centre nor right is set, so justified text also shows as
    // left.
    alignLeftAction_->setChecked(!(a & (Qt::AlignHCenter | Qt::AlignRight)));
    bulletsAction_->setChecked(textEdit_->textCursor().currentList() != nullptr);
    --syncing_;
}

}  // namespace pelmora::tools
