#include "reports/print_preview_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include "platform/seams.h"
#include "reports/engine/render.h"
#include "reports/page_margin_dialog.h"
#include "reports/page_margins.h"
#include "ui/form_style.h"

namespace pelmora::reports {

TrbPrintPreview::TrbPrintPreview(Report report, QWidget* parent)
    : QMainWindow(parent, Qt::Window), report_(std::move(report)),
      printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    setObjectName(QStringLiteral("rbPrintPreview"));
    setWindowTitle(QStringLiteral("报表预览"));
    setFont(ui::FormFont());

    ApplyPageSetup(report_.page, *printer_);
    printer_->setDocName(report_.title);
    Viewer = new QPrintPreviewWidget(printer_.get(), this);
    Viewer->setObjectName(QStringLiteral("Viewer"));
    Viewer->setZoomFactor(1.0);
    Viewer->setZoomMode(QPrintPreviewWidget::FitInView);
    setCentralWidget(Viewer);
    connect(Viewer, &QPrintPreviewWidget::paintRequested, this, &TrbPrintPreview::paintPages);
    connect(Viewer, &QPrintPreviewWidget::previewChanged, this, &TrbPrintPreview::showPageStatus);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->toggleViewAction()->setEnabled(false);
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    QStyle* s = style();
    auto button = [&](int number, const char* caption, const char* hint, const char* theme,
                      QStyle::StandardPixmap fallback) {
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(QStringLiteral("ToolButton%1").arg(number));
        b->setText(QString::fromUtf8(caption));
        b->setToolTip(QString::fromUtf8(hint));
        b->setIcon(QIcon::fromTheme(QString::fromLatin1(theme), s->standardIcon(fallback)));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        ToolBar1->addWidget(b);
        return b;
    };
    ToolButton1 = button(1, "打 印", "打印报表", "document-print", QStyle::SP_DialogSaveButton);
    ToolButton2 = button(2, "全 页", "整页预览报表", "zoom-fit-best", QStyle::SP_FileDialogContentsView);
    ToolButton3 = button(3, "全 窗", "按窗口大小预览报表", "zoom-fit-width", QStyle::SP_FileDialogDetailedView);
    ToolButton4 = button(4, "100%", "按100%比例预览报表", "zoom-original", QStyle::SP_FileDialogInfoView);
    ToolBar1->addSeparator();
    ToolButton5 = button(5, "首 页", "第一页", "go-first", QStyle::SP_MediaSkipBackward);
    ToolButton6 = button(6, "前 页", "前一页", "go-previous", QStyle::SP_ArrowLeft);
    ToolButton7 = button(7, "后 页", "下一页", "go-next", QStyle::SP_ArrowRight);
    ToolButton8 = button(8, "末 页", "最后一页", "go-last", QStyle::SP_MediaSkipForward);
    ToolBar1->addSeparator();
    ToolButton9 = button(9, "页边距设置", "", "document-properties", QStyle::SP_FileDialogListView);
    ToolBar1->addSeparator();
    ToolButton10 = button(10, " 关 闭 ", "", "window-close", QStyle::SP_DialogCloseButton);
    ToolButton10->setCursor(Qt::ArrowCursor);
    for (QToolButton* zoom : {ToolButton2, ToolButton3, ToolButton4}) zoom->setCheckable(true);

    connect(ToolButton1, &QToolButton::clicked, this, &TrbPrintPreview::Print);
    connect(ToolButton2, &QToolButton::clicked, this, [this] {
        Viewer->fitInView();
        syncZoomButtons();
    });
    connect(ToolButton3, &QToolButton::clicked, this, [this] {
        Viewer->fitToWidth();
        syncZoomButtons();
    });
    connect(ToolButton4, &QToolButton::clicked, this, [this] {
        Viewer->setZoomMode(QPrintPreviewWidget::CustomZoom);
        Viewer->setZoomFactor(1.0);
        syncZoomButtons();
    });
    connect(ToolButton5, &QToolButton::clicked, this, [this] { goToPage(1); });
    connect(ToolButton6, &QToolButton::clicked, this, [this] { goToPage(Viewer->currentPage() - 1); });
    connect(ToolButton7, &QToolButton::clicked, this, [this] { goToPage(Viewer->currentPage() + 1); });
    connect(ToolButton8, &QToolButton::clicked, this, [this] { goToPage(Viewer->pageCount()); });
    connect(ToolButton9, &QToolButton::clicked, this, &TrbPrintPreview::MarginSet);
    connect(ToolButton10, &QToolButton::clicked, this, &QWidget::close);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(StatusBar1);

