/*
 * Tests DiaryBook, which keeps one user's diary rows in a Dataset and saves them to the Diary
 * table, together with the counter and filter text helpers. The fixture creates the table and
 * builds book over CDS_Diary for user 1, declaring CDS_Diary first so it exists before book. Tests
 * seed rows with storeDiary, call open() before beginning, saving, cancelling or deleting entries,
 * and read the file back with storedDiary. The scripted prompter supplies the Yes and No answers
 * and records each question's text, so the tests check the exact prompts as well as the stored
 * rows.
 */
#include "calendar/diary.h"

#include <gtest/gtest.h>

#include "base/gbk.h"
#include "calendar/diary_rows.h"
#include "support/data_file_fixture.h"
#include "support/scripted_seams.h"
#include "ui/table_reports.h"

namespace pelmora::tools {
namespace {

using engine::Dataset;
using platform::Answer;

class DiaryTest : public test::DataFileTest {
protected:
    void SetUp() override {
        DataFileTest::SetUp();
        test::createCatalogueTable(kDiaryTable);
    }

    test::ScopedSeams seams;
    Dataset CDS_Diary;
    DiaryBook book{CDS_Diary, 1};
};

TEST_F(DiaryTest, OpensTheUsersEntriesInDateOrderNumbered) {
    test::storeDiary({{1, QDate(2024, 3, 2), "后"},
                      {2, QDate(2024, 3, 1), "别人的"},
                      {1, QDate(2024, 3, 1), "先"}});
    // open() loads only user 1's rows, sorted by date whatever their stored order, and numbers
    // them from 1 in RecID.
    ASSERT_TRUE(book.open());
    QStringList seen;
    for (CDS_Diary.first(); !CDS_Diary.eof(); CDS_Diary.next())
        seen << CDS_Diary.field("RecID").asString() + u' ' + CDS_Diary.field("Content").asString();
    EXPECT_EQ(seen, (QStringList{"1 先", "2 后"}));
}

TEST_F(DiaryTest, AddingOnADateWithAnEntryOpensThatEntry) {
    test::storeDiary({{1, QDate(2024, 3, 1), "旧"}, {1, QDate(2024, 3, 2), "另一天"}});
    ASSERT_TRUE(book.open());
    // A date that already has an entry puts that row in Edit instead of starting an Insert.
    ASSERT_TRUE(book.beginEntry(QDate(2024, 3, 2)));
    EXPECT_EQ(CDS_Diary.state(), Dataset::State::Edit);
    EXPECT_EQ(CDS_Diary.field("Content").asString(), "另一天");

    CDS_Diary.field("Content").setAsString("改过");
    EXPECT_EQ(book.save(), DiaryBook::SaveResult::Saved);
    // The edit overwrote the row in place; the other day's row and the stored order are unchanged.
    EXPECT_EQ(test::storedDiary(true), (QStringList{"1 2024-03-01 旧", "1 2024-03-02 改过"}));
}

TEST_F(DiaryTest, AddingOnANewDateAppendsTheUsersEntry) {
    ASSERT_TRUE(book.open());
    ASSERT_TRUE(book.beginEntry(QDate(2024, 2, 10)));
    EXPECT_EQ(CDS_Diary.state(), Dataset::State::Insert);
    CDS_Diary.field("Content").setAsString("春节");
    EXPECT_EQ(book.save(), DiaryBook::SaveResult::Saved);
    EXPECT_EQ(test::storedDiary(true), QStringList{"1 2024-02-10 春节"});
    // Saving on a date without an entry asks no question.
    EXPECT_TRUE(seams.prompter.asked.empty());
}

TEST_F(DiaryTest, CancellingOrDeletingANewEntryLeavesNoRow) {
    ASSERT_TRUE(book.open());
    ASSERT_TRUE(book.beginEntry(QDate(2024, 2, 10)));
    // cancel drops the pending insert, and deleteEntry on a never-saved entry returns false;
    // neither leaves a row in the dataset or the file.
    book.cancel();
    ASSERT_TRUE(book.beginEntry(QDate(2024, 2, 11)));
    EXPECT_FALSE(book.deleteEntry());
    EXPECT_TRUE(CDS_Diary.isEmpty());
    EXPECT_TRUE(test::storedDiary(true).isEmpty());
}

TEST_F(DiaryTest, TheEditorsDeleteAsksNothingTheListsDeleteAsks) {
    test::storeDiary({{1, QDate(2024, 3, 1), "一"}, {1, QDate(2024, 3, 2), "二"}});
    ASSERT_TRUE(book.open());
    ASSERT_TRUE(book.beginEntry(QDate(2024, 3, 1)));
    // The editor's deleteEntry removes the stored row without asking.
    EXPECT_TRUE(book.deleteEntry());
    EXPECT_TRUE(seams.prompter.asked.empty());
    EXPECT_EQ(test::storedDiary(true), QStringList{"1 2024-03-02 二"});

    // deleteCurrentAsked asks every time: No keeps the row and returns false, Yes deletes it and
    // returns true.
    seams.prompter.answers = {Answer::No, Answer::Yes};
    EXPECT_FALSE(book.deleteCurrentAsked());
    EXPECT_EQ(test::storedDiary(true), QStringList{"1 2024-03-02 二"});
    EXPECT_TRUE(book.deleteCurrentAsked());
    EXPECT_TRUE(test::storedDiary(true).isEmpty());
    EXPECT_EQ(seams.prompter.texts(),
              (QStringList{"您确信要删除当前记录吗？", "您确信要删除当前记录吗？"}));
    EXPECT_FALSE(book.beginEditCurrent()) << "the list is empty";
}

// One entry per user and date: an entry moved or added onto a date that has one is not saved;
// the user may open the existing entry instead, which takes the text he typed after its own.
TEST_F(DiaryTest, ASecondEntryOnADateIsNotSavedButOffersTheExistingOne) {
    test::storeDiary({{1, QDate(2024, 3, 1), "三月一日"},
                      {1, QDate(2024, 3, 5), "三月五日"},
                      {2, QDate(2024, 3, 7), "别人"}});
    ASSERT_TRUE(book.open());

    ASSERT_TRUE(book.beginEntry(QDate(2024, 3, 5)));
    // Moving the 5 March entry onto 1 March, which user 1 already has, asks kDiaryDateTaken. No
    // leaves the dataset in Edit with the typed text, and nothing is saved.
    CDS_Diary.field("DiaryDate").setAsDate(QDate(2024, 3, 1));
    CDS_Diary.field("Content").setAsString("移过去");
    seams.prompter.answers = {Answer::No};
    EXPECT_EQ(book.save(), DiaryBook::SaveResult::KeptEditing);
    EXPECT_EQ(CDS_Diary.state(), Dataset::State::Edit);
    EXPECT_EQ(CDS_Diary.field("Content").asString(), "移过去");

    // Yes opens the existing entry and appends the typed text after its own, separated by CR LF,
    // and then tells the user with kDiaryTextKept.
    seams.prompter.answers = {Answer::Yes};
    EXPECT_EQ(book.save(), DiaryBook::SaveResult::OpenedExisting);
    EXPECT_EQ(CDS_Diary.state(), Dataset::State::Edit);
    EXPECT_EQ(CDS_Diary.field("DiaryDate").asDate(), QDate(2024, 3, 1));
    EXPECT_EQ(CDS_Diary.field("Content").asString(), "三月一日\r\n移过去")
        << "the typed text is kept";
    book.cancel();
    EXPECT_EQ(seams.prompter.texts(),
              (QStringList{kDiaryDateTaken, kDiaryDateTaken, kDiaryTextKept}));

    // A new entry on a taken date with nothing typed, answered Yes: the entry as it was.
    seams.prompter.asked.clear();
    // With nothing typed, Yes shows the existing entry as it was and no kept-text notice follows.
    ASSERT_TRUE(book.beginEntry(QDate(2024, 3, 9)));
    CDS_Diary.field("DiaryDate").setAsDate(QDate(2024, 3, 5));
    seams.prompter.answers = {Answer::Yes};
    EXPECT_EQ(book.save(), DiaryBook::SaveResult::OpenedExisting);
    EXPECT_EQ(CDS_Diary.field("Content").asString(), "三月五日");
    book.cancel();
    // An entry only moved, its text untouched, adds nothing either.
    ASSERT_TRUE(book.beginEntry(QDate(2024, 3, 5)));
    CDS_Diary.field("DiaryDate").setAsDate(QDate(2024, 3, 1));
    seams.prompter.answers = {Answer::Yes};
    EXPECT_EQ(book.save(), DiaryBook::SaveResult::OpenedExisting);
    EXPECT_EQ(CDS_Diary.field("Content").asString(), "三月一日");
    book.cancel();
    EXPECT_EQ(seams.prompter.texts(), (QStringList{kDiaryDateTaken, kDiaryDateTaken}));

    // Text that would overflow the entry is cut to its 3,000 bytes, and the user is told so.
    ASSERT_TRUE(book.beginEntry(QDate(2024, 3, 20)));
    // 1499 characters plus the existing text and the line break go past the 3,000-byte limit, so
    // the merged text is cut to exactly 3,000 bytes and kDiaryTextCut follows the kept notice.
    CDS_Diary.field("Content").setAsString(QString(1499, QChar(0x5929)));
    CDS_Diary.field("DiaryDate").setAsDate(QDate(2024, 3, 5));
    seams.prompter.answers = {Answer::Yes};
    EXPECT_EQ(book.save(), DiaryBook::SaveResult::OpenedExisting);
    EXPECT_EQ(gbk::byteLength(CDS_Diary.field("Content").asString()), 3000);
    EXPECT_EQ(seams.prompter.texts().last(), kDiaryTextKept + kDiaryTextCut);
    book.cancel();

    // Another user's entry on the date does not count.
    ASSERT_TRUE(book.beginEntry(QDate(2024, 3, 7)));
    // Only user 2 has an entry on 7 March, so user 1's entry saves and is appended after the
    // stored rows.
    CDS_Diary.field("Content").setAsString("我的");
    EXPECT_EQ(book.save(), DiaryBook::SaveResult::Saved);
    EXPECT_EQ(test::storedDiary(true),
              (QStringList{"1 2024-03-01 三月一日", "1 2024-03-05 三月五日", "2 2024-03-07 别人",
                           "1 2024-03-07 我的"}));
}

TEST_F(DiaryTest, AnEntryWithoutADateIsRefused) {
    ASSERT_TRUE(book.open());
    ASSERT_TRUE(book.beginEntry(QDate(2024, 3, 1)));
    // A cleared date is refused with a single prompt; the entry stays in Insert so the user can
    // still correct it, and nothing is stored.
    CDS_Diary.field("DiaryDate").clear();
    EXPECT_EQ(book.save(), DiaryBook::SaveResult::DateMissing);
    EXPECT_EQ(seams.prompter.texts(), QStringList{kDiaryDateMissing});
    EXPECT_EQ(CDS_Diary.state(), Dataset::State::Insert);
    EXPECT_TRUE(test::storedDiary(true).isEmpty());
}

TEST_F(DiaryTest, AnUnreadableDiaryOpensEmptyAndTakesNoEntries) {
    test::storeDiary({{1, QDate(2024, 3, 1), "一"}});
    Dataset plain;
    ASSERT_TRUE(ui::LoadTable(plain, kDiaryTable, {}));
    ASSERT_TRUE(storage::containerDataSet()->save(plain, kDiaryTable, false));  // uncompressed

    // open() fails and warns about the damaged table; after that, every entry command is refused
    // and save reports NothingPending.
    EXPECT_FALSE(book.open());
    pelmora::test::expectDamagedTableWarnings(seams.prompter.texts(), {"日记信息表"});
    EXPECT_FALSE(book.beginEntry(QDate(2024, 3, 2)));
    EXPECT_FALSE(book.beginEditCurrent());
    EXPECT_EQ(book.save(), DiaryBook::SaveResult::NothingPending);
}

TEST(DiaryCounter, CountsGbkBytesHalved) {
    // 10 Chinese characters and 4 spaces: 24 bytes.
    EXPECT_EQ(DiaryCounterText(QStringLiteral("今天 天气 很好 适合 出游")),
              "已输入字数:12字,去除空格后字数:10,剩余可输入:1488字");
    // A line break is stored as CR LF and counts two bytes; a letter or digit one half.
    EXPECT_EQ(DiaryCounterText(QStringLiteral("记账\r\nabc")),
              "已输入字数:4字,去除空格后字数:3,剩余可输入:1496字");
    // Empty text counts 0 and leaves the full 1500; 1500 characters fill the limit exactly and
    // leave 0.
    EXPECT_EQ(DiaryCounterText(QString()), "已输入字数:0字,去除空格后字数:0,剩余可输入:1500字");
    EXPECT_EQ(DiaryCounterText(QString(1500, QChar(u'字'))),
              "已输入字数:1500字,去除空格后字数:1500,剩余可输入:0字");
}

// The filter expression used to keep one user's rows is built from the user number.
TEST(DiaryFilterText, NamesTheUser) { EXPECT_EQ(DiaryFilter(3), "UserNum=3"); }

}  // namespace
}  // namespace pelmora::tools
