#pragma once
// The navigator of the main window: a column of collapsible groups of links (TRzGroupBar,
// TRzGroup), and ActionLink, the button that runs a shared command under a caption of its own
// (navigator links and tool buttons).

#include <QColor>
#include <QFrame>
#include <QToolButton>

class QAction;
class QScrollArea;
class QVBoxLayout;

namespace pelmora::shell {

// Runs `action` when clicked and follows its enabled and visible states, showing `caption`
// (and the action's icon and tool tip unless set otherwise). A child of its parent widget.
class ActionLink final : public QToolButton {
    Q_OBJECT
public:
    ActionLink(QAction* action, const QString& caption, QWidget* parent);
    QAction* command() const { return action_; }

private:
    void follow();
    QAction* action_;
};

// One group: a caption that folds the group open and shut, and its links below.
class TRzGroup final : public QFrame {
    Q_OBJECT
public:
    TRzGroup(const QString& caption, QWidget* parent);
    QString caption() const;
    // Adds a link named `objectName` that runs `action` under `caption`.
    ActionLink* addLink(QAction* action, const QString& caption, const QString& objectName);
    bool isOpen() const;
    void setOpen(bool open);
    // The group's fill and its caption's font colour (the skin's).
    void setColors(const QColor& fill, const QColor& captionFont);

private:
    QToolButton* header_;
    QWidget* body_;
    QVBoxLayout* links_;
};

// The column of groups, filled with the navigator bar colour, with a border of 8 pixels around
// and between the groups. It is 153 pixels wide, wider where the groups need more room in the
// current font, and wider still by its scroll bar while the groups are too tall to show at once,
// so that the scroll bar never covers them.
class TRzGroupBar final : public QFrame {
    Q_OBJECT
public:
    explicit TRzGroupBar(QWidget* parent);
    // The new group is named `objectName` and goes below the others.
    TRzGroup* addGroup(const QString& caption, const QString& objectName);
    // The skin's colours: the bar (around and between the groups), every group and the group
    // captions' font.
    void setColors(const QColor& bar, const QColor& groups, const QColor& captionFont);
    // Lays the column out again and takes the width it needs now.
    void fitWidth();

protected:
    bool event(QEvent* event) override;

private:
    QScrollArea* scroll_;
    QWidget* column_;
    QVBoxLayout* groups_;
};

}  // namespace pelmora::shell
