#pragma once
// How a long piece of work reports its progress (an export or import, a loan's schedule
// recomputed, the balance sheet's quotes): the progress window for direct exports, a label and a
// gauge on the wizard or the import dialog, nothing in tests. The logic calls these
// from its loop on the user-interface thread; implementations that show something repaint at
// most a few times a second and never let user input run meanwhile, so the dataset being
// exported or imported cannot change or go away under the loop.

#include <QString>

namespace pelmora::ui {

class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    // Shows the progress with `maximum` steps, at `position`, with the tip text.
    virtual void begin(int maximum, int position, const QString& tip) = 0;
    virtual void setTip(const QString& tip) = 0;
    // One more step (an exported or imported row) is done.
    virtual void advance() = 0;
    // Called every few milliseconds while the work goes on without steps (a workbook being
    // written in the background), so that the windows stay painted. Does nothing by default.
    virtual void idle() {}
    // Hides the progress again; called once after begin(), also when the work failed.
    virtual void end() = 0;
};

// Shows nothing.
class NoProgress final : public ProgressSink {
public:
    void begin(int, int, const QString&) override {}
    void setTip(const QString&) override {}
    void advance() override {}
    void end() override {}
};

}  // namespace pelmora::ui
