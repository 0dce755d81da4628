/*
 * Builds a two-tab dialog whose controls write straight into the caller's chart as the user
 * changes them. readChart copies the chart's state into the controls with reading_ set, so the
 * toggled and valueChanged handlers skip their writes while it runs; it runs at construction, on
 * each show and each time the window becomes active. The three colour swatches go through
 * pickColor, which asks colorChooser_ (replaceable through setColorChooser) for a colour and then
 * paints the swatch with paintSwatch. enable3DControls ties the enabled state of the offset, zoom
 * and angle controls to the 3D check.
 */
#include "reports/chart_settings_dialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/form_style.h"

namespace pelmora::reports {
namespace {

// Text is read as UTF-8 so the Chinese captions survive; the object name is plain Latin-1.
QLabel* label(const char* name, const char* text, QWidget* parent) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Every bar is horizontal and starts at 0, so `maximum` alone fixes its range; the minimum width
// keeps the bars from being squeezed to nothing in the grid layouts.
QScrollBar* bar(const char* name, int maximum, int singleStep, int pageStep, QWidget* parent) {
    auto* b = new QScrollBar(Qt::Horizontal, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setRange(0, maximum);
    b->setSingleStep(singleStep);
    b->setPageStep(pageStep);
    b->setMinimumWidth(180);
    return b;
}

}  // namespace

TFm4ChartSet::TFm4ChartSet(chart::Chart& chart, QWidget* owner) : QDialog(owner), chart_(chart) {
    setObjectName(QStringLiteral("Fm4ChartSet"));
    setWindowTitle(QStringLiteral("设置"));
    setFont(ui::FormFont());

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl1"));

    auto* colourPage = new QWidget;
    colourPage->setObjectName(QStringLiteral("TabSheet1"));
    colourGroup_ = new QGroupBox(QStringLiteral("背景颜色"), colourPage);
    colourGroup_->setObjectName(QStringLiteral("GroupBox1"));
    // Swatches are fixed-size buttons with no text; their colour comes only from paintSwatch.
    auto swatch = [this](const char* name) {
        auto* b = new QPushButton(colourGroup_);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(48, 20);
        b->setCursor(Qt::PointingHandCursor);
        return b;
    };
    chartColorSwatch_ = swatch("Shape1");
    gradientStartSwatch_ = swatch("Shape2");
    gradientEndSwatch_ = swatch("Shape3");
    auto* colourLayout = new QGridLayout(colourGroup_);
    colourLayout->addWidget(label("Label1", "背景颜色：", colourGroup_), 0, 0);
    colourLayout->addWidget(chartColorSwatch_, 0, 1);
    colourLayout->addWidget(label("Label2", "开始", colourGroup_), 1, 0);
    colourLayout->addWidget(gradientStartSwatch_, 1, 1);
    colourLayout->addWidget(label("Label3", "结束", colourGroup_), 2, 0);
    colourLayout->addWidget(gradientEndSwatch_, 2, 1);
    gradientCheck_ = new QCheckBox(QStringLiteral("渐变"), colourPage);
    gradientCheck_->setObjectName(QStringLiteral("CheckBox1"));
    legendCheck_ = new QCheckBox(QStringLiteral("图例可见"), colourPage);
    legendCheck_->setObjectName(QStringLiteral("CheckBox2"));
    auto* colourPageLayout = new QVBoxLayout(colourPage);
    colourPageLayout->addWidget(colourGroup_);
    colourPageLayout->addWidget(gradientCheck_);
    colourPageLayout->addWidget(legendCheck_);
    colourPageLayout->addStretch(1);
    pages_->addTab(colourPage, QStringLiteral("背景颜色"));

    auto* viewPage = new QWidget;
    viewPage->setObjectName(QStringLiteral("TabSheet2"));
    moveGroup_ = new QGroupBox(QStringLiteral("图像移动"), viewPage);
    moveGroup_->setObjectName(QStringLiteral("GroupBox2"));
    horizontalOffsetBar_ = bar("ScrollBar1", 100, 5, 10, moveGroup_);
    verticalOffsetBar_ = bar("ScrollBar2", 100, 1, 10, moveGroup_);
    auto* moveLayout = new QGridLayout(moveGroup_);
    moveLayout->addWidget(label("Label4", "左右", moveGroup_), 0, 0);
    moveLayout->addWidget(horizontalOffsetBar_, 0, 1);
    moveLayout->addWidget(label("Label5", "上下", moveGroup_), 1, 0);
    moveLayout->addWidget(verticalOffsetBar_, 1, 1);
    sizeGroup_ = new QGroupBox(QStringLiteral("大小调整"), viewPage);
    sizeGroup_->setObjectName(QStringLiteral("GroupBox3"));
    zoomBar_ = bar("ScrollBar3", 200, 5, 10, sizeGroup_);
    zoomResetButton_ = new QPushButton(QStringLiteral("恢复"), sizeGroup_);
    zoomResetButton_->setObjectName(QStringLiteral("Button1"));
    auto* sizeLayout = new QGridLayout(sizeGroup_);
    sizeLayout->addWidget(label("Label6", "图的大小：", sizeGroup_), 0, 0);
    sizeLayout->addWidget(zoomBar_, 0, 1);
    sizeLayout->addWidget(zoomResetButton_, 0, 2);
    angleGroup_ = new QGroupBox(QStringLiteral("三维调整"), viewPage);
    angleGroup_->setObjectName(QStringLiteral("GroupBox4"));
    elevationBar_ = bar("ScrollBar4", 360, 1, 10, angleGroup_);
    rotationBar_ = bar("ScrollBar5", 100, 1, 10, angleGroup_);
    auto* angleLayout = new QGridLayout(angleGroup_);
    angleLayout->addWidget(label("Label7", "垂直", angleGroup_), 0, 0);
    angleLayout->addWidget(elevationBar_, 0, 1);
    angleLayout->addWidget(label("Label8", "水平", angleGroup_), 1, 0);
    angleLayout->addWidget(rotationBar_, 1, 1);
    view3DCheck_ = new QCheckBox(QStringLiteral("3D"), viewPage);
    view3DCheck_->setObjectName(QStringLiteral("CheckBox3"));
    auto* viewLayout = new QVBoxLayout(viewPage);
    viewLayout->addWidget(moveGroup_);
    viewLayout->addWidget(sizeGroup_);
    viewLayout->addWidget(angleGroup_);
    viewLayout->addWidget(view3DCheck_);
    viewLayout->addStretch(1);
    pages_->addTab(viewPage, QStringLiteral("图形结构"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);

    // QColorDialog::getColor returns an invalid colour when cancelled, which is mapped to nullopt
    // so pickColor leaves both chart and swatch untouched.
    colorChooser_ = [this](const QColor& initial) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(initial, this);
        if (!c.isValid()) return std::nullopt;
        return c;
    };

    // Each swatch hands pickColor a getter for the dialog's starting colour and a setter on the
    // chart, so one pickColor serves all three.
    connect(chartColorSwatch_, &QPushButton::clicked, this, [this] {
        pickColor(
            chartColorSwatch_, [this] { return chart_.color(); },
            [this](const QColor& c) { chart_.setColor(c); });
    });
    connect(gradientStartSwatch_, &QPushButton::clicked, this, [this] {
        pickColor(
            gradientStartSwatch_, [this] { return chart_.gradient().start; },
            [this](const QColor& c) { chart_.setGradientStart(c); });
    });
    connect(gradientEndSwatch_, &QPushButton::clicked, this, [this] {
        pickColor(
            gradientEndSwatch_, [this] { return chart_.gradient().end; },
            [this](const QColor& c) { chart_.setGradientEnd(c); });
    });
    // The reading_ guard keeps readChart's own setChecked calls from writing the same values back
    // into the chart.
    connect(gradientCheck_, &QCheckBox::toggled, this, [this](bool on) {
        if (!reading_) chart_.setGradientVisible(on);
    });
    connect(legendCheck_, &QCheckBox::toggled, this, [this](bool on) {
        if (!reading_) chart_.setLegendVisible(on);
    });
    // enable3DControls runs outside the guard so the bars follow the check during readChart too.
    connect(view3DCheck_, &QCheckBox::toggled, this, [this](bool on) {
        if (!reading_) chart_.set3D(on);
        enable3DControls();
    });
    // Wraps a bar's valueChanged with the same reading_ guard; the setter is moved into the
    // connected lambda, which keeps it for the dialog's life.
    auto follow = [this](QScrollBar* b, std::function<void(int)> set) {
        connect(b, &QScrollBar::valueChanged, this, [this, set = std::move(set)](int v) {
            if (!reading_) set(v);
        });
    };
    follow(horizontalOffsetBar_, [this](int v) { chart_.set3DHorizontalOffset(v); });
    follow(verticalOffsetBar_, [this](int v) { chart_.set3DVerticalOffset(v); });
    follow(zoomBar_, [this](int v) { chart_.set3DZoom(v); });
    follow(elevationBar_, [this](int v) { chart_.set3DElevation(v); });
    follow(rotationBar_, [this](int v) { chart_.set3DRotation(v); });
    // The chart is set first; moving the bar then fires valueChanged, which calls set3DZoom(100)
    // once more through follow, but only if the bar was not already at 100.
    connect(zoomResetButton_, &QPushButton::clicked, this, [this] {
        chart_.set3DZoom(100);
        zoomBar_->setValue(100);
    });

    readChart();
}

// Re-reads so changes made to the chart after construction show before the user sees the dialog,
// then centres it.
void TFm4ChartSet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    readChart();
    ui::CenterOnScreen(this);
}

// Re-reads each time this window becomes active again, picking up chart changes made while another
// window had focus.
void TFm4ChartSet::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) readChart();
    QDialog::changeEvent(event);
}

