/*
 * Keeps the user accounts of the UserLogin table: the password field holds the GBK bytes of the
 * password after ScramblePassword, and every check compares bytes exactly. PrepareUserLoginTable
 * must run before the table is read. FillLoginList then loads the listed users
 * (kActiveUsersFilter) and creates an administrator in an empty list. LogIn, DeleteUser,
 * RecoverPassword and ChangePassword act on the current row of that dataset and save it through
 * SaveTable. IsLoginPassword loads its own copy and looks up CurrentUserNum.
 */
#include "users/user_login.h"

#include <algorithm>

#include "base/gbk.h"
#include "platform/registry.h"
#include "platform/seams.h"
#include "storage/app_state.h"
#include "storage/catalogue.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"
#include "users/login_log.h"

namespace pelmora::users {

namespace {

using engine::Dataset;

const char kPassWord[] = "PassWord";
const char kLoginName[] = "LoginName";

void inform(const QString& text) { platform::prompter().information(text); }

bool hasRow(Dataset& ds) { return ds.active() && !ds.isEmpty(); }

}  // namespace

QString TrimBlanks(const QString& text) {
    // Strips every character of code 32 or less from both ends, spaces, tabs and line breaks
    // alike: " a\tb\n" becomes "a\tb".
    qsizetype first = 0, last = text.size();
    while (first < last && text.at(first).unicode() <= 32) ++first;
    while (last > first && text.at(last - 1).unicode() <= 32) --last;
    return text.mid(first, last - first);
}

bool TextEqualsExact(std::string_view a, std::string_view b) { return a == b; }

bool TextEqualsExact(const QString& a, const QString& b) {
    // Compares the GBK bytes exactly, so "Admin" and "admin" differ.
    return TextEqualsExact(gbk::fromUnicode(a), gbk::fromUnicode(b));
}

std::string ScramblePassword(std::string_view bytes) {
    std::string result(bytes);
    // Only the first 255 bytes are changed, and the key at index i is (i + 4) & 0xFF. So "ab"
    // becomes "eg", and index 252 gets key 0 and stays as it is. Scrambling twice gives the bytes
    // back.
    const size_t scrambled = std::min<size_t>(result.size(), 255);
    for (size_t i = 0; i < scrambled; ++i) {
        result[i] = static_cast<char>(static_cast<unsigned char>(result[i]) ^ ((i + 4) & 0xFF));
    }
    return result;
}

std::string PlainPasswordBytes(Dataset& users) {
    return ScramblePassword(users.field(kPassWord).asBytes());
}

bool PasswordMatches(Dataset& users, const QString& typed) {
    // Unscrambles the stored bytes; ScrambledPasswordMatches gets the same answer the other way
    // round, since the scramble undoes itself.
    return TextEqualsExact(PlainPasswordBytes(users), gbk::fromUnicode(typed));
}

bool ScrambledPasswordMatches(Dataset& users, const QString& typed) {
    return TextEqualsExact(users.field(kPassWord).asBytes(),
                           ScramblePassword(gbk::fromUnicode(typed)));
}

void StorePassword(Dataset& users, const QString& plain) {
    users.field(kPassWord).setAsBytes(ScramblePassword(gbk::fromUnicode(plain)));
}

QString PlainPasswordText(Dataset& users) { return gbk::toUnicode(PlainPasswordBytes(users)); }

void DefineUserLogin(Dataset& ds) {
    const storage::TableDef& def = storage::tableDef(kUserLoginTable);
    ds.setFieldDefs(def.fields);
    ds.setIndexDefs(def.indexes);
}

void PrepareUserLoginTable() {
    storage::DataFile* file = storage::containerDataSet();
    if (!file) return;
    const storage::TableDef& def = storage::tableDef(kUserLoginTable);
    if (!file->hasTable(kUserLoginTable)) {
        Dataset ds;
        DefineUserLogin(ds);
        ui::EnsureTable(ds, kUserLoginTable, QString::fromStdString(def.title));
        return;
    }
    Dataset stored;
    // A loaded table that has a Question field is taken as current and left alone; one without it
    // is rebuilt.
    if (!ui::LoadTable(stored, kUserLoginTable, QString()) || !stored.active() ||
        stored.fieldIndex("Question") >= 0)
        return;

    Dataset rebuilt;
    DefineUserLogin(rebuilt);
    rebuilt.createDataSet();
    for (stored.first(); !stored.eof(); stored.next()) {
        rebuilt.append();
        // Starts at the second field, so field 0 is never copied; fields the new layout lacks are
        // dropped and the layout's new ones are not set.
        for (int f = 1; f < stored.dataFieldCount(); ++f) {
            const engine::Field from = stored.fieldAt(f);
            if (std::optional<engine::Field> to = rebuilt.findField(from.name()))
                to->setValue(from.value());
        }
        rebuilt.post();
    }
    (void)ui::SaveTable(rebuilt, kUserLoginTable);  // a failure was told
}

bool LoadUsers(Dataset& ds, const QString& filter) {
    if (!ds.active()) DefineUserLogin(ds);
    return ui::LoadTable(ds, kUserLoginTable, filter);
}

LoginList FillLoginList(Dataset& ds) {
    LoginList list;
    if (!LoadUsers(ds, kActiveUsersFilter) || !ds.active()) return list;
    if (ds.isEmpty()) {
        // He is user 1, whatever number an earlier administrator that could not be stored took.
        Dataset all;
        const bool oneIsFree =
            LoadUsers(all, QString()) && !all.locate("RecordID", engine::Value(kAdministratorNum));
        ds.append();
        if (oneIsFree) ds.field("RecordID").setAsInteger(kAdministratorNum);
        ds.field("UserName").setAsString(QStringLiteral("系统管理员"));
        ds.field(kLoginName).setAsString(QStringLiteral("Admin"));
        ds.post();
        // An administrator who could not be stored (reported) is not offered: nobody logs in as
        // a user the data file does not hold. The next list builds him again.
        if (!ui::SaveTable(ds, kUserLoginTable)) storage::DiscardUnsaved(ds, kUserLoginTable);
    }
    const QString remembered = platform::ReadRegSetting(QStringLiteral("LoginName"));
    for (ds.first(); !ds.eof(); ds.next()) {
        const QString name = ds.field(kLoginName).asString();
        // Only the first row whose login name equals the registry's LoginName is remembered; a
        // duplicate later in the list is not.
        if (list.remembered < 0 && name == remembered) list.remembered = int(list.names.size());
        list.names.append(name);
    }
    // Leaves the dataset on its last row; the login dialog selects that row's name on its first
    // showing.
    ds.last();
    return list;
}

bool LogIn(Dataset& users, const QString& loginName, const QString& password) {
    if (TrimBlanks(loginName).isEmpty()) {
        inform(QStringLiteral("请选择用户名！"));
        return false;
    }
    // The login name is looked up as given, untrimmed, among the rows of `users` only; the
    // password is trimmed before comparing. An unknown name and a wrong password get the same
    // message.
    if (!hasRow(users) || !users.locate(kLoginName, loginName) ||
        !PasswordMatches(users, TrimBlanks(password))) {
        inform(QStringLiteral("密码错误！"));
        return false;
    }
    AppState& s = appState();
    s.LoggedIn = true;
    s.CurrentUserName = users.field("UserName").asString();
    s.CurrentUserNum = users.field("RecordID").asInteger();
    // Stores the untrimmed name, which FillLoginList matches next time to preselect it.
    platform::WriteRegSetting(QStringLiteral("LoginName"), loginName);
    WriteLoginLog(LogLogin, kLogLoginTitle);  // a failure was told; the log-in goes on
    return true;
}

bool AddUser(Dataset& users, const QString& confirmation) {
    // Expects `users` in the middle of an append or edit: the fields are read as the caller filled
    // them, and the post below ends it without a new append.
    if (TrimBlanks(users.field("UserName").asString()).isEmpty()) {
        inform(QStringLiteral("用户名不能为空，请输入！"));
        return false;
    }
    const std::string login = users.field(kLoginName).asBytes();
    if (TrimBlanks(gbk::toUnicode(login)).isEmpty()) {
        inform(QStringLiteral("登录名不能为空，请输入！"));
        return false;
    }
    const std::string password = users.field(kPassWord).asBytes();
    // The password is compared untrimmed with the confirmation, still as plain bytes; it is
    // scrambled only after all checks pass.
    if (!TextEqualsExact(password, gbk::fromUnicode(confirmation))) {
        inform(QStringLiteral("密码与确认密码不同，请重新输入！"));
        return false;
    }
    Dataset everyone;
    // Every row loaded without a filter is checked byte for byte; when the table cannot be loaded,
    // the check is skipped.
    if (LoadUsers(everyone, QString()) && everyone.active()) {
        for (everyone.first(); !everyone.eof(); everyone.next()) {
            if (TextEqualsExact(everyone.field(kLoginName).asBytes(), login)) {
                inform(QStringLiteral("该登录名已经存在，请输入其他登录名！"));
                return false;
            }
        }
    }
    users.field(kPassWord).setAsBytes(ScramblePassword(password));
    users.post();
    if (!ui::SaveTable(users, kUserLoginTable)) return false;
    inform(QStringLiteral("用户添加成功！"));
    return true;
}

bool RecoverPassword(Dataset& users, const QString& answer, QString& password) {
    if (!hasRow(users)) return false;
    const QString storedAnswer = users.field("QuestionAnswer").asString();
    // Refused only when both question and answer are empty; an answer set without a question still
    // works.
    if (users.field("Question").asString().isEmpty() && storedAnswer.isEmpty()) {
        inform(QStringLiteral("您未设置过密码提示问题，不能通过此方法得到密码！"));
        return false;
    }
    if (!TextEqualsExact(TrimBlanks(storedAnswer), TrimBlanks(answer))) {
        inform(QStringLiteral("问题答案输入有误！"));
        return false;
    }
    password = PlainPasswordText(users);
    return true;
}

bool DeleteUser(Dataset& users, const QString& password) {
    if (!hasRow(users)) return false;
    if (!PasswordMatches(users, TrimBlanks(password))) {
        inform(QStringLiteral("密码输入有误，请重新输入！"));
        return false;
    }
    if (!platform::prompter().confirm(QStringLiteral("您确信删除当前用户吗?数据删除后将不能恢复!")))
        return false;
    users.edit();
    // Deletion marks the row with BackField1 "1" instead of removing it.
    users.field("BackField1").setAsString(QStringLiteral("1"));
    users.post();
    if (!ui::SaveTable(users, kUserLoginTable)) return false;
    inform(QStringLiteral("用户删除成功！"));
    return true;
}

bool ChangePassword(Dataset& users, const PasswordChange& change) {
    if (!hasRow(users) || !PasswordMatches(users, TrimBlanks(change.oldPassword))) {
        inform(QStringLiteral("旧密码输入有误，请重新输入！"));
        return false;
    }
    if (!TextEqualsExact(TrimBlanks(change.newPassword), TrimBlanks(change.confirmation))) {
        inform(QStringLiteral("新密码与确认新密码不一致，请重新输入！"));
        return false;
    }
    users.edit();
    // Question and answer are overwritten on every change, so blank fields clear them.
    StorePassword(users, TrimBlanks(change.newPassword));
    users.field("Question").setAsString(TrimBlanks(change.question));
    users.field("QuestionAnswer").setAsString(TrimBlanks(change.answer));
    users.post();
    if (!ui::SaveTable(users, kUserLoginTable)) return false;
    inform(QStringLiteral("密码修改成功！"));
    return true;
}

bool IsLoginPassword(const QString& typed) {
    Dataset users;
    if (!LoadUsers(users, QString()) || !hasRow(users)) return false;
    if (!users.locate("RecordID", engine::Value(appState().CurrentUserNum))) return false;
    // Compares the typed text untrimmed, unlike LogIn, which trims it.
    return ScrambledPasswordMatches(users, typed);
}

}  // namespace pelmora::users
