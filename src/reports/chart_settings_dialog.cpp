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

QLabel* label(const char* name, const char* text, QWidget* parent) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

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

    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl1"));

    auto* colourPage = new QWidget;
    colourPage->setObjectName(QStringLiteral("TabSheet1"));
    colourGroup = new QGroupBox(QStringLiteral("背景颜色"), colourPage);
    colourGroup->setObjectName(QStringLiteral("GroupBox1"));
    auto swatch = [this](const char* name) {
        auto* b = new QPushButton(colourGroup);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(48, 20);
        b->setCursor(Qt::PointingHandCursor);
        return b;
    };
    chartColorSwatch = swatch("Shape1");
    gradientStartSwatch = swatch("Shape2");
    gradientEndSwatch = swatch("Shape3");
    auto* colourLayout = new QGridLayout(colourGroup);
    colourLayout->addWidget(label("Label1", "背景颜色：", colourGroup), 0, 0);
    colourLayout->addWidget(chartColorSwatch, 0, 1);
    colourLayout->addWidget(label("Label2", "开始", colourGroup), 1, 0);
    colourLayout->addWidget(gradientStartSwatch, 1, 1);
    colourLayout->addWidget(label("Label3", "结束", colourGroup), 2, 0);
    colourLayout->addWidget(gradientEndSwatch, 2, 1);
    gradientCheck = new QCheckBox(QStringLiteral("渐变"), colourPage);
    gradientCheck->setObjectName(QStringLiteral("CheckBox1"));
    legendCheck = new QCheckBox(QStringLiteral("图例可见"), colourPage);
    legendCheck->setObjectName(QStringLiteral("CheckBox2"));
    auto* colourPageLayout = new QVBoxLayout(colourPage);
    colourPageLayout->addWidget(colourGroup);
    colourPageLayout->addWidget(gradientCheck);
    colourPageLayout->addWidget(legendCheck);
    colourPageLayout->addStretch(1);
    pages->addTab(colourPage, QStringLiteral("背景颜色"));

    auto* viewPage = new QWidget;
    viewPage->setObjectName(QStringLiteral("TabSheet2"));
    moveGroup = new QGroupBox(QStringLiteral("图像移动"), viewPage);
    moveGroup->setObjectName(QStringLiteral("GroupBox2"));
    horizontalOffsetBar = bar("ScrollBar1", 100, 5, 10, moveGroup);
    verticalOffsetBar = bar("ScrollBar2", 100, 1, 10, moveGroup);
    auto* moveLayout = new QGridLayout(moveGroup);
    moveLayout->addWidget(label("Label4", "左右", moveGroup), 0, 0);
    moveLayout->addWidget(horizontalOffsetBar, 0, 1);
    moveLayout->addWidget(label("Label5", "上下", moveGroup), 1, 0);
    moveLayout->addWidget(verticalOffsetBar, 1, 1);
    sizeGroup = new QGroupBox(QStringLiteral("大小调整"), viewPage);
    sizeGroup->setObjectName(QStringLiteral("GroupBox3"));
    zoomBar = bar("ScrollBar3", 200, 5, 10, sizeGroup);
    zoomResetButton = new QPushButton(QStringLiteral("恢复"), sizeGroup);
    zoomResetButton->setObjectName(QStringLiteral("Button1"));
    auto* sizeLayout = new QGridLayout(sizeGroup);
    sizeLayout->addWidget(label("Label6", "图的大小：", sizeGroup), 0, 0);
    sizeLayout->addWidget(zoomBar, 0, 1);
    sizeLayout->addWidget(zoomResetButton, 0, 2);
    angleGroup = new QGroupBox(QStringLiteral("三维调整"), viewPage);
    angleGroup->setObjectName(QStringLiteral("GroupBox4"));
    elevationBar = bar("ScrollBar4", 360, 1, 10, angleGroup);
    rotationBar = bar("ScrollBar5", 100, 1, 10, angleGroup);
    auto* angleLayout = new QGridLayout(angleGroup);
    angleLayout->addWidget(label("Label7", "垂直", angleGroup), 0, 0);
    angleLayout->addWidget(elevationBar, 0, 1);
    angleLayout->addWidget(label("Label8", "水平", angleGroup), 1, 0);
    angleLayout->addWidget(rotationBar, 1, 1);
    view3DCheck = new QCheckBox(QStringLiteral("3D"), viewPage);
    view3DCheck->setObjectName(QStringLiteral("CheckBox3"));
    auto* viewLayout = new QVBoxLayout(viewPage);
    viewLayout->addWidget(moveGroup);
    viewLayout->addWidget(sizeGroup);
    viewLayout->addWidget(angleGroup);
    viewLayout->addWidget(view3DCheck);
    viewLayout->addStretch(1);
    pages->addTab(viewPage, QStringLiteral("图形结构"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);

    chooseColor = [this](const QColor& initial) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(initial, this);
        if (!c.isValid()) return std::nullopt;
        return c;
    };

    connect(chartColorSwatch, &QPushButton::clicked, this, [this] {
        pickColor(chartColorSwatch, [this] { return chart_.color(); },
                  [this](const QColor& c) { chart_.setColor(c); });
    });
    connect(gradientStartSwatch, &QPushButton::clicked, this, [this] {
        pickColor(gradientStartSwatch, [this] { return chart_.gradient().start; },
                  [this](const QColor& c) { chart_.setGradientStart(c); });
    });
    connect(gradientEndSwatch, &QPushButton::clicked, this, [this] {
        pickColor(gradientEndSwatch, [this] { return chart_.gradient().end; },
                  [this](const QColor& c) { chart_.setGradientEnd(c); });
    });
    connect(gradientCheck, &QCheckBox::toggled, this, [this](bool on) {
        if (!reading_) chart_.setGradientVisible(on);
    });
    connect(legendCheck, &QCheckBox::toggled, this, [this](bool on) {
        if (!reading_) chart_.setLegendVisible(on);
    });
    connect(view3DCheck, &QCheckBox::toggled, this, [this](bool on) {
        if (!reading_) chart_.set3D(on);
        enable3DControls();
    });
    auto follow = [this](QScrollBar* b, std::function<void(int)> set) {
        connect(b, &QScrollBar::valueChanged, this, [this, set = std::move(set)](int v) {
            if (!reading_) set(v);
        });
    };
    follow(horizontalOffsetBar, [this](int v) { chart_.set3DHorizontalOffset(v); });
    follow(verticalOffsetBar, [this](int v) { chart_.set3DVerticalOffset(v); });
    follow(zoomBar, [this](int v) { chart_.set3DZoom(v); });
    follow(elevationBar, [this](int v) { chart_.set3DElevation(v); });
    follow(rotationBar, [this](int v) { chart_.set3DRotation(v); });
    connect(zoomResetButton, &QPushButton::clicked, this, [this] {
        chart_.set3DZoom(100);
        zoomBar->setValue(100);
    });

    readChart();
}

