#pragma once
// The users of the data file: the table UserLogin, its passwords and the checks of the login,
// create-user, forgotten-password, delete-user and change-password dialogs. Every refusal is
// shown as an information box through the prompter; the dialogs stay open after one.
//
// Passwords are kept scrambled (ScramblePassword) in PassWord. The scrambled bytes may hold NUL
// and bytes that are not GBK, so they are read and written as bytes (Field::asBytes and
// setAsBytes) and compared byte for byte, never through a text conversion.
//
// Everything works on the program's open data file; without one, loads leave the dataset as it
// was and saves do nothing.

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>

#include "engine/dataset.h"

namespace pelmora::users {

inline const std::string kUserLoginTable = "UserLogin";
// The administrator: the first user, who cannot be deleted and sees every user's login-log rows.
constexpr int kAdministratorNum = 1;

// The filters of the user lists.
inline const QString kActiveUsersFilter = QStringLiteral(" (BackField1 is Null) ");
inline const QString kDeletableUsersFilter = QStringLiteral("RecordID <> 1 And (BackField1 is Null) ");

// ---- texts
// The text without leading and trailing blanks and control characters (code points up to 32).
QString TrimBlanks(const QString& text);
// True when both have the same length and the same bytes (case-sensitive).
bool TextEqualsExact(std::string_view a, std::string_view b);
// Compared on their GBK bytes.
bool TextEqualsExact(const QString& a, const QString& b);

// ---- passwords
// The reversible scrambling of stored passwords: byte i (counting from 1) is XORed with the low
// byte of i + 3, for the first 255 bytes; bytes after the 255th are left unchanged (passwords
// are at most 50 bytes). Applying it twice gives the input back. The result may hold NUL and
// bytes that are not GBK, so it is handled as bytes, never as text.
std::string ScramblePassword(std::string_view bytes);

// ---- passwords of the current row of a UserLogin dataset
// The stored password unscrambled, as bytes; empty when the field is empty.
std::string PlainPasswordBytes(engine::Dataset& users);
// True when the stored password unscrambled has exactly the GBK bytes of `typed`.
bool PasswordMatches(engine::Dataset& users, const QString& typed);
// True when the stored scrambled bytes equal the scrambled GBK bytes of `typed`.
bool ScrambledPasswordMatches(engine::Dataset& users, const QString& typed);
// Stores the scrambled GBK bytes of `plain`; the row must be in edit or insert state.
void StorePassword(engine::Dataset& users, const QString& plain);
// The stored password unscrambled, as text for display.
QString PlainPasswordText(engine::Dataset& users);

// ---- the table
// Gives the dataset the current definitions of UserLogin (closed).
void DefineUserLogin(engine::Dataset& ds);
// What the login dialog does when it is created: when the data file's UserLogin lacks the field
// Question, rebuilds it in the current layout (every stored field but the first copied by name
// into a new row, the rows numbered 1, 2, ... in stored order) and saves it; when the data file
// has no UserLogin, creates it empty. A table that could not be read, stored or created is told;
// the next opening tries again.
void PrepareUserLoginTable();
// Loads UserLogin into ds with the filter; false when it could not be read ("文件打开出错!" was
// shown). A data file without the table leaves ds closed with the table's definitions.
bool LoadUsers(engine::Dataset& ds, const QString& filter);

// ---- the login dialog's list
struct LoginList {
    // The login names of the shown rows, in table order.
    QStringList names;
    // The entry equal to the registry value LoginName; -1 when there is none.
    int remembered = -1;
};
// Loads the users that are not deleted into ds; when there are none, appends the administrator
// {UserName "系统管理员", LoginName "Admin", empty password} and saves it. When that save fails
// (reported), the list stays empty and the next call builds him again. The dataset's cursor is
// left on the last row.
LoginList FillLoginList(engine::Dataset& ds);

// The login check of "确定(&O)" on a dataset filled by FillLoginList: the login name trimmed
// must not be empty ("请选择用户名！"); the password trimmed must equal the stored one
// ("密码错误！", also when no shown row has that login name). On success the user is logged in
// (LoggedIn, CurrentUserName, CurrentUserNum), the registry value LoginName is written and the
// login-log row "登录系统" appended. True on success.
bool LogIn(engine::Dataset& users, const QString& loginName, const QString& password);

// ---- create user
// The create-user dialog's "确定(&O)" on the row being inserted into `users`, which holds what
// the user typed (UserName, LoginName, PassWord in plain text, Question, QuestionAnswer). The
// checks in their order: "用户名不能为空，请输入！", "登录名不能为空，请输入！" (both trimmed),
// "密码与确认密码不同，请重新输入！" (the password and `confirmation` exactly as typed),
// "该登录名已经存在，请输入其他登录名！" (any row, deleted ones included, with exactly that login
// name). When they pass, scrambles the password, posts, saves the table and shows
// "用户添加成功！". True when the user was added; false leaves the row being inserted.
bool AddUser(engine::Dataset& users, const QString& confirmation);

// ---- forgotten password
// For the current row: "您未设置过密码提示问题，不能通过此方法得到密码！" when it has neither
// question nor answer; "问题答案输入有误！" when its answer and `answer`, both trimmed, differ.
// Otherwise true with the unscrambled password in `password`.
bool RecoverPassword(engine::Dataset& users, const QString& answer, QString& password);

// ---- delete user
// For the current row: "密码输入有误，请重新输入！" when `password` trimmed differs from its
// password; then asks "您确信删除当前用户吗?数据删除后将不能恢复!"; on Yes marks the row
// deleted (BackField1 "1"), saves and shows "用户删除成功！". True when the user was deleted.
bool DeleteUser(engine::Dataset& users, const QString& password);

// ---- change password
struct PasswordChange {
    QString oldPassword, newPassword, confirmation, question, answer;
};
// For the current row (the logged-in user's): the old password trimmed must equal the stored
// one ("旧密码输入有误，请重新输入！", also when the dataset has no row); the new password trimmed
// must equal the confirmation trimmed ("新密码与确认新密码不一致，请重新输入！"). Then stores the new
// password trimmed, the question and answer trimmed, saves and shows "密码修改成功！". True when
// changed.
bool ChangePassword(engine::Dataset& users, const PasswordChange& change);

// ---- unlock
// The unlock dialog's check: true when UserLogin has the row whose RecordID is CurrentUserNum and
// its stored bytes equal the scrambled GBK bytes of `typed` as typed (not trimmed). A missing
// row, a missing table or a table that cannot be read refuses.
bool IsLoginPassword(const QString& typed);

}  // namespace pelmora::users