    choosePrinter = [this](QPrinter& printer) { return showPrintDialog(printer); };
    syncZoomButtons();
}

TrbPrintPreview::~TrbPrintPreview() = default;

void TrbPrintPreview::setVisible(bool visible) {
    if (visible && !shown_) {
        // The pages are drawn as the viewer becomes visible, so the margins go in first.
        shown_ = true;
        setWindowState(windowState() | Qt::WindowMaximized);
        ApplyStoredPageMargins(report_.page);
    }
    QMainWindow::setVisible(visible);
}

void TrbPrintPreview::closeEvent(QCloseEvent* event) {
    if (printing_) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TrbPrintPreview::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) syncZoomButtons();
    QMainWindow::changeEvent(event);
}

void TrbPrintPreview::paintPages(QPrinter* printer) {
    setBusy(true);
    RenderReport(report_, *printer);
    setBusy(false);
}

bool TrbPrintPreview::showPrintDialog(QPrinter& printer) {
    QPrintDialog dialog(&printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.setMinMax(1, std::max(1, Viewer->pageCount()));
    return dialog.exec() == QDialog::Accepted;
}

void TrbPrintPreview::Print() {
    if (printing_) return;
    QPrinter printer(QPrinter::HighResolution);
    ApplyPageSetup(report_.page, printer);
    printer.setDocName(report_.title);
    if (!choosePrinter || !choosePrinter(printer)) return;

    printing_ = true;
    setBusy(true);
    const bool range = printer.printRange() == QPrinter::PageRange;
    RenderReport(
        report_, printer,
        [this](int page, int) {
            showStatus(QStringLiteral("正在打印第 %1 页").arg(page));
            if (pagePrinted) pagePrinted(page);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        },
        range ? printer.fromPage() : 0, range ? printer.toPage() : 0);
    setBusy(false);
    printing_ = false;
    showPageStatus();
}

void TrbPrintPreview::MarginSet() {
    TFM_PageMarginSet dialog(this);
    if (dialog.exec() != QDialog::Accepted) return;
    platform::prompter().information(QStringLiteral("设置已修改，将在下次进入打印预览窗口时生效!"));
    ApplyStoredPageMargins(report_.page);
}

void TrbPrintPreview::goToPage(int page) {
    if (page < 1 || page > Viewer->pageCount()) return;
    Viewer->setCurrentPage(page);
    showPageStatus();
}

void TrbPrintPreview::syncZoomButtons() {
    const QPrintPreviewWidget::ZoomMode mode = Viewer->zoomMode();
    ToolButton2->setChecked(mode == QPrintPreviewWidget::FitInView);
    ToolButton3->setChecked(mode == QPrintPreviewWidget::FitToWidth);
    ToolButton4->setChecked(mode == QPrintPreviewWidget::CustomZoom);
}

void TrbPrintPreview::showStatus(const QString& text) { StatusBar1->showMessage(text); }

void TrbPrintPreview::showPageStatus() {
    if (printing_) return;
    const int count = Viewer->pageCount();
    showStatus(count > 0 ? QStringLiteral("第 %1 页 共 %2 页").arg(Viewer->currentPage()).arg(count)
                         : QString());
}

void TrbPrintPreview::setBusy(bool busy) {
    ToolBar1->setEnabled(!busy);
    ToolButton2->setEnabled(!busy);
    ToolButton3->setEnabled(!busy);
    if (busy) {
        Viewer->setCursor(Qt::WaitCursor);
        StatusBar1->setCursor(Qt::WaitCursor);
    } else {
        Viewer->unsetCursor();
        StatusBar1->unsetCursor();
    }
    // Putting the mouse back where it is makes the new shape show at once.
    QCursor::setPos(QCursor::pos());
}

void PreviewReport(Report report, QWidget* parent) {
    QPointer<TrbPrintPreview> window = new TrbPrintPreview(std::move(report), parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->show();
    if (window) loop.exec();
}

}  // namespace pelmora::reports