void TFm4ChartSet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    readChart();
    ui::CenterOnScreen(this);
}

void TFm4ChartSet::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) readChart();
    QDialog::changeEvent(event);
}

void TFm4ChartSet::readChart() {
    reading_ = true;
    legendCheck->setChecked(chart_.legendVisible());
    gradientCheck->setChecked(chart_.gradient().visible);
    view3DCheck->setChecked(chart_.view3D().enabled);
    paintSwatch(chartColorSwatch, chart_.color());
    paintSwatch(gradientStartSwatch, chart_.gradient().start);
    paintSwatch(gradientEndSwatch, chart_.gradient().end);
    // A value beyond a bar's range shows at its end; the chart keeps its value.
    zoomBar->setValue(std::clamp(chart_.view3D().zoom, zoomBar->minimum(), zoomBar->maximum()));
    elevationBar->setValue(std::clamp(chart_.view3D().elevation, elevationBar->minimum(), elevationBar->maximum()));
    reading_ = false;
    enable3DControls();
}

void TFm4ChartSet::enable3DControls() {
    const bool on = view3DCheck->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{horizontalOffsetBar, verticalOffsetBar, zoomBar,
                                                      elevationBar, rotationBar, zoomResetButton}) {
        w->setEnabled(on);
    }
}

void TFm4ChartSet::pickColor(QPushButton* swatch, const std::function<QColor()>& current,
                             const std::function<void(const QColor&)>& apply) {
    const std::optional<QColor> chosen = chooseColor ? chooseColor(current()) : std::nullopt;
    if (!chosen) return;
    apply(*chosen);
    paintSwatch(swatch, *chosen);
}

void TFm4ChartSet::paintSwatch(QPushButton* swatch, const QColor& color) {
    swatch->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #707070;").arg(color.name()));
    swatch->setProperty("swatchColor", color);
}

void ShowChartSettings(QWidget* owner, chart::Chart& chart) {
    TFm4ChartSet dialog(chart, owner);
    dialog.exec();
}

}  // namespace pelmora::reports
