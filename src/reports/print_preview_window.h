#pragma once
// The report preview TrbPrintPreview ("报表预览"), through which every report of the program is
// shown and printed, and PreviewReport, which opens it.

#include <QMainWindow>
#include <functional>
#include <memory>

#include "reports/engine/report.h"

class QPrinter;
class QPrintPreviewWidget;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace pelmora::reports {

// A window with the report's pages in the viewer (Viewer), a flat tool bar (ToolBar1) with
// captions under pictures and a status bar (StatusBar1) with one text. Tool buttons, left to
// right: ToolButton1 "打 印" (print dialog, then printing), ToolButton2 "全 页" (whole page),
// ToolButton3 "全 窗" (page width), ToolButton4 "100%" — a separator — ToolButton5 "首 页",
// ToolButton6 "前 页", ToolButton7 "后 页", ToolButton8 "末 页" — a separator — ToolButton9
// "页边距设置" (the margin dialog) — a separator — ToolButton10 " 关 闭 ". The zoom buttons show
// pressed exactly the one that matches the viewer's zoom mode, after each of them and whenever
// the window is activated; it opens on the whole page.
//
// When first shown the window is maximised and the stored page margins are applied to its copy
// of the report (top, left, right, bottom) before the pages are drawn. While pages are drawn
// or printed the tool bar is disabled and the viewer and the status bar show the busy cursor;
// closing is refused while printing. After the margin dialog is confirmed, the information box
// "设置已修改，将在下次进入打印预览窗口时生效!" is shown and the stored margins are applied to the
// report again (the pages shown stay as they are; printing uses the new margins).
class TrbPrintPreview final : public QMainWindow {
    Q_OBJECT
public:
    explicit TrbPrintPreview(Report report, QWidget* parent = nullptr);
    ~TrbPrintPreview() override;

    const Report& report() const { return report_; }
    QPrintPreviewWidget* viewer() const { return viewer_; }
    bool printing() const { return printing_; }

    // Lets the user choose the printer and pages before printing; false cancels. Shows the
    // system's print dialog unless replaced (tests point the printer at a PDF file instead).
    using PrinterChooser = std::function<bool(QPrinter&)>;
    void setPrinterChooser(PrinterChooser chooser) { printerChooser_ = std::move(chooser); }
    // Called after each printed page, while the window is in its print state.
    using PagePrintedHook = std::function<void(int page)>;
    void setPagePrintedHook(PagePrintedHook hook) { pagePrintedHook_ = std::move(hook); }

    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void paintPages(QPrinter* printer);
    void onPrintClicked();
    void onMarginsClicked();
    void goToPage(int page);
    void syncZoomButtons();
    void showStatus(const QString& text);
    void showPageStatus();
    void setBusy(bool busy);
    bool showPrintDialog(QPrinter& printer);

    Report report_;
    std::unique_ptr<QPrinter> printer_;
    bool shown_ = false;
    bool printing_ = false;
    PrinterChooser printerChooser_;
    PagePrintedHook pagePrintedHook_;

    QPrintPreviewWidget* viewer_;
    QToolBar* toolBar_;
    QToolButton* wholePageButton_;
    QToolButton* pageWidthButton_;
    QToolButton* actualSizeButton_;
    QStatusBar* statusBar_;
};

// Shows the report in a new TrbPrintPreview, modal for the application, and returns when the
// user closed it; the window is freed then.
void PreviewReport(Report report, QWidget* parent = nullptr);

}  // namespace pelmora::reports
