/*
 * Wraps the storage table operations so that each failure is shown to the user. Each operation's
 * Status goes to a storage function that makes it an optional Notice. Tell shows that notice
 * through the prompter, and the wrapper answers whether the Status was ok. The Load and Save
 * helpers build on Loaded and Saved, and the Show variants drop the answer. LookupText,
 * SaveInOneUnit, DeleteCurrentAndSave and EnsureTable add seeking, units of work, confirmation and
 * table creation.
 */
#include "ui/table_reports.h"

#include "platform/seams.h"
#include "storage/key_lookup.h"

namespace pelmora::ui {

void Tell(const std::optional<storage::Notice>& notice) {
    if (notice) platform::prompter().ask(notice->kind, notice->text, platform::Buttons::Ok);
}

void Tell(const std::vector<storage::Notice>& notices) {
    for (const storage::Notice& notice : notices) Tell(notice);
}

bool Loaded(const Status& s, const std::string& fileType) {
    // The notice is told before the result is taken, so the message appears whatever the caller
    // does with the answer.
    Tell(storage::ReadFailureNotice(fileType, s));
    return s.isOk();
}

bool Saved(const Status& s) {
    Tell(storage::WriteFailureNotice(s));
    return s.isOk();
}

bool LoadedAndSaved(const storage::ReadWriteStatus& s) {
    // The && stops at a failed read, so the read failure is told and the write status is never
    // told or checked.
    return Loaded(s.read, s.fileType) && Saved(s.written);
}

bool LoadTable(Dataset& ds, const std::string& fileType, const QString& filter) {
    return Loaded(storage::ReadTable(ds, fileType, filter), fileType);
}

void ShowTable(Dataset& ds, const std::string& fileType, const QString& filter) {
    (void)LoadTable(ds, fileType, filter);
}

bool LoadMatchingRows(Dataset& ds, const std::string& fileType, const QString& filter) {
    return Loaded(storage::ReadMatchingRows(ds, fileType, filter), fileType);
}

void ShowMatchingRows(Dataset& ds, const std::string& fileType, const QString& filter) {
    (void)LoadMatchingRows(ds, fileType, filter);
}

bool LoadScratch(Dataset& ds, const std::string& table, const QString& filter) {
    // ds.active() tells a missing table, for which LoadTable answers true and leaves ds untouched,
    // apart from a real load.
    return LoadTable(ds, table, filter) && ds.active();
}

QString LookupText(const std::string& table, const QString& filter, std::string_view keyField,
                   const engine::Value& key, std::string_view resultField) {
    Dataset ds;
    // A failed load and an unmatched key both give an empty QString; ds is local, so it is freed
    // on every return.
    if (!LoadScratch(ds, table, filter) || !storage::SeekKey(ds, keyField, key)) return QString();
    return ds.field(resultField).asString();
}

bool SaveTable(Dataset& ds, const std::string& fileType) {
    return Saved(storage::WriteTable(ds, fileType));
}

bool SaveInOneUnit(const std::function<bool()>& work, const QString& commitFailed) {
    // Only a failed commit is told here: `work` tells its own failures.
    bool worked = false;
    // worked records the work's own answer. A unit that failed because work returned false is then
    // not told a second time as a failed commit.
    const Status s = storage::WriteInOneUnit([&] {
        worked = work();
        return worked ? Status::ok() : Status::invalid("the work told its own failure");
    });
    if (!s && worked)
        Tell(storage::Notice{
            platform::MessageKind::Error,
            storage::CommitFailedMessage(commitFailed, storage::containerDataSet()->path(), s)});
    return s.isOk();
}

bool DeleteCurrentAndSave(Dataset& ds, const std::string& fileType, bool ask) {
    // An empty view returns before the question is asked.
    if (ds.recordCount() < 1) return false;
    if (ask && !platform::prompter().confirm(QStringLiteral("您确信要删除当前记录吗？"))) return false;
    return Saved(storage::DeleteCurrentAndWrite(ds, fileType));
}

void EnsureTable(Dataset& ds, const std::string& fileType, const QString& title) {
    Tell(storage::CreateFailureNotice(storage::CreateMissingTable(ds, fileType, title)));
}

}  // namespace pelmora::ui
