#pragma once
// The hourglass over the whole program for as long as a BusyCursor lives, for work that keeps
// the user waiting without a progress window.

#include <QApplication>

namespace pelmora::ui {

class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace pelmora::ui
