/*
 * A paint device whose engine keeps only the text of each text item and drops every other drawing
 * call. PaintedTexts renders one widget onto a recorder of the widget's size and returns the texts
 * in drawing order.
 */
#pragma once
// A paint device that keeps the texts drawn on it, in order: what a widget's painting shows,
// without comparing pixels.

#include <QPaintDevice>
#include <QPaintEngine>
#include <QStringList>
#include <QTextItem>
#include <QWidget>

namespace pelmora::test {

class TextRecorder final : public QPaintDevice {
public:
    explicit TextRecorder(QSize size) : size_(size) {}

    // paintEngine is const while drawing changes the engine's list, which is why engine_ is
    // mutable.
    QPaintEngine* paintEngine() const override { return &engine_; }
    const QStringList& texts() const { return engine_.texts; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
            case PdmWidth:
                return size_.width();
            case PdmHeight:
                return size_.height();
            case PdmWidthMM:
                // Millimetres follow from the 96 dpi reported below: pixels × 25.4 / 96, written
                // as × 254 / 960. A width of 960 px gives 254 mm.
                return size_.width() * 254 / 960;
            case PdmHeightMM:
                return size_.height() * 254 / 960;
            case PdmDepth:
                return 32;
            case PdmNumColors:
                return 0x7fffffff;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                return int(devicePixelRatioFScale());
            default:  // the resolutions
                return 96;
        }
    }

private:
    class Engine final : public QPaintEngine {
    public:
        // Claims every feature, so QPainter calls this engine directly rather than emulating any
        // of them.
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        // Pixmaps must be overridden and are dropped, so an image of text is never recorded.
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
        Type type() const override { return QPaintEngine::User; }
        QStringList texts;
    };

    QSize size_;
    mutable Engine engine_;
};

// The texts the widget draws when it paints itself (its children left out).
inline QStringList PaintedTexts(QWidget* widget) {
    TextRecorder recorder(widget->size());
    // DrawChildren is not among the flags, so the widget's children are not painted.
    widget->render(&recorder, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return recorder.texts();
}

}  // namespace pelmora::test
