#pragma once
// The help window: the table of contents of the help beside the program on the left, the chosen
// page on the right. Links between pages stay in the window; other addresses go to the
// desktop's handler (OpenAddress).

#include <QWidget>

#include "shell/help_contents.h"

class QKeyEvent;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;
class QUrl;

namespace pelmora::shell {

class TFm_Help final : public QWidget {
    Q_OBJECT
public:
    // The help of `folder` with its `topics`; shows the first topic's page.
    TFm_Help(const QString& folder, const std::vector<HelpTopic>& topics,
             QWidget* parent = nullptr);

    // Shows the page (a file name in the help folder) and selects its entry in the contents.
    void showPage(const QString& page);
    // The page shown, as a file name in the help folder; empty before any.
    QString currentPage() const;

protected:
    // Esc closes the window, as it closes the program's dialogs.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void addTopics(QTreeWidgetItem* parent, const std::vector<HelpTopic>& topics);
    void onTopicChosen();
    void onLinkClicked(const QUrl& link);

    QString folder_;
    QTreeWidget* contentsTree_;
    QTextBrowser* pageView_;
};

// "帮助": opens the help window (one for the program, a window of its own that goes with
// `owner`, brought forward when open) on its first page; when the help is not installed, the
// warning HelpMissingText and no window.
void ShowHelp(QWidget* owner);

// The help window while it is open, else null.
TFm_Help* Fm_Help();

}  // namespace pelmora::shell
