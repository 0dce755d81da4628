#pragma once
// The documents window TFm_DataManage "资料管理": a module window (one at a time, opened
// maximised) with the tree of the user's documents on the left and, on the right, the rich-text
// editor of the current document, its attachment list and the search results, and a status
// bar. The rules are in DocumentBook (documents.h).

#include <QWidget>

#include "documents/documents.h"
#include "engine/dataset.h"
#include "ui/mdi.h"
#include "ui/single_window.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QStackedWidget;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace pelmora::ui {
class DataSource;
class DBTreeView;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::tools {

class TRichEditor;

class TFm_DataManage final : public QWidget,
                             public ui::SingleWindow<TFm_DataManage>,
                             public ui::CloseQuery {
    Q_OBJECT
public:
    // Brings the table to the current layout, loads the user's documents (creating the first
    // one) and shows the first document.
    explicit TFm_DataManage(QWidget* parent = nullptr);
    ~TFm_DataManage() override;

    DocumentBook& book() { return book_; }
    ui::DBTreeView* tree() const { return tree_; }
    TRichEditor* richEditor() const { return richEditor_; }
    QTreeWidget* attachmentList() const { return attachmentList_; }
    // The attachment list's styles: details in attachmentList_, the others in a list view over the
    // same items and selection.
    enum class AttachmentView { List, LargeIcons, SmallIcons, Details };
    AttachmentView attachmentView() const { return attachmentView_; }
    QListView* attachmentIconView() const { return attachmentIcons_; }
    ui::TdxDBGrid* resultList() const { return resultGrid_; }
    QWidget* attachmentPanel() const { return attachmentPanel_; }
    QWidget* resultPanel() const { return resultPanel_; }
    QTimer* autoSaveTimer() const { return autoSaveTimer_; }
    // "无标题" until a file is opened into a document or the editor's text is written to one.
    const QString& documentFileName() const { return documentFileName_; }

    // The commands, as their buttons and menu items run them.
    void onSaveClicked();
    void onAutoSave();
    void onOpenClicked();
    void onSearchClicked();
    void onAddSiblingClicked();
    void onAddChildClicked();
    void onDeleteNodeClicked();
    void onAddAttachmentClicked();
    void onViewAttachmentClicked();
    void onSaveAttachmentClicked();
    void onDeleteAttachmentClicked();
    void onAttachmentRemarkClicked();
    // Makes the current result's document current and finds its keyword in the editor.
    void openCurrentResult();

    // Asked before the program's exit question: the text not yet saved is saved now, and a failed
    // save (reported) keeps the window, and with it the program and its other windows, open.
    bool FormCloseQuery() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    // The window opens maximised in its frame.
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildLeft();
    QWidget* buildRight();
    void buildAttachmentPanel(QWidget* parent);
    void buildResultPanel(QWidget* parent);
    void setAttachmentView(AttachmentView style);
    void buildStatusBar();
    // The current document's text into the editor and its attachments into the list.
    void showCurrentDocument();
    void rebuildAttachmentList();
    // The record id of the selected attachment; 0 when none is selected.
    int selectedAttachment() const;
    // Writes the editor's text to the current document when it holds changes; true when
    // nothing is pending afterwards.
    bool saveIfModified();
    void saveEditor();
    // Writes the editor's text to the document's file (plain text for a .txt file, rich text
    // otherwise). While the document has no file, a save dialog asks for one, and an existing
    // file is replaced only after "覆盖 %s" is answered Yes.
    void saveTextToFile();
    void refreshStatus();
    void onAutoSaveToggled(bool on);
    void onSaveMinuteEdited(const QString& text);

    engine::Dataset documents_;
    engine::Dataset attachments_;
    engine::Dataset results_;
    DocumentBook book_;
    ui::DataSource* documentsSource_;
    ui::DataSource* resultsSource_;
    ui::DBTreeView* tree_ = nullptr;
    TRichEditor* richEditor_ = nullptr;
    QWidget* attachmentPanel_ = nullptr;
    QTreeWidget* attachmentList_ = nullptr;
    QListView* attachmentIcons_ = nullptr;
    QStackedWidget* attachmentViews_ = nullptr;
    AttachmentView attachmentView_ = AttachmentView::Details;
    QWidget* resultPanel_ = nullptr;
    ui::TdxDBGrid* resultGrid_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    QLabel* caretPane_ = nullptr;
    QLabel* modifiedPane_ = nullptr;
    QLabel* keyboardPane_ = nullptr;
    QLabel* resultPane_ = nullptr;
    QLabel* attachmentPane_ = nullptr;
    QCheckBox* autoSaveBox_ = nullptr;
    QLineEdit* saveMinuteEdit_ = nullptr;
    QTimer* autoSaveTimer_ = nullptr;
    QMenu* attachmentMenu_ = nullptr;
    QString documentFileName_;
    int shownNode_ = 0;
    bool searched_ = false;
    bool shownOnce_ = false;
};

// The open documents window; null when none is open.
TFm_DataManage* Fm_DataManage();

}  // namespace pelmora::tools
