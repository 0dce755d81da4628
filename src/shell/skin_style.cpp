/*
 * Gives the application a skinned look by wrapping the style it started with in a QProxyStyle
 * subclass. skinShades derives eight shades from a skin's frame colours. SkinStyle paints buttons,
 * menus, tool bars, status bars, fields, combo and spin boxes, scroll bars and group boxes in
 * those shades, and leaves everything else to the base style. Its size, metric and sub-rectangle
 * overrides must agree with its painting: for example, a combo arrow is painted where
 * subControlRect places it. polish swaps the selection colours of widgets that choose text and
 * saves their own highlight in a property, so unpolish can put it back.
 */
#include "shell/skin_style.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTextEdit>
#include <QToolBar>
#include <QVariant>
#include <algorithm>

#include "shell/skin_preview.h"

namespace pelmora::shell {
namespace {

const QColor kWhite(0xFF, 0xFF, 0xFF);
// The grey shared by disabled menu items and disabled push-button labels.
const QColor kDisabledText(0xA0, 0xA0, 0xA0);

// A gradient from `upper` at the top of `area` to `lower` at its bottom.
QBrush Vertical(const QRect& area, const QColor& upper, const QColor& lower) {
    // The gradient runs from the top-left to the bottom-left corner, so it changes only
    // vertically.
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    gradient.setColorAt(0, upper);
    gradient.setColorAt(1, lower);
    return gradient;
}

// A one-pixel frame round `area`, filled with `fill` unless it is Qt::NoBrush.
void FramedBox(QPainter* painter, const QRect& area, const QBrush& fill, const QColor& line) {
    // Callers pass Qt::NoBrush to get only the outline over what is already painted.
    if (fill.style() != Qt::NoBrush) painter->fillRect(area, fill);
    painter->save();
    painter->setPen(line);
    painter->setBrush(Qt::NoBrush);
    // Shrunk by one so the right and bottom lines land inside area instead of one pixel beyond it.
    painter->drawRect(area.adjusted(0, 0, -1, -1));
    painter->restore();
}

// A box with corners rounded by 3 pixels.
void RoundedBox(QPainter* painter, const QRect& area, const QBrush& fill, const QPen& line) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(line);
    painter->setBrush(fill);
    // The half-pixel inset puts the antialiased one-pixel outline on pixel centres, so it does not
    // blur across two rows.
    painter->drawRoundedRect(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter->restore();
}

// A horizontal line along the top or the bottom row of `area`.
void EdgeLine(QPainter* painter, const QRect& area, bool bottom, const QColor& line) {
    const int y = bottom ? area.bottom() : area.top();
    painter->save();
    painter->setPen(line);
    painter->drawLine(area.left(), y, area.right(), y);
    painter->restore();
}

// The white inside of an edit field, framed when `framed`.
void WhiteField(QPainter* painter, const QRect& area, bool framed, const QColor& line) {
    if (framed)
        FramedBox(painter, area, kWhite, line);
    else
        painter->fillRect(area, kWhite);
}

bool InToolBar(const QWidget* widget) {
    // Only the direct parent is checked, so a button nested deeper inside a tool bar counts as
    // outside it.
    return widget && qobject_cast<const QToolBar*>(widget->parentWidget());
}

bool IsTextEdit(const QWidget* widget) {
    return qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget);
}

// Widgets whose chosen entries or text show in the skin's highlight. The edit inside a drop-down
// list or a spin box takes the box's colours (the list sets them on it).
bool ChoosesText(const QWidget* widget) {
    if (qobject_cast<const QLineEdit*>(widget)) {
        // A line edit inside a combo box or spin box is skipped; the box itself passes this test
        // and sets its colours on the edit.
        const QWidget* box = widget->parentWidget();
        return !qobject_cast<const QComboBox*>(box) && !qobject_cast<const QAbstractSpinBox*>(box);
    }
    return qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) || IsTextEdit(widget) ||
           qobject_cast<const QAbstractItemView*>(widget);
}

