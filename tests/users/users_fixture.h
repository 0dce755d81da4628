#pragma once
// Common ground of the user tests: a fresh program folder whose new data file is the program's
// open data file, a private settings store standing in for the registry, scripted seams, a clean
// process-wide state, and helpers that put users into UserLogin, read the login log and drive
// modal dialogs the way a user does.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/gbk.h"
#include "engine/dataset.h"
#include "platform/registry.h"
#include "storage/app_state.h"
#include "storage/catalogue.h"
#include "storage/data_file.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"
#include "support/data_file_fixture.h"
#include "support/program_fixture.h"
#include "support/scripted_seams.h"
#include "support/typing.h"
#include "users/login_log.h"
#include "users/user_login.h"

namespace pelmora::users::test {

using engine::Dataset;
using pelmora::test::Answer;

// A LoginLog row as the tests compare it.
struct LogRow {
    int userNum;
    QString userName;
    int logType;
    QString title;
    bool operator==(const LogRow&) const = default;
};

inline void PrintTo(const LogRow& r, std::ostream* os) {
    *os << "{" << r.userNum << ", " << r.userName.toStdString() << ", " << r.logType << ", "
        << r.title.toStdString() << "}";
}

class UsersTest : public pelmora::test::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        if (HasFatalFailure()) return;
        setAppFolders(programDir.path());
        appState().DataFileName = appState().DataPath + QStringLiteral("FinanceData.FDB");
        ASSERT_TRUE(storage::CreateContainerFile(appState().DataFileName));
        reopenDataFile();
    }

    // Closes the data file and opens it again from disk.
    static void reopenDataFile() { pelmora::test::openAsDataFile(appState().DataFileName); }

    // The table LoginLog, as the table check creates it.
    static void createLoginLog() { pelmora::test::createCatalogueTable(kLoginLogTable); }

    // Appends a user to UserLogin (created when missing) with the password scrambled; returns
    // his RecordID.
    static int addUser(const QString& userName, const QString& loginName, const QString& password,
                       const QString& question = {}, const QString& answer = {},
                       bool deleted = false) {
        PrepareUserLoginTable();
        Dataset ds;
        EXPECT_TRUE(LoadUsers(ds, QString()));
        if (ds.isEmpty()) {
            ds.append();
            ds.field("UserName").setAsString(QStringLiteral("系统管理员"));
            ds.field("LoginName").setAsString(QStringLiteral("Admin"));
            ds.post();
        }
        ds.append();
        ds.field("UserName").setAsString(userName);
        ds.field("LoginName").setAsString(loginName);
        StorePassword(ds, password);
        ds.field("Question").setAsString(question);
        ds.field("QuestionAnswer").setAsString(answer);
        if (deleted) ds.field("BackField1").setAsString(QStringLiteral("1"));
        ds.post();
        const int id = ds.field("RecordID").asInteger();
        EXPECT_TRUE(ui::SaveTable(ds, kUserLoginTable));
        return id;
    }

    // The row of a login name in UserLogin (deleted users included); the dataset is closed or
    // empty of a current row when there is none.
    static bool findUser(Dataset& ds, const QString& loginName) {
        return LoadUsers(ds, QString()) && ds.active() && ds.locate("LoginName", loginName);
    }

    static void logInAs(int user, const QString& name) {
        appState().CurrentUserNum = user;
        appState().CurrentUserName = name;
        appState().LoggedIn = true;
    }

    // Every LoginLog row in LogID order.
    static std::vector<LogRow> logRows() {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, kLoginLogTable, QString()));
        std::vector<LogRow> out;
        if (!ds.active()) return out;
        EXPECT_TRUE(ds.setIndexFieldNames("LogID"));
        for (ds.first(); !ds.eof(); ds.next())
            out.push_back({ds.field("UserNum").asInteger(), ds.field("UserName").asString(),
                           ds.field("LogType").asInteger(), ds.field("Title").asString()});
        return out;
    }

    QStringList messages() const { return seams.prompter.texts(); }

};

// The child of `parent` with that object name; fails the test when there is none.
template <typename T>
T* child(QObject* parent, const char* name) {
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Types the text into the widget key by key, as the keyboard would (any script).
inline void type(QWidget* target, const QString& text) { pelmora::test::typeText(target, text); }

// Sends a key press (Enter, Escape ...) to the widget.
inline void press(QWidget* target, int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

template <class D>
void lookForModal(std::function<void(D&)> act, std::shared_ptr<bool> done, int turnsLeft) {
    QTimer::singleShot(0, [act, done, turnsLeft] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<D*>(modal)) {
            act(*dialog);
            *done = true;
            return;
        }
        if (!modal && turnsLeft > 0) {
            lookForModal<D>(act, done, turnsLeft - 1);
            return;
        }
        ADD_FAILURE() << "expected the modal " << D::staticMetaObject.className();
        if (modal) modal->close();
        *done = true;
    });
}

// Runs `act` on the modal dialog of class D once it is the modal window, looking again on later
// turns of the event loop while no window is modal yet. When it never opens, or another window
// is the modal one, the test fails and that window is closed so the test cannot hang. The flag
// returned turns true once the dialog was dealt with.
template <class D>
std::shared_ptr<bool> whenModal(std::function<void(D&)> act) {
    auto done = std::make_shared<bool>(false);
    lookForModal<D>(std::move(act), done, 50);
    return done;
}

}  // namespace pelmora::users::test
