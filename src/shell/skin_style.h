#pragma once
// The skins' look of menus, tool bars, the status bar, buttons, edits, group boxes, tabs, scroll
// bars and progress bars, drawn by a style of the program's own over the application's plain
// style. (A style sheet draws the same, but Qt keeps a cache of about 7 KB for every widget and
// every part of it under a sheet: over 2 MB for the main window, the ledger and the statistics.)
// The skin's colours are those of its frame (skin_preview.h) and shades of them; chosen entries
// and text in edits, lists and grids are its highlight with dark text.

#include <QColor>
#include <QProxyStyle>
#include <optional>

namespace pelmora::shell {

// The colours a skin draws with, from its frame colours.
struct SkinShades {
    QColor top;        // the upper end of the bars' gradient
    QColor light;      // the groups' colour: the bars' lower end, tabs, scroll bar grooves
    QColor border;     // frames and lines
    QColor hover;      // a button under the mouse
    QColor selection;  // chosen entries and text
    QColor bar;        // the navigator bar's colour: scroll bar handles, progress
    QColor pane;       // the status bar
    QColor caption;    // group box titles
};

// The shades of a skin; nothing for -1 (no skin) and for an unknown index.
std::optional<SkinShades> skinShades(int skinIndex);

class SkinStyle : public QProxyStyle {
    Q_OBJECT

public:
    // Draws over `base`, which it takes over.
    SkinStyle(const SkinShades& shades, QStyle* base);

    const SkinShades& shades() const { return shades_; }

    // Edits, lists and grids show chosen entries and text in the skin's highlight.
    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget = nullptr) const override;

private:
    // The arrow `shape` in the part of a control, shaded while the part is pressed.
    void drawArrow(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                   PrimitiveElement shape, QPainter* painter, const QWidget* widget,
                   bool enabled = true) const;

    SkinShades shades_;
};

// Gives the whole application the skin's style (`skinIndex` 0..5), or, for -1 and an unknown
// index, the plain style it started with.
void InstallSkinStyle(int skinIndex);

// The skin style the application draws with, or null.
const SkinStyle* InstalledSkinStyle();

}  // namespace pelmora::shell