// reading_ is cleared before enable3DControls, though that call only sets enabled states and
// writes nothing to the chart.
void TFm4ChartSet::readChart() {
    reading_ = true;
    legendCheck_->setChecked(chart_.legendVisible());
    gradientCheck_->setChecked(chart_.gradient().visible);
    view3DCheck_->setChecked(chart_.view3D().enabled);
    paintSwatch(chartColorSwatch_, chart_.color());
    paintSwatch(gradientStartSwatch_, chart_.gradient().start);
    paintSwatch(gradientEndSwatch_, chart_.gradient().end);
    // A value beyond a bar's range shows at its end; the chart keeps its value.
    zoomBar_->setValue(std::clamp(chart_.view3D().zoom, zoomBar_->minimum(), zoomBar_->maximum()));
    elevationBar_->setValue(
        std::clamp(chart_.view3D().elevation, elevationBar_->minimum(), elevationBar_->maximum()));
    reading_ = false;
    enable3DControls();
}

// The six controls are enabled exactly when the 3D box is checked; their group boxes and the 3D
// check itself stay enabled.
void TFm4ChartSet::enable3DControls() {
    const bool on = view3DCheck_->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{horizontalOffsetBar_, verticalOffsetBar_, zoomBar_,
                                         elevationBar_, rotationBar_, zoomResetButton_}) {
        w->setEnabled(on);
    }
}

// With an empty chooser (setColorChooser given an empty function) a click does nothing. The chart
// is changed before the swatch is repainted, and both get the same chosen colour.
void TFm4ChartSet::pickColor(QPushButton* swatch, const std::function<QColor()>& current,
                             const std::function<void(const QColor&)>& apply) {
    const std::optional<QColor> chosen = colorChooser_ ? colorChooser_(current()) : std::nullopt;
    if (!chosen) return;
    apply(*chosen);
    paintSwatch(swatch, *chosen);
}

// QColor::name gives #rrggbb, so any alpha is not shown; the colour is also kept in the
// "swatchColor" property so it can be read back without parsing the style sheet.
void TFm4ChartSet::paintSwatch(QPushButton* swatch, const QColor& color) {
    swatch->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #707070;").arg(color.name()));
    swatch->setProperty("swatchColor", color);
}

// The dialog lives on the stack: exec blocks until it closes and it is destroyed on return; all
// changes are already in the chart.
void ShowChartSettings(QWidget* owner, chart::Chart& chart) {
    TFm4ChartSet dialog(chart, owner);
    dialog.exec();
}

}  // namespace pelmora::reports
