#pragma once
// The names of the current user's accounts and family members by their ids, and a member's id
// by its name, for the modules that store the id and show the name.
//
// "The current user" is the user of appState().CurrentUserNum; other users' rows are never
// found. Each call loads its table afresh (storage/key_lookup.h): a table the data file lacks or
// that cannot be read gives the empty result, empty text or 0.

#include <QString>

namespace pelmora::ledger {

// AccountAlias of the user's AccountManage row with that RecordID.
QString AccountAliasOf(int accountId);
// The same for an id kept as decimal text (the ledger's Account field); text that is not a
// whole number (including empty text, "no account") finds nothing.
QString AccountAliasOf(const QString& accountId);
// MemberName of the user's FamilyMember row with that RecordID.
QString MemberNameOf(int memberId);
// RecordID of the user's first FamilyMember row (stored order) named exactly `name`; 0 when none.
int MemberIdOf(const QString& name);

}  // namespace pelmora::ledger
