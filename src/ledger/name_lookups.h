#pragma once
// The name of one of the current user's accounts by its id, and a family member's id by its name,
// for the modules that store the id and show the name.
//
// "The current user" is the user of appState().CurrentUserNum; other users' rows are never
// found. Each call loads its table afresh (storage/key_lookup.h): a table the data file lacks or
// that cannot be read gives the empty result, empty text or 0.

#include <QString>

namespace pelmora::ledger {

// AccountAlias of the user's AccountManage row with that RecordID.
QString AccountAliasOf(int accountId);
// RecordID of the user's first FamilyMember row (stored order) named exactly `name`; 0 when none.
int MemberIdOf(const QString& name);

}  // namespace pelmora::ledger
