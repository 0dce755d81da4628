/*
 * Sets up, on top of the program-window fixture, a data file whose administrator, user 1, owns two
 * accounts, a family member and a contact. Its helpers open the liabilities' windows through the
 * main window's menu actions and fill their dialogs by focus and typed keys. A test opens a window
 * with open and registers a whenModal handler before the click that shows a modal dialog. It then
 * reads the results back through LoadTable-based helpers such as ledgerRows and load.
 */
#pragma once
// The liabilities' windows inside the real program: the administrator of a new data file with two
// accounts, a family member and a contact, and helpers that drive the windows as a user does.

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>

#include "ledger/linked_entry_dialog.h"
#include "ledger/widgets/category_drop_down.h"
#include "support/program_windows.h"
#include "support/table_rows.h"
#include "support/typing.h"
#include "ui/controls/db_controls.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_column.h"
#include "ui/mdi.h"
#include "ui/table_reports.h"

namespace pelmora::liabilities::test {

using engine::Dataset;
using pelmora::test::child;
using pelmora::test::whenModal;

class LiabilityWindowsTest : public pelmora::test::ProgramWindowTest {
protected:
    void SetUp() override {
        ProgramWindowTest::SetUp();
        // A fatal failure in the base SetUp leaves no program to add rows to, so the rows are
        // skipped.
        if (HasFatalFailure()) return;
        // bank and cash keep the ids that appendRow returns; chooseAccount turns these ids into
        // the lookup key.
        bank = addAccount(QStringLiteral("工行"));
        cash = addAccount(QStringLiteral("现金"));
        pelmora::test::addFamilyMember(QStringLiteral("张三"), 1);
        pelmora::test::appendRow("CustomerInfo", [](Dataset& ds) {
            ds.field("UserName").setAsString(QStringLiteral("李四"));
            ds.field("UserNum").setAsInteger(1);
        });
    }

    static int addAccount(const QString& alias) {
        return pelmora::test::appendRow("AccountManage", [&](Dataset& ds) {
            ds.field("AccountAlias").setAsString(alias);
            ds.field("Account").setAsString(alias + QStringLiteral("帐号"));
            ds.field("UserNum").setAsInteger(1);
            ds.field("Money").setAsCurrency(0);
        });
    }
    // A top-level category of the administrator's defaults of the direction.
    static int categoryOf(const QString& type) {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, "HappenType",
                                       QStringLiteral("UserNum=1 And ParentNodeID=0 And Type=") +
                                           storage::QuotedFilterText(type)));
        EXPECT_FALSE(ds.isEmpty()) << type.toStdString();
        return ds.field("RecordID").asInteger();
    }
    template <class W>
    W* open(const char* command) {
        // The command is the object name of a QAction on the main window. Triggering it opens the
        // window as the menu does, and FindMDIChild then picks the window out of the MDI area by
        // its type W.
        main->findChild<QAction*>(QString::fromLatin1(command))->trigger();
        W* window = ui::FindMDIChild<W>(main->findChild<QMdiArea*>(), {}, false);
        EXPECT_NE(window, nullptr) << command;
        return window;
    }
    static void trigger(QWidget* window, const char* action) {
        auto* a = window->findChild<QAction*>(QString::fromLatin1(action));
        // An ASSERT in a void helper only ends the helper, so the caller carries on after a
        // missing action.
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
    }
    static void typeInto(QWidget* dialog, const char* name, const QString& text) {
        QWidget* w = child<QWidget>(dialog, name);
        // For a combo box the typing goes into its line edit. Selecting all and deleting first
        // makes the typed text replace what the control held instead of being added to it.
        if (auto* box = qobject_cast<QComboBox*>(w)) w = box->lineEdit();
        auto* edit = qobject_cast<QLineEdit*>(w);
        edit->setFocus();
        edit->selectAll();
        edit->del();
        pelmora::test::typeText(edit, text);
    }
    // Chooses the item of the lookup box `name` that stands for `key`, with the arrow keys.
    static void chooseKey(QWidget* dialog, const char* name, const QString& key) {
        auto* box = child<ui::DBLookupComboBox>(dialog, name);
        pelmora::test::chooseByKeys(box, box->findData(key));
    }
    static void chooseAccount(QWidget* dialog, int account) {
        // An account is keyed by its id written as decimal text, so the value addAccount returns
        // can be passed straight in.
        chooseKey(dialog, "DBLkCmb_Account", QString::number(account));
    }
    // Confirms the linked-entry dialog with the category, noting its caption.
    void confirmLedgerEntry(int category, QString* caption) {
        whenModal<ledger::TFm_AddPayOut>([category, caption](ledger::TFm_AddPayOut* d) {
            *caption = d->windowTitle();
            EXPECT_TRUE(d->categoryBox()->choose(category));
            child(d, "BitBtn1")->click();
            // If the dialog is still visible after BitBtn1, the entry was refused. Rejecting it
            // closes the modal dialog so that the test does not stay blocked inside it.
            if (d->isVisible()) {
                ADD_FAILURE() << "the entry was not posted";
                d->reject();
            }
        });
    }
    // Gives the captions in header-column order, so a grid's whole header can be compared at once.
    static QStringList captions(ui::TdxDBGrid* grid) {
        QStringList out;
        for (ui::GridColumn* c : grid->headerColumns()) out << c->caption();
        return out;
    }
    // "Type Money Account" of every stored ledger row but the opening one.
    static QStringList ledgerRows() {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, "Quorvex", QStringLiteral("RecordType is null")));
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next())
            out << ds.field("Type").asString() + ' ' + ds.field("Money").asString() + ' ' +
                       ds.field("Account").asString();
        return out;
    }
    // Returns ds so that a load can sit inside an expression.
    static Dataset& load(Dataset& ds, const char* table) {
        EXPECT_TRUE(ui::LoadTable(ds, table, QString()));
        return ds;
    }

    int bank = 0, cash = 0;
};

}  // namespace pelmora::liabilities::test
