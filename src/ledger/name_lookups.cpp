/*
 * Maps an account id to its alias and a family member's name to its id, reading only the current
 * user's rows on each call.
 */
#include "ledger/name_lookups.h"

#include "storage/app_state.h"
#include "storage/key_lookup.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::ledger {

namespace {

QString currentUserFilter() { return storage::UserFilter(appState().CurrentUserNum); }

}  // namespace

QString AccountAliasOf(int accountId) {
    return ui::LookupText("AccountManage", currentUserFilter(), "RecordID",
                               engine::Value(accountId), "AccountAlias");
}

int MemberIdOf(const QString& name) {
    engine::Dataset ds;
    // A table that fails to load and a name that is not found both give 0.
    if (!ui::LoadScratch(ds, "FamilyMember", currentUserFilter()) ||
        !storage::SeekKey(ds, "MemberName", storage::TextKey(name)))
        return 0;
    return ds.field("RecordID").asInteger();
}

}  // namespace pelmora::ledger
