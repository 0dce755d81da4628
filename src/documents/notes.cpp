/*
 * Keeps the rules of the family notes window over three tables: categories through a NodeTree
 * built on the categories dataset, notes in NoteMainNew filtered by category, and per-category
 * passwords in NoteTypeAccessPass. NoteBook works on datasets the window owns. loadNotes must
 * succeed before saveNote or deleteNote, because both return false on an inactive notes dataset.
 * Passwords are read straight from the container data file by ReadCategoryPassword, which
 * CategoryAccess calls for each category it has not yet unlocked.
 */
#include "documents/notes.h"

#include "base/gbk.h"
#include "platform/seams.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::tools {

using engine::Dataset;

// Both counts halve the byte length with integer division, so an odd byte is dropped: 7 bytes
// count as 3. The net count first removes CRLF pairs, then lone line feeds and spaces, so tabs and
// lone carriage returns still count.
QString NoteWordCountText(const QString& text) {
    QString net = text;
    net.remove(QStringLiteral("\r\n"));
    net.remove(u'\n');
    net.remove(u' ');
    return QStringLiteral("已输入字数:%1字,去除空格后字数:%2.")
        .arg(gbk::byteLength(text) / 2)
        .arg(gbk::byteLength(net) / 2);
}

// Empty comes back in four cases: no data file, no password table, a failed load, or no row for
// the category. A stored empty password therefore looks like none, and callers treat both as
// unprotected.
QString ReadCategoryPassword(int categoryId) {
    storage::DataFile* file = storage::containerDataSet();
    if (!file || !file->hasTable(kNotePassTable)) return {};
    Dataset ds;
    if (!file->load(ds, kNotePassTable, true, "NoteTypeID=" + std::to_string(categoryId))) return {};
    if (ds.isEmpty()) return {};
    ds.first();
    return ds.field("Pass").asString();
}

NoteBook::NoteBook(Dataset& categories, Dataset& notes, int userNum)
    : types_(categories),
      notes_(notes),
      tree_(categories, {kNoteTypeTable, "RecordID", "TypeName"}, kNewCategoryName, userNum) {}

bool NoteBook::openCategories() { return tree_.open(); }

int NoteBook::currentCategory() { return tree_.currentKey(); }

bool NoteBook::addCategory(bool child) { return tree_.addNode(child); }

bool NoteBook::saveCategories() { return tree_.save(); }

// The call fails unless the dataset ends up active, even when the load itself reported success.
bool NoteBook::loadNotes(int categoryId) {
    return ui::LoadTable(notes_, kNoteTable, QStringLiteral(" NoteType=%1").arg(categoryId)) &&
           notes_.active();
}

void NoteBook::closeNotes() { notes_.close(); }

// The subject is checked first, so an empty subject is refused even with no notes loaded. A
// nonzero recordId that cannot be located returns false and changes nothing.
bool NoteBook::saveNote(int& recordId, const NoteFields& fields) {
    if (fields.subject.trimmed().isEmpty()) {
        platform::prompter().information(QStringLiteral("标题不能为空，请输入！"));
        return false;
    }
    if (!notes_.active()) return false;
    if (recordId == 0) {
        notes_.append();
    } else {
        if (!notes_.locate("RecordID", engine::Value(recordId))) return false;
        notes_.edit();
    }
    notes_.field("Subject").setAsString(fields.subject);
    notes_.field("NodeDate").setAsDate(fields.date);
    // An empty property becomes a cleared field, not an empty string.
    if (fields.property.isEmpty())
        notes_.field("Property").clear();
    else
        notes_.field("Property").setAsString(fields.property);
    notes_.field("NoteType").setAsInteger(fields.category);
    notes_.field("Content").setAsBytes(fields.content.toStdString());
    notes_.post();
    // RecordID is read after post and before the save, so an appended row's key reaches the caller
    // even when SaveTable then fails.
    recordId = notes_.field("RecordID").asInteger();
    return ui::SaveTable(notes_, kNoteTable);
}

bool NoteBook::deleteNote(int recordId) {
    if (!notes_.active() || !notes_.locate("RecordID", engine::Value(recordId))) return false;
    return ui::DeleteCurrentAndSave(notes_, kNoteTable, true);
}

bool NoteBook::deleteCategories(const QStringList& categoryIds, const std::function<void()>& deleteRows) {
    return tree_.deleteBranch(
        categoryIds, {{kNoteTable, QString(), "NoteType"}, {kNotePassTable, QString(), "NoteTypeID"}},
        deleteRows);
}

NoteBook::PasswordResult NoteBook::setPassword(int categoryId, const QString& oldPassword,
                                               const QString& newPassword, const QString& confirmation) {
    // The order is mismatch, then length, then the stored password. A mismatched pair is reported
    // even when the old password is also wrong.
    if (newPassword != confirmation) {
        platform::prompter().information(QStringLiteral("新密码与确认新密码不同,请重新输入!"));
        return PasswordResult::Mismatch;
    }
    // A longer password would be cut when stored and never match again.
    if (gbk::byteLength(newPassword) > kNotePasswordBytes) {
        platform::prompter().information(
            QStringLiteral("密码不能超过%1个字节(%2个汉字),请重新输入!").arg(kNotePasswordBytes).arg(kNotePasswordBytes / 2));
        return PasswordResult::TooLong;
    }
    Dataset ds;
    if (!ui::LoadTable(ds, kNotePassTable, QStringLiteral("NoteTypeID=%1").arg(categoryId)) ||
        !ds.active())
        return PasswordResult::NotWritten;
    // The old password is compared only when a row exists; for an unprotected category it is
    // ignored. Example: stored "abc", old "abc", new password and confirmation empty: the row is
    // deleted and the category becomes unprotected.
    if (!ds.isEmpty()) {
        ds.first();
        if (oldPassword != ds.field("Pass").asString()) {
            platform::prompter().ask(platform::MessageKind::Confirmation, QStringLiteral("旧密码输入不正确!"),
                                     platform::Buttons::Ok);
            return PasswordResult::WrongOld;
        }
        if (newPassword.isEmpty()) {
            ds.del();
        } else {
            ds.edit();
            ds.field("Pass").setAsString(newPassword);
            ds.post();
        }
    } else {
        // An empty new password on an unprotected category writes nothing and still reports Saved.
        if (newPassword.isEmpty()) return PasswordResult::Saved;
        ds.append();
        ds.field("NoteTypeID").setAsInteger(categoryId);
        ds.field("Pass").setAsString(newPassword);
        ds.post();
    }
    return ui::SaveTable(ds, kNotePassTable) ? PasswordResult::Saved : PasswordResult::NotWritten;
}

// Each call for a locked category reads the password from the data file again. An unprotected
// category is cached at once. During the first showing a protected one passes but stays locked, so
// the next check asks for the password. A missing ask_ counts as a cancel.
bool CategoryAccess::check(int categoryId) {
    if (unlocked_.contains(categoryId)) return true;
    const QString pass = ReadCategoryPassword(categoryId);
    if (pass.isEmpty()) {
        unlocked_.insert(categoryId);
        return true;
    }
    if (firstShowing_) return true;
    QString typed;
    if (!ask_ || !ask_(typed)) return false;
    if (typed != pass) {
        platform::prompter().information(QStringLiteral("密码不正确!"));
        return false;
    }
    unlocked_.insert(categoryId);
    return true;
}

}  // namespace pelmora::tools
