/*
 * Shows a report in a maximised window built around a preview widget that draws on the window's
 * own printer. Whenever the viewer needs its pages it emits paintRequested, and paintPages renders
 * the report onto the printer it is handed. Printing uses a second printer picked through
 * printerChooser_ and renders page by page with a progress callback; printing_ guards against a
 * second print job, refuses closing and holds back the page status meanwhile. Margins come from
 * the stored settings on first showing. PreviewReport opens the window application-modal and
 * returns once it has been destroyed.
 */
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

    // The report's page setup and name go onto the printer before the viewer is built on it.
    ApplyPageSetup(report_.page, *printer_);
    printer_->setDocName(report_.title);
    viewer_ = new QPrintPreviewWidget(printer_.get(), this);
    viewer_->setObjectName(QStringLiteral("Viewer"));
    viewer_->setZoomFactor(1.0);
    // The viewer starts in whole-page mode, so syncZoomButtons at the end of the constructor
    // checks the whole-page button.
    viewer_->setZoomMode(QPrintPreviewWidget::FitInView);
    setCentralWidget(viewer_);
    connect(viewer_, &QPrintPreviewWidget::paintRequested, this, &TrbPrintPreview::paintPages);
    // Keeps the page status line in step with the viewer.
    connect(viewer_, &QPrintPreviewWidget::previewChanged, this, &TrbPrintPreview::showPageStatus);

    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName(QStringLiteral("ToolBar1"));
    toolBar_->setMovable(false);
    toolBar_->setFloatable(false);
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The toolbar cannot be hidden from the context menu.
    toolBar_->toggleViewAction()->setEnabled(false);
    addToolBar(Qt::TopToolBarArea, toolBar_);

    QStyle* s = style();
    // Each button gets the theme icon when there is one and otherwise the style's pixmap; `number`
    // gives the object name, e.g. 5 gives "ToolButton5".
    auto button = [&](int number, const char* caption, const char* hint, const char* theme,
                      QStyle::StandardPixmap fallback) {
        auto* b = new QToolButton(toolBar_);
        b->setObjectName(QStringLiteral("ToolButton%1").arg(number));
        b->setText(QString::fromUtf8(caption));
        b->setToolTip(QString::fromUtf8(hint));
        b->setIcon(QIcon::fromTheme(QString::fromLatin1(theme), s->standardIcon(fallback)));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        toolBar_->addWidget(b);
        return b;
    };
    auto* printButton =
        button(1, "打 印", "打印报表", "document-print", QStyle::SP_DialogSaveButton);
    wholePageButton_ =
        button(2, "全 页", "整页预览报表", "zoom-fit-best", QStyle::SP_FileDialogContentsView);
    pageWidthButton_ = button(3, "全 窗", "按窗口大小预览报表", "zoom-fit-width",
                              QStyle::SP_FileDialogDetailedView);
    actualSizeButton_ =
        button(4, "100%", "按100%比例预览报表", "zoom-original", QStyle::SP_FileDialogInfoView);
    toolBar_->addSeparator();
    auto* firstPageButton = button(5, "首 页", "第一页", "go-first", QStyle::SP_MediaSkipBackward);
    auto* previousPageButton = button(6, "前 页", "前一页", "go-previous", QStyle::SP_ArrowLeft);
    auto* nextPageButton = button(7, "后 页", "下一页", "go-next", QStyle::SP_ArrowRight);
    auto* lastPageButton = button(8, "末 页", "最后一页", "go-last", QStyle::SP_MediaSkipForward);
    toolBar_->addSeparator();
    auto* marginsButton =
        button(9, "页边距设置", "", "document-properties", QStyle::SP_FileDialogListView);
    toolBar_->addSeparator();
    auto* closeButton = button(10, " 关 闭 ", "", "window-close", QStyle::SP_DialogCloseButton);
    closeButton->setCursor(Qt::ArrowCursor);
    // Clicking a checkable button toggles it, so each zoom handler calls syncZoomButtons
    // afterwards to set the checks from the viewer's actual mode; clicking the already active mode
    // leaves its button checked.
    for (QToolButton* zoom : {wholePageButton_, pageWidthButton_, actualSizeButton_})
        zoom->setCheckable(true);

    connect(printButton, &QToolButton::clicked, this, &TrbPrintPreview::onPrintClicked);
    connect(wholePageButton_, &QToolButton::clicked, this, [this] {
        viewer_->fitInView();
        syncZoomButtons();
    });
    connect(pageWidthButton_, &QToolButton::clicked, this, [this] {
        viewer_->fitToWidth();
        syncZoomButtons();
    });
    connect(actualSizeButton_, &QToolButton::clicked, this, [this] {
        viewer_->setZoomMode(QPrintPreviewWidget::CustomZoom);
        viewer_->setZoomFactor(1.0);
        syncZoomButtons();
    });
    // goToPage ignores pages out of range, so "previous" on page 1 and "next" on the last page do
    // nothing.
    connect(firstPageButton, &QToolButton::clicked, this, [this] { goToPage(1); });
    connect(previousPageButton, &QToolButton::clicked, this,
            [this] { goToPage(viewer_->currentPage() - 1); });
    connect(nextPageButton, &QToolButton::clicked, this,
            [this] { goToPage(viewer_->currentPage() + 1); });
    connect(lastPageButton, &QToolButton::clicked, this,
            [this] { goToPage(viewer_->pageCount()); });
    connect(marginsButton, &QToolButton::clicked, this, &TrbPrintPreview::onMarginsClicked);
    connect(closeButton, &QToolButton::clicked, this, &QWidget::close);

    statusBar_ = new QStatusBar(this);
    statusBar_->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(statusBar_);

    // The step that picks the printer is held in a member, so it can be swapped without touching
    // onPrintClicked; the default is the print dialog.
    printerChooser_ = [this](QPrinter& printer) { return showPrintDialog(printer); };
    syncZoomButtons();
}

