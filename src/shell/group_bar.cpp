/*
 * Builds the navigator. TRzGroupBar holds a scroll area whose column widget stacks TRzGroup frames
 * above a final stretch. Each TRzGroup has a checkable caption that shows or hides its body of
 * ActionLink buttons, and each ActionLink triggers a QAction and mirrors its state. The bar
 * recomputes its fixed width when the scroll range, font or style changes and when it is shown.
 * Colours go from the bar down to its groups through setColors.
 */
#include "shell/group_bar.h"

#include <QAction>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <QVBoxLayout>

namespace pelmora::shell {

ActionLink::ActionLink(QAction* action, const QString& caption, QWidget* parent)
    : QToolButton(parent), action_(action) {
    setText(caption);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QToolButton::clicked, action_, &QAction::trigger);
    // Every change signalled by the action re-runs follow, so the button's enabled and visible
    // states track the action.
    connect(action_, &QAction::changed, this, &ActionLink::follow);
    follow();
}

void ActionLink::follow() {
    setEnabled(action_->isEnabled());
    setVisible(action_->isVisible());
    // A null icon leaves the button's own icon in place, and a tool tip that is already set is
    // kept. So once a tool tip is taken, later tool tip changes on the action do not reach the
    // button. The caption is never taken from the action.
    if (!action_->icon().isNull()) setIcon(action_->icon());
    if (toolTip().isEmpty()) setToolTip(action_->toolTip());
}

TRzGroup::TRzGroup(const QString& caption, QWidget* parent)
    : QFrame(parent), header_(new QToolButton(this)), body_(new QWidget(this)) {
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(0);
    header_->setObjectName(QStringLiteral("GroupCaption"));
    header_->setText(caption);
    header_->setCheckable(true);
    // Groups start open. The toggled signal drives setOpen, which also turns the arrow.
    header_->setChecked(true);
    header_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header_->setArrowType(Qt::DownArrow);
    header_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    header_->setAutoRaise(true);
    QFont bold = header_->font();
    bold.setBold(true);
    header_->setFont(bold);
    connect(header_, &QToolButton::toggled, this, &TRzGroup::setOpen);
    layout->addWidget(header_);
    links_ = new QVBoxLayout(body_);
    links_->setContentsMargins(6, 1, 2, 1);
    links_->setSpacing(0);
    layout->addWidget(body_);
}

QString TRzGroup::caption() const { return header_->text(); }

ActionLink* TRzGroup::addLink(QAction* action, const QString& caption, const QString& objectName) {
    auto* link = new ActionLink(action, caption, body_);
    link->setObjectName(objectName);
    link->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    link->setIconSize(QSize(16, 16));
    link->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    links_->addWidget(link);
    return link;
}

// This uses isHidden rather than isVisible, so a group still reads as open while the bar itself is
// not shown.
bool TRzGroup::isOpen() const { return !body_->isHidden(); }

void TRzGroup::setOpen(bool open) {
    body_->setVisible(open);
    // setChecked emits toggled only when the state really changes, so reaching setOpen from
    // toggled does not loop.
    header_->setChecked(open);
    header_->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
}

void TRzGroup::setColors(const QColor& fill, const QColor& captionFont) {
    QPalette p = palette();
    p.setColor(QPalette::Window, fill);
    p.setColor(QPalette::Button, fill);
    setPalette(p);
    // The caption colour goes in a style sheet scoped to the GroupCaption object name, which also
    // drops the border and left-aligns the text.
    header_->setStyleSheet(QStringLiteral("QToolButton#GroupCaption { color: %1; border: none;"
                                          " text-align: left; padding: 3px; }")
                               .arg(captionFont.name()));
}

namespace {

constexpr int kDesignWidth = 153;

}  // namespace

TRzGroupBar::TRzGroupBar(QWidget* parent)
    : QFrame(parent), scroll_(new QScrollArea(this)), column_(new QWidget(scroll_)) {
    setObjectName(QStringLiteral("RzGroupBar1"));
    setFixedWidth(kDesignWidth);
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    groups_ = new QVBoxLayout(column_);
    groups_->setContentsMargins(8, 8, 8, 8);
    groups_->setSpacing(8);
    groups_->addStretch(1);
    scroll_->setWidget(column_);
    // The column fills the space around and between the groups with the bar's colour.
    column_->setAutoFillBackground(true);
    outer->addWidget(scroll_);
    connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, &TRzGroupBar::fitWidth);
}

TRzGroup* TRzGroupBar::addGroup(const QString& caption, const QString& objectName) {
    auto* group = new TRzGroup(caption, this);
    group->setObjectName(objectName);
    // Each group is inserted before the last item, the stretch added in the constructor, so groups
    // stay packed at the top in the order they were added.
    groups_->insertWidget(groups_->count() - 1, group);
    return group;
}

void TRzGroupBar::setColors(const QColor& bar, const QColor& groups, const QColor& captionFont) {
    for (QWidget* area : {static_cast<QWidget*>(this), static_cast<QWidget*>(scroll_),
                          scroll_->viewport(), column_}) {
        QPalette p = area->palette();
        p.setColor(QPalette::Window, bar);
        area->setPalette(p);
    }
    // Only groups that exist now are coloured; a group added later keeps its default palette until
    // setColors runs again.
    for (TRzGroup* group : findChildren<TRzGroup*>()) group->setColors(groups, captionFont);
}

void TRzGroupBar::fitWidth() {
    const QScrollBar* vertical = scroll_->verticalScrollBar();
    // The scroll bar's width is added only while there is something to scroll (maximum above 0).
    // For example, a column needing 170 px with a 17-wide scroll bar gives 187, while a narrow,
    // unscrolled column stays at 153.
    const int scrollBar = vertical->maximum() > 0 ? vertical->sizeHint().width() : 0;
    setFixedWidth(std::max(kDesignWidth, column_->minimumSizeHint().width()) + scrollBar);
}

bool TRzGroupBar::event(QEvent* event) {
    // The base handler runs first, so the new font or style is in effect before the width is
    // measured.
    const bool done = QFrame::event(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::Show)
        fitWidth();
    return done;
}

}  // namespace pelmora::shell
