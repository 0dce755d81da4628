#pragma once
// Tool bars that share the width of a window side: laid out one after another in as few rows as
// the width allows, so that no tool bar ever has to hide a button behind its overflow button as
// long as the width holds its widest bar. A window that would put many buttons in one bar splits
// them into bars of related commands and puts those here.

#include <QWidget>
#include <vector>

class QToolBar;

namespace pelmora::ui {

class ToolBarRows : public QWidget {
    Q_OBJECT
public:
    explicit ToolBarRows(QWidget* parent = nullptr);

    // Appends a bar (it becomes a child of the rows).
    void addToolBar(QToolBar* bar);
    const std::vector<QToolBar*>& toolBars() const { return bars_; }

    // All bars in one row.
    QSize sizeHint() const override;
    // The widest bar.
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Where each shown bar goes at this width.
    std::vector<QRect> placesFor(int width) const;
    void place();

    std::vector<QToolBar*> bars_;
};

}  // namespace pelmora::ui