TrbPrintPreview::~TrbPrintPreview() = default;

void TrbPrintPreview::setVisible(bool visible) {
    // shown_ makes maximising and loading the margins happen on the first showing only; hiding and
    // showing again keeps the current state.
    if (visible && !shown_) {
        // The pages are drawn as the viewer becomes visible, so the margins go in first.
        shown_ = true;
        setWindowState(windowState() | Qt::WindowMaximized);
        ApplyStoredPageMargins(report_.page);
    }
    QMainWindow::setVisible(visible);
}

void TrbPrintPreview::closeEvent(QCloseEvent* event) {
    // The print callback processes events between pages, so a close request can arrive while a job
    // is still running.
    if (printing_) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TrbPrintPreview::changeEvent(QEvent* event) {
    // Each time the window becomes active the zoom buttons are set again from the viewer's mode.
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
    // At least 1 as the upper bound, so a report without pages still gives the dialog the range 1
    // … 1.
    dialog.setMinMax(1, std::max(1, viewer_->pageCount()));
    return dialog.exec() == QDialog::Accepted;
}

void TrbPrintPreview::onPrintClicked() {
    if (printing_) return;
    // A separate printer, so what is picked in the print dialog leaves the preview's printer as it
    // is; page setup and name are set as for the preview.
    QPrinter printer(QPrinter::HighResolution);
    ApplyPageSetup(report_.page, printer);
    printer.setDocName(report_.title);
    // No chooser, or a cancelled dialog, ends here without printing.
    if (!printerChooser_ || !printerChooser_(printer)) return;

    printing_ = true;
    setBusy(true);
    // With a page range of 2–3 the render gets 2 and 3; otherwise it gets 0 and 0.
    const bool range = printer.printRange() == QPrinter::PageRange;
    RenderReport(
        report_, printer,
        [this](int page, int) {
            showStatus(QStringLiteral("正在打印第 %1 页").arg(page));
            if (pagePrintedHook_) pagePrintedHook_(page);
            // User input is excluded, so clicks cannot start anything while printing, but the
            // status bar still repaints with the page number.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        },
        range ? printer.fromPage() : 0, range ? printer.toPage() : 0);
    setBusy(false);
    // printing_ is cleared before showPageStatus, which returns early while it is set, so the page
    // status replaces the printing message.
    printing_ = false;
    showPageStatus();
}

void TrbPrintPreview::onMarginsClicked() {
    TFM_PageMarginSet dialog(this);
    if (dialog.exec() != QDialog::Accepted) return;
    platform::prompter().information(QStringLiteral("设置已修改，将在下次进入打印预览窗口时生效!"));
    // report_.page takes the new margins now, so the next print job gets them through
    // ApplyPageSetup; nothing here asks the viewer to draw its pages again.
    ApplyStoredPageMargins(report_.page);
}

void TrbPrintPreview::goToPage(int page) {
    if (page < 1 || page > viewer_->pageCount()) return;
    viewer_->setCurrentPage(page);
    showPageStatus();
}

void TrbPrintPreview::syncZoomButtons() {
    const QPrintPreviewWidget::ZoomMode mode = viewer_->zoomMode();
    wholePageButton_->setChecked(mode == QPrintPreviewWidget::FitInView);
    pageWidthButton_->setChecked(mode == QPrintPreviewWidget::FitToWidth);
    actualSizeButton_->setChecked(mode == QPrintPreviewWidget::CustomZoom);
}

void TrbPrintPreview::showStatus(const QString& text) { statusBar_->showMessage(text); }

void TrbPrintPreview::showPageStatus() {
    // While printing, the status line shows the progress of the job instead.
    if (printing_) return;
    const int count = viewer_->pageCount();
    // For example "第 2 页 共 5 页"; the status is empty when there are no pages.
    showStatus(count > 0
                   ? QStringLiteral("第 %1 页 共 %2 页").arg(viewer_->currentPage()).arg(count)
                   : QString());
}

void TrbPrintPreview::setBusy(bool busy) {
    // The toolbar and the zoom buttons are disabled, and the wait cursor is set on the viewer and
    // the status bar.
    toolBar_->setEnabled(!busy);
    wholePageButton_->setEnabled(!busy);
    pageWidthButton_->setEnabled(!busy);
    if (busy) {
        viewer_->setCursor(Qt::WaitCursor);
        statusBar_->setCursor(Qt::WaitCursor);
    } else {
        viewer_->unsetCursor();
        statusBar_->unsetCursor();
    }
    // Putting the mouse back where it is makes the new shape show at once.
    QCursor::setPos(QCursor::pos());
}

void PreviewReport(Report report, QWidget* parent) {
    // QPointer because WA_DeleteOnClose deletes the window when it closes; if it is already gone
    // after show(), the loop is skipped instead of waiting for a destroyed signal that has already
    // been sent.
    QPointer<TrbPrintPreview> window = new TrbPrintPreview(std::move(report), parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    // The local loop ends when the window is destroyed, so PreviewReport returns only after the
    // preview has closed.
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->show();
    if (window) loop.exec();
}

}  // namespace pelmora::reports
