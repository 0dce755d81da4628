/*
 * Checks the login log. WriteLoginLog adds a row only once the log table exists, and ConfirmLogOut
 * asks before logging out. The TFm_LoginLog window lists the rows, filters them by the viewer and
 * exports the grid to an .xlsx workbook. The fixture's clock and prompter seams fix the timestamp
 * and answer questions in order. Each export click takes the next path from seams.files.paths.
 */
#include <QFileInfo>
#include <QPushButton>

#include "platform/sheets/sheet_reader.h"
#include "ui/grid/db_grid.h"

#include "users/login_log_window.h"
#include "users/users_fixture.h"
#include "ui/table_reports.h"

namespace pelmora::users::test {
namespace {

using LoginLogTest = UsersTest;

// Before the table exists the write is skipped quietly: no table is created and no message is
// shown.
TEST_F(LoginLogTest, WritingBeforeTheTableExistsDoesNothing) {
    logInAs(1, QStringLiteral("系统管理员"));
    WriteLoginLog(LogLogin, kLogLoginTitle);
    EXPECT_FALSE(storage::containerDataSet()->hasTable(kLoginLogTable));
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(LoginLogTest, LoginLogOutAndExitRowsNameTheUserAndTheTime) {
    createLoginLog();
    // A fixed clock makes the LogDate check exact.
    seams.clock.set(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    logInAs(3, QStringLiteral("李四"));
    WriteLoginLog(LogLogin, kLogLoginTitle);
    // No keeps the user logged in and writes nothing; Yes logs out and writes the log-out row of
    // type 3.
    seams.prompter.answers = {Answer::No, Answer::Yes};
    EXPECT_FALSE(ConfirmLogOut());
    EXPECT_TRUE(appState().LoggedIn);
    EXPECT_TRUE(ConfirmLogOut());
    EXPECT_FALSE(appState().LoggedIn);
    // The user who logged out is still the one the exit row names.
    WriteLoginLog(LogExit, kLogExitTitle);

    EXPECT_EQ(messages(), (QStringList{QStringLiteral("您确信要注销吗？"), QStringLiteral("您确信要注销吗？")}));
    EXPECT_EQ(logRows(), (std::vector<LogRow>{{3, QStringLiteral("李四"), 1, QStringLiteral("登录系统")},
                                               {3, QStringLiteral("李四"), 3, QStringLiteral("注销系统")},
                                               {3, QStringLiteral("李四"), 2, QStringLiteral("退出系统")}}));
    Dataset ds;
    // LoadTable with an empty filter loads the log; LogDate carries the fixed clock value, and
    // Remark is left null.
    ASSERT_TRUE(ui::LoadTable(ds, kLoginLogTable, QString()));
    EXPECT_EQ(ds.field("LogDate").asQDateTime(), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    EXPECT_TRUE(ds.field("Remark").isNull());
}

TEST_F(LoginLogTest, TheAdministratorSeesEveryUsersRowsOthersOnlyTheirOwn) {
    createLoginLog();
    const struct {
        int user;
        const char* name;
    } writers[] = {{1, "系统管理员"}, {2, "甲"}, {3, "乙"}, {2, "甲"}};
    for (const auto& w : writers) {
        logInAs(w.user, QString::fromUtf8(w.name));
        WriteLoginLog(LogLogin, kLogLoginTitle);
    }
    const struct {
        int viewer;
        QStringList rows;
    } cases[] = {
        {1, {"1|系统管理员|登录系统", "2|甲|登录系统", "3|乙|登录系统", "4|甲|登录系统"}},
        {2, {"2|甲|登录系统", "4|甲|登录系统"}},
        {3, {"3|乙|登录系统"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.viewer);
        // Only the viewer number changes. User 1 sees every row, and any other user sees only his
        // own.
        appState().CurrentUserNum = c.viewer;
        TFm_LoginLog window;
        window.show();
        EXPECT_EQ(window.windowTitle(), QStringLiteral("登录日志"));
        EXPECT_EQ(child<QPushButton>(&window, "BitBtn1")->text(), QStringLiteral("导出(&E)"));
        EXPECT_EQ(child<QPushButton>(&window, "BitBtn2")->text(), QStringLiteral("退出(&X)"));
        auto* grid = child<ui::TdxDBGrid>(&window, "dxDBGrid1");
        ASSERT_NE(grid, nullptr);
        QStringList heads, fields;
        for (ui::GridColumn* column : grid->columnsInOrder()) {
            heads << column->caption();
            fields << column->fieldName();
        }
        EXPECT_EQ(heads, (QStringList{QStringLiteral("序号"), QStringLiteral("操作人员"),
                                      QStringLiteral("操作时间"), QStringLiteral("操作")}));
        EXPECT_EQ(fields, (QStringList{"LogID", "UserName", "LogDate", "Title"}));
        // The single sort column is LogID, so rows come out in the order they were written.
        ASSERT_EQ(grid->sortColumns().size(), 1u);
        EXPECT_EQ(grid->sortColumns()[0]->fieldName(), QStringLiteral("LogID"));
        EXPECT_EQ(grid->rowCount(), c.rows.size());
        Dataset* ds = grid->dataSet();
        QStringList rows;
        for (ds->first(); !ds->eof(); ds->next())
            rows << ds->field("LogID").asString() + "|" + ds->field("UserName").asString() + "|" +
                        ds->field("Title").asString();
        EXPECT_EQ(rows, c.rows);
        // BitBtn2 closes the window.
        child<QPushButton>(&window, "BitBtn2")->click();
        EXPECT_FALSE(window.isVisible());
    }
}

TEST_F(LoginLogTest, ExportWritesTheGridToAWorkbook) {
    createLoginLog();
    seams.clock.set(QDateTime(QDate(2024, 3, 15), QTime(8, 30, 0)));
    logInAs(2, QStringLiteral("甲"));
    WriteLoginLog(LogLogin, kLogLoginTitle);
    WriteLoginLog(LogLogout, kLogLogoutTitle);
    const QString base = programDir.path() + QStringLiteral("/登录日志");
    // The empty first path acts as a cancelled file dialog. The second is a base name without
    // extension, and .xlsx is added to it.
    seams.files.paths = {QString(), base};
    TFm_LoginLog window;
    window.show();
    auto* exportButton = child<QPushButton>(&window, "BitBtn1");

    exportButton->click();
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral(".xlsx"))) << "cancelled";
    exportButton->click();

    ASSERT_EQ(seams.files.calls.size(), 2u);
    EXPECT_EQ(seams.files.calls[1].filter, QStringLiteral("Excel文件|*.xlsx"));
    sheets::SheetData sheet;
    ASSERT_TRUE(sheets::readSheet(base + QStringLiteral(".xlsx"), sheet));
    // A header row plus two log rows, with dates written as yyyy-MM-dd HH:mm:ss.
    EXPECT_EQ(sheet.lastRow(), 3);
    const QStringList expected[] = {
        {"序号", "操作人员", "操作时间", "操作"},
        {"1", "甲", "2024-03-15 08:30:00", "登录系统"},
        {"2", "甲", "2024-03-15 08:30:00", "注销系统"},
    };
    for (int row = 1; row <= 3; ++row) {
        QStringList got;
        for (int col = 1; col <= 4; ++col) got << sheet.cell(row, col);
        EXPECT_EQ(got, expected[row - 1]) << "row " << row;
    }
    EXPECT_TRUE(messages().isEmpty());
}

}  // namespace
}  // namespace pelmora::users::test
