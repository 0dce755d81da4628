#include "calendar/diary.h"

#include "base/gbk.h"
#include "platform/seams.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::tools {

namespace {

constexpr char kDateIndex[] = "DiaryDateIndex";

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
    const int typed = bytes / 2;
    const int withoutBlanks = gbk::byteLength(bare) / 2;
    return QStringLiteral("已输入字数:%1字,去除空格后字数:%2,剩余可输入:%3字")
        .arg(typed)
        .arg(withoutBlanks)
        .arg(kDiaryContentBytes / 2 - typed);
}

DiaryBook::DiaryBook(engine::Dataset& diary, int userNum) : ds_(diary), userNum_(userNum) {
    if (ds_.fieldIndex("RecID") < 0) {
        ds_.addCalculatedField("RecID", engine::FieldType::Integer);
        ds_.setOnCalcFields([](engine::Dataset& d) { d.field("RecID").setAsInteger(d.recNo()); });
    }
}

bool DiaryBook::open() {
    if (!ui::LoadTable(ds_, kDiaryTable, DiaryFilter(userNum_)) || !ds_.active()) return false;
    ds_.addIndex(kDateIndex, "DiaryDate");
    ds_.setIndexName(kDateIndex);
    ds_.first();
    return true;
}

bool DiaryBook::find(const QDate& date) {
    if (!isOpen() || !date.isValid()) return false;
    const int pos = entryOn(date, -1);
    if (pos < 0) return false;
    ds_.setRecNo(pos + 1);
    return true;
}

bool DiaryBook::beginEntry(const QDate& date) {
    if (!isOpen()) return false;
    ds_.cancel();  // nothing is pending while no editor is open
    if (find(date)) {
        ds_.edit();
        return true;
    }
    ds_.append();
    ds_.field("UserNum").setAsInteger(userNum_);
    ds_.field("DiaryDate").setAsDate(date);
    return true;
}

bool DiaryBook::beginEditCurrent() {
    if (!isOpen() || ds_.isEmpty()) return false;
    ds_.edit();
    return true;
}

int DiaryBook::entryOn(const QDate& date, int skip) {
    const int dateField = ds_.fieldIndex("DiaryDate");
    const int userField = ds_.fieldIndex("UserNum");
    const engine::Value want = dayValue(date);
    for (int pos = 0; pos < ds_.recordCount(); ++pos) {
        if (pos != skip && ds_.valueAt(pos, dateField) == want &&
            ds_.valueAt(pos, userField) == engine::Value(userNum_))
            return pos;
    }
    return -1;
}

DiaryBook::SaveResult DiaryBook::save() {
    if (!isOpen() || !editing(ds_)) return SaveResult::NothingPending;
    const QDate date = ds_.field("DiaryDate").asDate();
    if (!date.isValid()) {
        platform::prompter().information(kDiaryDateMissing);
        return SaveResult::DateMissing;
    }
    // The row being edited does not count against itself.
    const int own = ds_.state() == engine::Dataset::State::Edit ? ds_.recNo() - 1 : -1;
    const int taken = entryOn(date, own);
    if (taken >= 0) {
        if (!platform::prompter().confirm(kDiaryDateTaken)) return SaveResult::KeptEditing;
        // What the user typed is not lost: it goes after the text of the entry opened instead.
        const engine::Field content = ds_.field("Content");
        const QString typed = content.asString();
        const bool wasTyped =
            !typed.trimmed().isEmpty() && (own < 0 || content.oldValue() != content.value());
        ds_.cancel();
        ds_.setRecNo(taken + 1);
        ds_.edit();
        if (wasTyped) {
            const QString before = ds_.field("Content").asString();
            QString joined = before.isEmpty() ? typed : before + QStringLiteral("\r\n") + typed;
            const bool fits = gbk::byteLength(joined) <= kDiaryContentBytes;
            if (!fits) joined = gbk::cutText(joined, kDiaryContentBytes);
            ds_.field("Content").setAsString(joined);
            platform::prompter().information(fits ? kDiaryTextKept
                                                  : kDiaryTextKept + kDiaryTextCut);
        }
        return SaveResult::OpenedExisting;
    }
    ds_.post();
    return ui::SaveTable(ds_, kDiaryTable) ? SaveResult::Saved : SaveResult::NotWritten;
}

void DiaryBook::cancel() {
    if (isOpen()) ds_.cancel();
}

bool DiaryBook::deleteEntry() {
    if (!isOpen()) return false;
    if (ds_.state() == engine::Dataset::State::Insert) {
        ds_.cancel();
        return false;
    }
    ds_.cancel();
    if (ds_.isEmpty()) return false;
    ds_.del();
    return ui::SaveTable(ds_, kDiaryTable);
}

bool DiaryBook::deleteCurrentAsked() {
    if (!isOpen()) return false;
    return ui::DeleteCurrentAndSave(ds_, kDiaryTable, true);
}

}  // namespace pelmora::tools
