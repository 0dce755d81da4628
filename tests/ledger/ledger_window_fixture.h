#pragma once
// The ledger's window tests run in the real program on the shared program-window fixture; these
// are the names they use from it and from the data layer.

#include <QAction>
#include <QStringList>

#include "engine/dataset.h"
#include "ledger/ledger_window.h"
#include "platform/seams.h"
#include "support/program_windows.h"

namespace pelmora::ledger::test {

using engine::Dataset;
using pelmora::test::child;
using pelmora::test::ProgramWindowTest;
using pelmora::test::whenModal;
using Answer = platform::Answer;

// Opens the ledger window through the main window's menu item "N_Quorvex".
inline TFm_Quorvex* openLedgerWindow(QWidget* main) {
    main->findChild<QAction*>(QStringLiteral("N_Quorvex"))->trigger();
    TFm_Quorvex* w = Fm_Quorvex();
    EXPECT_NE(w, nullptr);
    return w;
}

// The texts of one field in the window's rows, in the order it shows them.
inline QStringList shownColumn(TFm_Quorvex* w, const char* field) {
    engine::Dataset& ds = w->entries();
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next()) out << ds.field(field).asString();
    return out;
}

}  // namespace pelmora::ledger::test
