#pragma once
// Family notes "家庭记事": dated rich-text notes (NoteMainNew, stored uncompressed) sorted into
// a tree of categories (NoteType); a category may be protected by an access password
// (NoteTypeAccessPass) that is asked once per opening of the notes window. NoteBook holds the
// rules over the window's datasets; every write of these three tables goes through it. Plain
// code without widgets; it talks to the user through the prompter seam and the password
// question it is given.

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "documents/node_tree.h"
#include "engine/dataset.h"

namespace pelmora::tools {

inline constexpr char kNoteTypeTable[] = "NoteType";
inline constexpr char kNoteTable[] = "NoteMainNew";
inline constexpr char kNotePassTable[] = "NoteTypeAccessPass";
inline const QString kNewCategoryName = QStringLiteral("新类别");
// The longest access password, in GBK bytes (the size of NoteTypeAccessPass.Pass).
inline constexpr int kNotePasswordBytes = 50;

// The note editor's counter: total = GBK bytes of the text div 2, net = the same without blanks
// and line breaks: "已输入字数:" total "字,去除空格后字数:" net ".".
QString NoteWordCountText(const QString& text);

// The access password of a category; empty when it has none or it cannot be read.
QString ReadCategoryPassword(int categoryId);

struct NoteFields {
    QString subject;
    QDate date;
    QString property;
    int category = 0;
    QByteArray content;
};

class NoteBook {
public:
    // The datasets are not owned and must outlive the book.
    NoteBook(engine::Dataset& categories, engine::Dataset& notes, int userNum);

    engine::Dataset& categories() { return types_; }
    engine::Dataset& notes() { return notes_; }

    // Loads the user's categories; a user without any gets "新类别", saved, or not shown when it
    // cannot be stored (reported). False when the table cannot be read.
    bool openCategories();
    // The current category's RecordID; 0 when there is none.
    int currentCategory();
    // Appends "新类别" under (child) or beside (sibling) the current category, saved.
    bool addCategory(bool child);
    bool saveCategories();
    // The notes of the category (" NoteType=" + id, uncompressed).
    bool loadNotes(int categoryId);
    // Closes the notes list (a protected category before its password was given).
    void closeNotes();

    // Adds (recordId 0) or changes a note and saves NoteMainNew; an added note's RecordID goes
    // into recordId, so that trying again after a failed save changes that note. A note without
    // a subject is refused with "标题不能为空，请输入！". When the table cannot be written the
    // error is shown and false returned; the caller keeps the user's text.
    bool saveNote(int& recordId, const NoteFields& fields);
    // Deletes the note after "您确信要删除当前记录吗？".
    bool deleteNote(int recordId);

    // Deletes the categories (a branch, parents first) with all their notes and password rows,
    // `deleteRows` removing the category rows, in one unit of work. False, with the data file
    // unchanged, when a save failed.
    bool deleteCategories(const QStringList& categoryIds, const std::function<void()>& deleteRows);

    enum class PasswordResult { Saved, Mismatch, WrongOld, TooLong, NotWritten };
    // The password dialog's "确定(&O)": the new password and its confirmation must agree and fit
    // 50 bytes; with a stored password the old one must equal it exactly; a non-empty new
    // password is stored, an empty one removes the protection. Each refusal shows its message.
    PasswordResult setPassword(int categoryId, const QString& oldPassword,
                               const QString& newPassword, const QString& confirmation);

private:
    engine::Dataset& types_;
    engine::Dataset& notes_;
    NodeTree tree_;
};

// The access check of the notes window: a protected category is opened after its password was
// typed, and stays open until the window closes. While the window is first shown, a protected
// category is let through without a question (its notes stay hidden) and is not unlocked.
class CategoryAccess {
public:
    // Asks for the password: true with the typed text on OK, false when cancelled.
    using Ask = std::function<bool(QString& typed)>;
    explicit CategoryAccess(Ask ask) : ask_(std::move(ask)) {}

    void reset() { unlocked_.clear(); }
    void setFirstShowing(bool on) { firstShowing_ = on; }
    bool firstShowing() const { return firstShowing_; }
    bool isUnlocked(int categoryId) const { return unlocked_.contains(categoryId); }
    bool isProtected(int categoryId) const { return !ReadCategoryPassword(categoryId).isEmpty(); }

    // True when the category may be opened; asks once for a protected one that is not unlocked
    // yet ("密码不正确!" after a wrong text).
    bool check(int categoryId);

private:
    Ask ask_;
    QSet<int> unlocked_;
    bool firstShowing_ = false;
};

}  // namespace pelmora::tools
