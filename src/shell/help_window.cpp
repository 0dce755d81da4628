/*
 * Shows the help in one shared top-level window. ShowHelp reads the contents, creates TFm_Help
 * with the topics and reuses that window while it exists. The window deletes itself on close,
 * which nulls the QPointer. TFm_Help fills a tree from the topics, storing each page name under
 * kPageRole, and shows pages from the help folder in a text browser. Tree selection and in-folder
 * links both go through showPage, which keeps the tree's current item in step with the page shown.
 */
#include "shell/help_window.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QKeyEvent>
#include <QSplitter>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QUrl>

#include "platform/seams.h"
#include "shell/artwork.h"
#include "shell/main_window_logic.h"
#include "storage/app_state.h"

namespace pelmora::shell {
namespace {

// A QPointer turns null once the window, deleted on close, is gone; ShowHelp then reads the
// contents again and builds a new window.
QPointer<TFm_Help> gHelpWindow;

constexpr int kPageRole = Qt::UserRole;

}  // namespace

TFm_Help* Fm_Help() { return gHelpWindow.data(); }

TFm_Help::TFm_Help(const QString& folder, const std::vector<HelpTopic>& topics, QWidget* parent)
    : QWidget(parent, Qt::Window),
      folder_(folder),
      contentsTree_(new QTreeWidget(this)),
      pageView_(new QTextBrowser(this)) {
    setObjectName(QStringLiteral("Fm_Help"));
    setWindowTitle(AppTitle + QStringLiteral(" 帮助"));
    setFont(FormFont());
    resize(760, 520);

    contentsTree_->setObjectName(QStringLiteral("TV_Contents"));
    contentsTree_->setHeaderHidden(true);
    pageView_->setObjectName(QStringLiteral("HelpPage"));
    // The browser does not follow links itself; onLinkClicked decides where each one goes.
    pageView_->setOpenLinks(false);
    pageView_->setSearchPaths({folder_});

    auto* splitter = new QSplitter(this);
    splitter->addWidget(contentsTree_);
    splitter->addWidget(pageView_);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 560});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    addTopics(nullptr, topics);
    contentsTree_->expandAll();
    connect(contentsTree_, &QTreeWidget::itemSelectionChanged, this, &TFm_Help::onTopicChosen);
    connect(pageView_, &QTextBrowser::anchorClicked, this, &TFm_Help::onLinkClicked);
    if (!topics.empty()) showPage(topics.front().page);
}

void TFm_Help::keyPressEvent(QKeyEvent* event) {
    // Esc reaches here from the contents and the page alike, neither of which takes it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TFm_Help::addTopics(QTreeWidgetItem* parent, const std::vector<HelpTopic>& topics) {
    for (const HelpTopic& topic : topics) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(contentsTree_);
        item->setText(0, topic.title);
        item->setData(0, kPageRole, topic.page);
        addTopics(item, topic.topics);
    }
}

void TFm_Help::showPage(const QString& page) {
    if (page.isEmpty()) return;
    pageView_->setSource(QUrl::fromLocalFile(folder_ + page));
    for (QTreeWidgetItemIterator it(contentsTree_); *it; ++it) {
        if ((*it)->data(0, kPageRole).toString() == page) {
            // Setting the current item emits itemSelectionChanged, which calls showPage again.
            // That second call finds the item already current and stops there.
            if (contentsTree_->currentItem() != *it) contentsTree_->setCurrentItem(*it);
            break;
        }
    }
}

QString TFm_Help::currentPage() const {
    const QUrl source = pageView_->source();
    // Only the file name is returned, matching the page names stored in the tree.
    return source.isEmpty() ? QString() : QFileInfo(source.toLocalFile()).fileName();
}

void TFm_Help::onTopicChosen() {
    if (QTreeWidgetItem* item = contentsTree_->currentItem())
        showPage(item->data(0, kPageRole).toString());
}

void TFm_Help::onLinkClicked(const QUrl& link) {
    const QUrl target = pageView_->source().resolved(link);
    // The link is resolved against the current page. It is shown here only when it is a local file
    // directly in the help folder; anything else, such as a web address, goes to OpenAddress.
    if (target.isLocalFile() && QDir::cleanPath(QFileInfo(target.toLocalFile()).absolutePath()) ==
                                    QDir::cleanPath(QDir(folder_).absolutePath())) {
        showPage(QFileInfo(target.toLocalFile()).fileName());
        return;
    }
    OpenAddress(link.toString());
}

void ShowHelp(QWidget* owner) {
    if (!gHelpWindow) {
        const std::vector<HelpTopic> topics = ReadHelpContents(HelpContentsFile());
        // No topics means the contents file was unreadable or held no entry, and both cases are
        // reported as missing help.
        if (topics.empty()) {
            platform::prompter().warning(HelpMissingText(HelpContentsFile()));
            return;
        }
        gHelpWindow = new TFm_Help(HelpFolder(), topics, owner);
        gHelpWindow->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Calling show, raise and activateWindow together also brings an already-open window to the
    // front.
    gHelpWindow->show();
    gHelpWindow->raise();
    gHelpWindow->activateWindow();
}

}  // namespace pelmora::shell
