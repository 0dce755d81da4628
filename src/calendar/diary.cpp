/*
 * Implements DiaryBook over a dataset it does not own, plus the editor's counter text. Positions
 * used inside are 0-based view positions in DiaryDate index order. The dataset's record numbers
 * are 1-based, hence the ±1 around setRecNo and recNo. A write starts with beginEntry or
 * beginEditCurrent putting the dataset in edit or insert state, and ends in save, cancel or
 * deleteEntry. save checks for a clashing date with entryOn before posting and writing the table.
 */
#include "calendar/diary.h"

#include "base/gbk.h"
#include "platform/seams.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::tools {

namespace {

constexpr char kDateIndex[] = "DiaryDateIndex";

// entryOn compares stored DiaryDate values directly against this encoding.
engine::Value dayValue(const QDate& date) {
    return engine::Value(engine::encodeDate(date.year(), date.month(), date.day()));
}

bool editing(const engine::Dataset& ds) {
    return ds.state() == engine::Dataset::State::Edit ||
           ds.state() == engine::Dataset::State::Insert;
}

}  // namespace

QString DiaryFilter(int userNum) { return storage::UserFilter(userNum); }

QString DiaryCounterText(const QString& storedText) {
    const int bytes = gbk::byteLength(storedText);
    QString bare = storedText;
    bare.remove(u' ').remove(u'\r').remove(u'\n');
    // Integer halving: 11 bytes count as 5 characters, leaving 3000 / 2 − 5 = 1495.
    const int typed = bytes / 2;
    const int withoutBlanks = gbk::byteLength(bare) / 2;
    return QStringLiteral("已输入字数:%1字,去除空格后字数:%2,剩余可输入:%3字")
        .arg(typed)
        .arg(withoutBlanks)
        .arg(kDiaryContentBytes / 2 - typed);
}

DiaryBook::DiaryBook(engine::Dataset& diary, int userNum) : diary_(diary), userNum_(userNum) {
    // The calculated RecID is added only once per dataset. It shows each row's record number,
    // which counts from 1 in the current order.
    if (diary_.fieldIndex("RecID") < 0) {
        diary_.addCalculatedField("RecID", engine::FieldType::Integer);
        diary_.setOnCalcFields(
            [](engine::Dataset& d) { d.field("RecID").setAsInteger(d.recNo()); });
    }
}

bool DiaryBook::open() {
    if (!ui::LoadTable(diary_, kDiaryTable, DiaryFilter(userNum_)) || !diary_.active())
        return false;
    // The index is built after the load and then made current, so record numbers follow DiaryDate
    // order.
    diary_.addIndex(kDateIndex, "DiaryDate");
    diary_.setIndexName(kDateIndex);
    diary_.first();
    return true;
}

bool DiaryBook::find(const QDate& date) {
    if (!isOpen() || !date.isValid()) return false;
    const int pos = entryOn(date, -1);
    if (pos < 0) return false;
    diary_.setRecNo(pos + 1);
    return true;
}

bool DiaryBook::beginEntry(const QDate& date) {
    if (!isOpen()) return false;
    diary_.cancel();  // nothing is pending while no editor is open
    if (find(date)) {
        diary_.edit();
        return true;
    }
    diary_.append();
    diary_.field("UserNum").setAsInteger(userNum_);
    diary_.field("DiaryDate").setAsDate(date);
    return true;
}

bool DiaryBook::beginEditCurrent() {
    if (!isOpen() || diary_.isEmpty()) return false;
    diary_.edit();
    return true;
}

int DiaryBook::entryOn(const QDate& date, int skip) {
    const int dateField = diary_.fieldIndex("DiaryDate");
    const int userField = diary_.fieldIndex("UserNum");
    const engine::Value want = dayValue(date);
    // A full scan read through valueAt, so neither the cursor nor a pending edit moves. With
    // entries at positions 0 and 1 both dated 3 May, skip 0 returns 1.
    for (int pos = 0; pos < diary_.recordCount(); ++pos) {
        if (pos != skip && diary_.valueAt(pos, dateField) == want &&
            diary_.valueAt(pos, userField) == engine::Value(userNum_))
            return pos;
    }
    return -1;
}

DiaryBook::SaveResult DiaryBook::save() {
    if (!isOpen() || !editing(diary_)) return SaveResult::NothingPending;
    const QDate date = diary_.field("DiaryDate").asDate();
    if (!date.isValid()) {
        platform::prompter().information(kDiaryDateMissing);
        return SaveResult::DateMissing;
    }
    // The row being edited does not count against itself.
    const int own = diary_.state() == engine::Dataset::State::Edit ? diary_.recNo() - 1 : -1;
    const int taken = entryOn(date, own);
    if (taken >= 0) {
        // No returns with the row still in edit or insert state, so the user can change the date.
        if (!platform::prompter().confirm(kDiaryDateTaken)) return SaveResult::KeptEditing;
        // What the user typed is not lost: it goes after the text of the entry opened instead.
        const engine::Field content = diary_.field("Content");
        const QString typed = content.asString();
        // For an edited entry only changed text counts: opening an entry and changing just its
        // date carries nothing over.
        const bool wasTyped =
            !typed.trimmed().isEmpty() && (own < 0 || content.oldValue() != content.value());
        // The pending row or change is dropped before the cursor moves; its text survives only in
        // typed.
        diary_.cancel();
        diary_.setRecNo(taken + 1);
        diary_.edit();
        if (wasTyped) {
            const QString before = diary_.field("Content").asString();
            // Joined with \r\n, the stored form of a line break, and cut to kDiaryContentBytes
            // when too long.
            QString joined = before.isEmpty() ? typed : before + QStringLiteral("\r\n") + typed;
            const bool fits = gbk::byteLength(joined) <= kDiaryContentBytes;
            if (!fits) joined = gbk::cutText(joined, kDiaryContentBytes);
            diary_.field("Content").setAsString(joined);
            platform::prompter().information(fits ? kDiaryTextKept
                                                  : kDiaryTextKept + kDiaryTextCut);
        }
        // The opened entry is left in edit state, unposted, for the editor to continue.
        return SaveResult::OpenedExisting;
    }
    // The row is posted before the write, so NotWritten leaves it posted in the dataset but not in
    // the data file.
    diary_.post();
    return ui::SaveTable(diary_, kDiaryTable) ? SaveResult::Saved : SaveResult::NotWritten;
}

void DiaryBook::cancel() {
    if (isOpen()) diary_.cancel();
}

bool DiaryBook::deleteEntry() {
    if (!isOpen()) return false;
    // A row being inserted was never written, so dropping it is the whole deletion.
    if (diary_.state() == engine::Dataset::State::Insert) {
        diary_.cancel();
        return false;
    }
    diary_.cancel();
    if (diary_.isEmpty()) return false;
    diary_.del();
    return ui::SaveTable(diary_, kDiaryTable);
}

bool DiaryBook::deleteCurrentAsked() {
    if (!isOpen()) return false;
    return ui::DeleteCurrentAndSave(diary_, kDiaryTable, true);
}

}  // namespace pelmora::tools
