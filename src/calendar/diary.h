#pragma once
// The diary: at most one text per user and date, kept in the table Diary. DiaryBook holds the
// rules of the calendar window and its editor over the window's diary dataset: loading
// the user's entries in date order, opening the entry of a date for editing or adding it,
// saving, cancelling and deleting. Every write of Diary rows goes through it. It talks to the
// user only through the prompter seam. Plain code without widgets.

#include <QDate>
#include <QString>

#include "engine/dataset.h"

namespace pelmora::tools {

inline constexpr char kDiaryTable[] = "Diary";
// The entry's text is at most this many GBK bytes (1500 double-byte characters).
inline constexpr int kDiaryContentBytes = 3000;

// Asked when an entry is saved with a date that another of the user's entries has.
inline const QString kDiaryDateTaken = QStringLiteral("该日期已经有日记了，是否打开该日期的日记？");
// Told after Yes to kDiaryDateTaken when the user had typed text: it now follows the text of
// the entry opened (cut to the entry's size, which kDiaryTextCut then adds).
inline const QString kDiaryTextKept =
    QStringLiteral("已打开该日期的日记，刚才输入的内容已接在它的后面。");
inline const QString kDiaryTextCut = QStringLiteral("日记最多可存3000个字节，超出的部分已截去。");
// Shown when an entry is saved without a date.
inline const QString kDiaryDateMissing = QStringLiteral("请输入日记的日期！");

// "UserNum=" followed by the user number.
QString DiaryFilter(int userNum);

// The editor's counter for the text as stored (line breaks "\r\n"): n = its GBK bytes div 2,
// m = the bytes without spaces and line breaks div 2: "已输入字数:" n "字,去除空格后字数:" m
// ",剩余可输入:" (1500 − n) "字".
QString DiaryCounterText(const QString& storedText);

class DiaryBook {
public:
    // The dataset is not owned and must outlive the book.
    DiaryBook(engine::Dataset& diary, int userNum);

    engine::Dataset& dataSet() { return diary_; }
    int userNum() const { return userNum_; }

    // Loads the user's rows of Diary with the row position as the calculated field RecID and
    // the rows in DiaryDate order. When the table cannot be read ("文件打开出错!" was shown) or
    // the data file has none, the dataset stays closed and the diary is empty; false then.
    bool open();
    bool isOpen() const { return diary_.active(); }

    // Makes the first of the user's entries of the date (in date order) current; false, with
    // the cursor where it was, when there is none.
    bool find(const QDate& date);
    // The entry of the date in edit state, or a new entry of the user for the date being added.
    // True when the diary is open.
    bool beginEntry(const QDate& date);
    // The current entry in edit state; false when the list is empty.
    bool beginEditCurrent();

    enum class SaveResult {
        Saved,           // posted and written to the data file
        NotWritten,      // posted, but the data file was not written (the error was shown)
        DateMissing,     // nothing posted; kDiaryDateMissing was shown
        KeptEditing,     // the date is taken and the user chose to change it: still editing
        OpenedExisting,  // the date is taken: the pending change was dropped and the entry of
                         // that date is now being edited
        NothingPending,  // the dataset was not being edited or added to
    };
    // The editor's "确定(&O)": posts the pending entry and saves the table. An entry whose date
    // another of the user's entries has is not posted: kDiaryDateTaken is asked, and Yes opens
    // that entry instead, with the text the user typed (a new entry's text, or a changed one)
    // put after its own and kDiaryTextKept shown.
    SaveResult save();
    // The editor's "取消(&C)": drops the pending change or the entry being added.
    void cancel();
    // The editor's "删除(&D)": deletes the current entry without a question (an entry being
    // added is only dropped) and saves the table. False when nothing was deleted or written.
    bool deleteEntry();
    // The list's "删除日记(&D)": asks "您确信要删除当前记录吗？", deletes and saves. False when
    // the list is empty, the answer is No or the table was not written.
    bool deleteCurrentAsked();

private:
    // The view position of the first of the user's entries dated `date`, leaving out the
    // position `skip`; -1 when none.
    int entryOn(const QDate& date, int skip);

    engine::Dataset& diary_;
    int userNum_;
};

}  // namespace pelmora::tools