// Where a widget keeps, while the skin draws it, the highlight it had set itself.
constexpr char kOwnHighlight[] = "pelmoraOwnHighlight";

// Calls `visit` with every colour group of the highlight and of its text.
template <typename Visit>
void ForEachHighlightBrush(Visit visit) {
    // Visits six pairs: two roles times three colour groups.
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        for (QPalette::ColorGroup group :
             {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            visit(group, role);
}

// The bit that marks a brush as set in a palette's resolve mask.
QPalette::ResolveMask BrushBit(QPalette::ColorGroup group, QPalette::ColorRole role) {
    QPalette probe;
    // With the mask cleared first, setting one brush leaves exactly that brush's bit in the mask,
    // so the bit is found without knowing the mask's layout.
    probe.setResolveMask(0);
    probe.setBrush(group, role, QBrush());
    return probe.resolveMask();
}

bool Hovered(const QStyleOption* option) {
    // Mouse-over on a disabled widget does not count as hovering.
    return (option->state & QStyle::State_MouseOver) && (option->state & QStyle::State_Enabled);
}

// A button's face: darker while pressed, shaded under the mouse or while switched on, else white
// fading into the skin's colour.
QBrush ButtonFill(const QStyleOption* option, const SkinShades& s) {
    // Pressed takes precedence over hover and checked, and both take precedence over the plain
    // gradient.
    if (option->state & QStyle::State_Sunken) return s.border;
    if (Hovered(option) || (option->state & QStyle::State_On)) return s.hover;
    return Vertical(option->rect, kWhite, s.light);
}

// The frame of a field or a button: darker while it has the keyboard focus.
QColor FrameLine(const QStyleOption* option, const SkinShades& s) {
    const bool focused =
        (option->state & QStyle::State_HasFocus) && (option->state & QStyle::State_Enabled);
    // Focus on a disabled widget is ignored, so only an enabled, focused control gets the darker
    // frame.
    return focused ? s.bar.darker(160) : s.border;
}

}  // namespace

std::optional<SkinShades> skinShades(int skinIndex) {
    // Negative indices, -1 included, have no shades, and InstallSkinStyle then installs the plain
    // base style.
    if (skinIndex < 0) return std::nullopt;
    const std::optional<FrameColors> frame = frameColors(skinIndex);
    if (!frame) return std::nullopt;
    const QColor light = frame->navigatorGroups;
    // Four shades come from the navigator-groups colour (the colour itself and steps lighter or
    // darker), two from the navigator bar, and the status-pane and caption colours pass through
    // unchanged.
    return SkinShades{light.lighter(108),
                      light,
                      frame->navigatorBar.darker(115),
                      light.darker(108),
                      light.darker(125),
                      frame->navigatorBar,
                      frame->statusPanes,
                      frame->groupCaptionFont};
}

SkinStyle::SkinStyle(const SkinShades& shades, QStyle* base) : QProxyStyle(base), shades_(shades) {}

void SkinStyle::polish(QWidget* widget) {
    // The base polish runs first, so its palette changes are already in place when the highlight
    // is replaced.
    QProxyStyle::polish(widget);
    if (!ChoosesText(widget)) return;
    QPalette palette = widget->palette();
    // The highlight the widget sets itself, if any, for when the skin is switched off.
    if (!widget->property(kOwnHighlight).isValid()) {
        QPalette own;
        // own starts with an empty mask, so it holds only the brushes the widget set explicitly
        // and none that it inherited.
        own.setResolveMask(0);
        ForEachHighlightBrush([&](QPalette::ColorGroup group, QPalette::ColorRole role) {
            if (palette.isBrushSet(group, role))
                own.setBrush(group, role, palette.brush(group, role));
        });
        widget->setProperty(kOwnHighlight, own);
    }
    // setColor without a group sets all three groups, so active, inactive and disabled selections
    // all get the selection shade with black text.
    palette.setColor(QPalette::Highlight, shades_.selection);
    palette.setColor(QPalette::HighlightedText, Qt::black);
    widget->setPalette(palette);
}

void SkinStyle::unpolish(QWidget* widget) {
    // A widget that polish skipped has no saved property, and its palette is left as it is.
    const QVariant saved = widget->property(kOwnHighlight);
    if (saved.isValid()) {
        // The widget's own highlight comes back; where it had none, it follows its parent and the
        // application again.
        const QPalette own = saved.value<QPalette>();
        QPalette palette = widget->palette();
        // inherited collects the bits of the highlight brushes the widget had not set itself.
        QPalette::ResolveMask inherited = 0;
        ForEachHighlightBrush([&](QPalette::ColorGroup group, QPalette::ColorRole role) {
            if (own.isBrushSet(group, role))
                palette.setBrush(group, role, own.brush(group, role));
            else
                inherited |= BrushBit(group, role);
        });
        // Clearing those bits marks the brushes as unset, so they follow the parent and the
        // application again instead of keeping the skin's colour.
        palette.setResolveMask(palette.resolveMask() & ~inherited);
        widget->setPalette(palette);
        // The property is removed, so a later polish saves the widget's highlight afresh.
        widget->setProperty(kOwnHighlight, QVariant());
    }
    // The base unpolish runs only after the palette has been restored.
    QProxyStyle::unpolish(widget);
}

void SkinStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                              QPainter* painter, const QWidget* widget) const {
    const SkinShades& s = shades_;
    switch (element) {
        case PE_PanelButtonCommand:
            // Command buttons are rounded boxes whose fill follows press, hover and check state,
            // and whose outline follows focus.
            RoundedBox(painter, option->rect, ButtonFill(option, s), FrameLine(option, s));
            return;
        case PE_FrameDefaultButton:
            // Returning without drawing removes the default-button frame entirely.
            return;
        case PE_IndicatorButtonDropDown:
            // Outside a tool bar the drop-down indicator is left to the base style.
            if (InToolBar(widget)) {
                // The drop-down part of a tool bar button shows as a small button of its own.
                RoundedBox(painter, option->rect, ButtonFill(option, s), s.border);
                return;
            }
            break;
        case PE_PanelButtonTool:
            if (InToolBar(widget)) {
                // Flat until pointed at, pressed or switched on.
                if (option->state & State_Sunken)
                    RoundedBox(painter, option->rect, s.border, s.border);
                else if (Hovered(option) || (option->state & State_On))
                    RoundedBox(painter, option->rect, s.hover, s.border);
                // When the button is neither pressed, hovered nor switched on, nothing is drawn
                // and the tool bar's gradient shows through.
                return;
            }
            break;
        case PE_PanelMenuBar:
            // The menu bar's background is painted by CE_MenuBarEmptyArea and CE_MenuBarItem
            // instead.
            return;
        case PE_PanelMenu:
            FramedBox(painter, option->rect, kWhite, s.border);
            return;
        case PE_FrameMenu:
            FramedBox(painter, option->rect, Qt::NoBrush, s.border);
            return;
        case PE_PanelToolBar:
            // A gradient from the top shade to the light shade, with a border line along the
            // bottom; CE_ToolBar is routed here as well.
            painter->fillRect(option->rect, Vertical(option->rect, s.top, s.light));
            EdgeLine(painter, option->rect, true, s.border);
            return;
        case PE_PanelStatusBar:
            // The status bar is a flat pane shade with a border line along its top edge.
            painter->fillRect(option->rect, s.pane);
            EdgeLine(painter, option->rect, false, s.border);
            return;
        case PE_FrameStatusBarItem:
            // Status-bar items draw with no frames of their own.
            return;
        case PE_PanelLineEdit: {
            const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
            // The frame is drawn only when the option carries a positive line width; a frameless
            // line edit gets a plain white fill.
            WhiteField(painter, option->rect, frame && frame->lineWidth > 0, FrameLine(option, s));
            return;
        }
        case PE_FrameLineEdit:
            FramedBox(painter, option->rect, Qt::NoBrush, FrameLine(option, s));
            return;
        case PE_FrameGroupBox:
            FramedBox(painter, option->rect, Qt::NoBrush, s.border);
            return;
        case PE_Frame:
            // Only text edits get the skinned frame; other frames fall through to the base style.
            if (IsTextEdit(widget)) {
                FramedBox(painter, option->rect, Qt::NoBrush, FrameLine(option, s));
                return;
            }
            break;
        default:
            break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void SkinStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const {
    const SkinShades& s = shades_;
    switch (element) {
        case CE_MenuBarEmptyArea: {
            // The gradient spans the whole bar and not just this empty piece, so the empty area
            // and the items join into one continuous gradient.
            const QRect bar = widget ? widget->rect() : option->rect;
            painter->fillRect(option->rect, Vertical(bar, s.top, s.light));
            EdgeLine(painter, bar, true, s.border);
            return;
        }
        case CE_MenuBarItem: {
            const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
            if (!item) break;
            // The bar's gradient runs on under the item, and so does its bottom line.
            const QRect bar = widget ? widget->rect() : option->rect;
            painter->fillRect(item->rect, Vertical(bar, s.top, s.light));
            // Only items that reach the bar's bottom row draw the bar's bottom line.
            if (item->rect.bottom() >= bar.bottom()) EdgeLine(painter, item->rect, true, s.border);
            // A selected item gets a framed box in the hover shade over the gradient.
            if (item->state & State_Selected) FramedBox(painter, item->rect, s.hover, s.border);
            int alignment =
                Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextDontClip | Qt::TextSingleLine;
            // Mnemonic underlines are hidden when the style hint says shortcuts are not
            // underlined.
            if (!proxy()->styleHint(SH_UnderlineShortcut, item, widget))
                alignment |= Qt::TextHideMnemonic;
            proxy()->drawItemText(painter, item->rect, alignment, item->palette,
                                  item->state & State_Enabled, item->text, QPalette::ButtonText);
            return;
        }
        case CE_MenuItem: {
            const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
            if (!item) break;
            if (item->menuItemType == QStyleOptionMenuItem::Separator) {
                // A separator is a one-pixel line in the light shade, inset 6 pixels at each end.
                const int y = item->rect.center().y();
                painter->fillRect(QRect(item->rect.left() + 6, y, item->rect.width() - 12, 1),
                                  s.light);
                return;
            }
            // The plain style's item, chosen in the skin's colour with dark text on white.
            QStyleOptionMenuItem skinned(*item);
            QPalette& p = skinned.palette;
            for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
                p.setColor(role, kWhite);
            p.setColor(QPalette::Highlight, s.light);
            p.setColor(QPalette::HighlightedText, Qt::black);
            for (QPalette::ColorRole role :
                 {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
                p.setColor(QPalette::Disabled, role, kDisabledText);
            QProxyStyle::drawControl(element, &skinned, painter, widget);
            return;
        }
        case CE_ToolBar:
            // Goes through proxy(), so tool bars painted either way look the same.
            proxy()->drawPrimitive(PE_PanelToolBar, option, painter, widget);
            return;
        case CE_PushButtonLabel: {
            const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
            if (!button) break;
            QStyleOptionButton copy(*button);
            copy.palette.setColor(QPalette::Disabled, QPalette::ButtonText, kDisabledText);
            QProxyStyle::drawControl(element, &copy, painter, widget);
            return;
        }
        case CE_TabBarTabShape: {
            // The selected tab is white and the others take the light shade; only the shape is
            // drawn here.
            const bool chosen = option->state & State_Selected;
            FramedBox(painter, option->rect, chosen ? kWhite : s.light, s.border);
            return;
        }
        case CE_ProgressBarContents: {
            const auto* progress = qstyleoption_cast<const QStyleOptionProgressBar*>(option);
            if (!progress) break;
            QStyleOptionProgressBar copy(*progress);
            // The copy's Highlight is set to the skin's bar colour before the base style draws the
            // contents.
            copy.palette.setColor(QPalette::Highlight, s.bar);
            QProxyStyle::drawControl(element, &copy, painter, widget);
            return;
        }
        default:
            break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void SkinStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                   QPainter* painter, const QWidget* widget) const {
    const SkinShades& s = shades_;
    switch (control) {
        case CC_ComboBox: {
            const auto* box = qstyleoption_cast<const QStyleOptionComboBox*>(option);
            if (!box) break;
            // The field is framed only when the option asks for a frame. The base style paints
            // nothing here, and the arrow goes where subControlRect places it.
            WhiteField(painter, box->rect, box->frame, FrameLine(box, s));
            if (box->subControls & SC_ComboBoxArrow)
                drawArrow(control, box, SC_ComboBoxArrow, PE_IndicatorArrowDown, painter, widget);
            return;
        }
        case CC_SpinBox: {
            const auto* box = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
            if (!box) break;
            WhiteField(painter, box->rect, box->frame, FrameLine(box, s));
            // A spin box without buttons stops after its field. Otherwise each arrow is drawn as
            // disabled when its step is not enabled, for example the up arrow at the maximum
            // value.
            if (box->buttonSymbols == QAbstractSpinBox::NoButtons) return;
            drawArrow(control, box, SC_SpinBoxUp, PE_IndicatorArrowUp, painter, widget,
                      box->stepEnabled & QAbstractSpinBox::StepUpEnabled);
            drawArrow(control, box, SC_SpinBoxDown, PE_IndicatorArrowDown, painter, widget,
                      box->stepEnabled & QAbstractSpinBox::StepDownEnabled);
            return;
        }
        case CC_ToolButton: {
            // A tool bar button's drop-down part shows as a small button even when the button is
            // flat; the plain style draws the rest.
            const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option);
            if (button && InToolBar(widget) &&
                (button->features & QStyleOptionToolButton::MenuButtonPopup)) {
                QStyleOption part(*button);
                // Pressed and hover states are cleared, so the drop-down part is drawn in its
                // resting look before the base style draws the rest of the button.
                part.state &= ~(State_Sunken | State_MouseOver);
                part.rect = proxy()->subControlRect(control, button, SC_ToolButtonMenu, widget);
                proxy()->drawPrimitive(PE_IndicatorButtonDropDown, &part, painter, widget);
            }
            break;
        }
        case CC_ScrollBar: {
            const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
            if (!bar) break;
            // The groove is the light shade. Only the add-line arrow is drawn, because the
            // sub-line rectangle is empty, and the handle is a rounded box in the bar colour with
            // no outline.
            painter->fillRect(bar->rect, s.light);
            if (bar->subControls & SC_ScrollBarAddLine)
                drawArrow(control, bar, SC_ScrollBarAddLine,
                          bar->orientation == Qt::Horizontal ? PE_IndicatorArrowRight
                                                             : PE_IndicatorArrowDown,
                          painter, widget);
            if (bar->subControls & SC_ScrollBarSlider) {
                const QRect handle =
                    proxy()->subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
                if (handle.isValid()) RoundedBox(painter, handle, s.bar, Qt::NoPen);
            }
            return;
        }
        case CC_GroupBox: {
            const auto* group = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
            // Checkable group boxes are left to the base style; only the plain title and frame are
            // drawn here.
            if (!group || (group->subControls & SC_GroupBoxCheckBox)) break;
            const QRect label =
                proxy()->subControlRect(CC_GroupBox, group, SC_GroupBoxLabel, widget);
            const bool titled = (group->subControls & SC_GroupBoxLabel) && !group->text.isEmpty();
            if (group->subControls & SC_GroupBoxFrame) {
                // The frame's line stops on either side of the title.
                painter->save();
                QRegion clip(group->rect);
                // The label, widened by 2 pixels on each side, is cut out of the clip so the frame
                // line breaks around the title.
                if (titled) clip -= label.adjusted(-2, 0, 2, 0);
                painter->setClipRegion(clip);
                QStyleOptionFrame frame;
                // Only the QStyleOption part of the group option is copied; the frame-specific
                // fields keep their defaults.
                frame.QStyleOption::operator=(*group);
                frame.rect = proxy()->subControlRect(CC_GroupBox, group, SC_GroupBoxFrame, widget);
                proxy()->drawPrimitive(PE_FrameGroupBox, &frame, painter, widget);
                painter->restore();
            }
            if (titled) {
                QPalette palette = group->palette;
                // The title is drawn in the skin's caption colour.
                palette.setColor(QPalette::WindowText, s.caption);
                proxy()->drawItemText(painter, label, Qt::AlignCenter | Qt::TextShowMnemonic,
                                      palette, group->state & State_Enabled, group->text,
                                      QPalette::WindowText);
            }
            return;
        }
        default:
            break;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

void SkinStyle::drawArrow(ComplexControl control, const QStyleOptionComplex* option,
                          SubControl part, PrimitiveElement shape, QPainter* painter,
                          const QWidget* widget, bool enabled) const {
    // The copy carries the control's state and palette, and gets its own rectangle on the next
    // line.
    QStyleOption arrow(*option);
    arrow.rect = proxy()->subControlRect(control, option, part, widget);
    // A part with no valid rectangle, such as the scroll bar's sub-line button, is not drawn.
    if (!arrow.rect.isValid()) return;
    if (!enabled) arrow.state &= ~State_Enabled;
    // The area behind the arrow darkens only while this very part is the one being pressed.
    if (option->activeSubControls == part && (option->state & State_Sunken))
        painter->fillRect(arrow.rect, shades_.hover);
    proxy()->drawPrimitive(shape, &arrow, painter, widget);
}

QSize SkinStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                  const QWidget* widget) const {
    switch (type) {
        // For example, a 60 by 16 caption asks for 86 by 24 pixels.
        case CT_PushButton:
            // 12 by 3 pixels of room round the caption, and the frame.
            return size + QSize(26, 8);
        case CT_ToolButton:
            if (InToolBar(widget)) {
                // Adds 5 pixels of padding each way; a drop-down button gets 14 more pixels of
                // width, which hold the 12-pixel part that subControlRect cuts off.
                QSize sized = size + QSize(5, 5);
                // A button with a drop-down part keeps room for it beside its caption.
                const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option);
                if (button && (button->features & QStyleOptionToolButton::MenuButtonPopup))
                    sized.rwidth() += 14;
                return sized;
            }
            break;
        case CT_MenuBarItem:
            return size + QSize(16, 6);
        case CT_ComboBox:
            // The frame, the drop-down arrow and room beside the text.
            return size + QSize(38, 2);
        case CT_SpinBox: {
            // The frame and the up and down buttons beside the text.
            const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
            // The 16 pixels match what subControlRect takes off the edit field when buttons show;
            // a frame adds one pixel on each side.
            const int buttons = spin && spin->buttonSymbols != QAbstractSpinBox::NoButtons ? 16 : 0;
            const int edge = spin && spin->frame ? 1 : 0;
            return size + QSize(buttons + 2 * edge, 2 * edge);
        }
        case CT_LineEdit: {
            const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
            // The field grows by its line width on every side, the same inset subElementRect gives
            // SE_LineEditContents; without a frame option nothing is added.
            const int edge = frame ? frame->lineWidth : 0;
            return size + QSize(2 * edge, 2 * edge);
        }
        case CT_TabBarTab:
            return size + QSize(22, 8);
        default:
            break;
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

int SkinStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                           const QWidget* widget) const {
    switch (metric) {
        case PM_ScrollBarExtent:
            // The bar's thickness also sets the length of its arrow button in subControlRect.
            return 14;
        case PM_SpinBoxFrameWidth:
            return 1;
        case PM_ToolBarFrameWidth:
        case PM_ToolBarItemMargin:
            // No tool-bar frame or item margin, so the buttons sit flush on the gradient.
            return 0;
        case PM_MenuButtonIndicator:
            // The drop-down part lies inside the room a tool bar button keeps beside its caption.
            if (InToolBar(widget)) return 0;
            break;
        case PM_ScrollBarSliderMin:
            // The handle never gets shorter than this unless the groove itself is shorter.
            return 20;
        case PM_ToolBarItemSpacing:
        case PM_MenuPanelWidth:
            return 1;
        case PM_MenuBarPanelWidth:
        case PM_TabBarTabHSpace:
        case PM_TabBarTabVSpace:
            return 0;
        default:
            break;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QRect SkinStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                SubControl part, const QWidget* widget) const {
    const QRect r = option->rect;
    switch (control) {
        case CC_ToolButton: {
            // A tool bar button's drop-down part is its last 12 pixels.
            const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option);
            if (!button || !InToolBar(widget) ||
                !(button->features & QStyleOptionToolButton::MenuButtonPopup))
                break;
            // The drop-down part is the last 12 pixels and the button proper gets the rest; for
            // example, a button spanning x 0..39 gets its menu part at 28..39.
            if (part == SC_ToolButtonMenu) return QRect(r.right() - 11, r.top(), 12, r.height());
            if (part == SC_ToolButton) return r.adjusted(0, 0, -12, 0);
            break;
        }
        case CC_ComboBox:
            // Inside the frame: the text, then room, then the arrow at the right.
            if (part == SC_ComboBoxArrow)
                return QRect(r.right() - 16, r.top() + 1, 16, r.height() - 2);
            if (part == SC_ComboBoxEditField)
                return QRect(r.left() + 1, r.top() + 1, r.width() - 36, r.height() - 2);
            break;
        case CC_ScrollBar: {
            // One arrow button at the far end; the groove before it holds the handle.
            const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
            if (!bar) break;
            const bool across = bar->orientation == Qt::Horizontal;
            // The arrow button is as long as the bar is thick, but at most half the bar's length,
            // so short bars keep a groove.
            const int extent =
                std::min(across ? r.height() : r.width(), (across ? r.width() : r.height()) / 2);
            // The groove is everything before the single arrow button at the far end.
            const int length = (across ? r.width() : r.height()) - extent;
            const int range = bar->maximum - bar->minimum;
            int handle = length;
            // With a range, the handle is the groove's share pageStep / (range + pageStep), at
            // least PM_ScrollBarSliderMin (or the whole groove if that is shorter) and at most the
            // groove. For example, a 200-pixel groove with range 900 and pageStep 100 gives 20.
            // Without a range the handle fills the groove.
            if (range > 0) {
                // 64-bit arithmetic keeps length times pageStep from overflowing int for large
                // ranges.
                const qint64 shown =
                    qint64(length) * bar->pageStep / (qint64(range) + bar->pageStep);
                const qint64 least = proxy()->pixelMetric(PM_ScrollBarSliderMin, bar, widget);
                handle = int(std::clamp<qint64>(shown, std::min<qint64>(least, length), length));
            }
            // The slider position is mapped onto the groove's free space, length - handle, and
            // upsideDown is respected.
            const int start = sliderPositionFromValue(
                bar->minimum, bar->maximum, bar->sliderPosition, length - handle, bar->upsideDown);
            auto along = [&](int from, int size) {
                return across ? QRect(r.left() + from, r.top(), size, r.height())
                              : QRect(r.left(), r.top() + from, r.width(), size);
            };
            switch (part) {
                case SC_ScrollBarSubLine:
                    // An empty rectangle: there is no sub-line button, and the groove starts at
                    // the bar's start.
                    return QRect();
                case SC_ScrollBarAddLine:
                    return along(length, extent);
                case SC_ScrollBarGroove:
                    return along(0, length);
                case SC_ScrollBarSlider:
                    return along(start, handle);
                case SC_ScrollBarSubPage:
                    return along(0, start);
                case SC_ScrollBarAddPage:
                    // The add-page area runs from the handle's end to the arrow button.
                    return along(start + handle, length - start - handle);
                default:
                    break;
            }
            break;
        }
        case CC_SpinBox: {
            // The up and down buttons, 14 pixels wide, inside the frame at the right.
            const int x = r.right() - 14, half = (r.height() - 6) / 2;
            if (part == SC_SpinBoxUp) return QRect(x, r.top() + 3, 14, half);
            if (part == SC_SpinBoxDown) return QRect(x, r.top() + 3 + half, 14, half);
            if (part == SC_SpinBoxEditField) {
                // Without buttons the text has the whole box inside the frame.
                const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
                // Without a spin box option, buttons are assumed to be present.
                const bool buttons = !spin || spin->buttonSymbols != QAbstractSpinBox::NoButtons;
                return QRect(r.left() + 1, r.top() + 1, r.width() - (buttons ? 16 : 2),
                             r.height() - 2);
            }
            if (part == SC_SpinBoxFrame) return r;
            break;
        }
        case CC_GroupBox: {
            // The title sits 8 pixels in on the top edge; the frame begins 8 pixels down.
            const auto* group = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
            if (!group || (group->subControls & SC_GroupBoxCheckBox)) break;
            const QRect frame = r.adjusted(0, 8, 0, 0);
            if (part == SC_GroupBoxFrame) return frame;
            // The contents sit one pixel inside the frame's line.
            if (part == SC_GroupBoxContents) return frame.adjusted(1, 1, -1, -1);
            if (part == SC_GroupBoxLabel)
                // As wide as the title shows: its mnemonic's '&' takes no room.
                return QRect(r.topLeft() + QPoint(8, 0),
                             group->fontMetrics.size(Qt::TextShowMnemonic, group->text));
            break;
        }
        default:
            break;
    }
    return QProxyStyle::subControlRect(control, option, part, widget);
}

QRect SkinStyle::subElementRect(SubElement element, const QStyleOption* option,
                                const QWidget* widget) const {
    if (element == SE_LineEditContents) {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        const int edge = frame ? frame->lineWidth : 0;
        // The text area is inset by the frame's line width on every side.
        return option->rect.adjusted(edge, edge, -edge, -edge);
    }
    return QProxyStyle::subElementRect(element, option, widget);
}

void InstallSkinStyle(int skinIndex) {
    // The style the application started with, before any skin.
    static const QString plain = QApplication::style()->name();
    const std::optional<SkinShades> shades = skinShades(skinIndex);
    // Asking for no skin while none is installed does nothing, so the starting style is left in
    // place.
    if (!shades && !InstalledSkinStyle()) return;
    // A fresh base is made on each call because the style handed to SkinStyle or setStyle is owned
    // from then on; if the starting style's name cannot be recreated, Fusion is used.
    QStyle* base = QStyleFactory::create(plain);
    if (!base) base = QStyleFactory::create(QStringLiteral("Fusion"));
    // An index with shades wraps the base in a SkinStyle; otherwise the bare base replaces the
    // SkinStyle, whose unpolish then restores the widgets' own highlights.
    if (shades)
        QApplication::setStyle(new SkinStyle(*shades, base));
    else
        QApplication::setStyle(base);
}

const SkinStyle* InstalledSkinStyle() {
    // Null whenever the current application style is not a SkinStyle.
    return qobject_cast<const SkinStyle*>(QApplication::style());
}

}  // namespace pelmora::shell
