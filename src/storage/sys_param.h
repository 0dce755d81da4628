#pragma once
// Per-user parameters that travel with the data file: one row of the table SysParam per user
// and parameter name. Known parameter: "TaxDanXiang" (the securities stamp-tax switch, default
// "1"). Nothing here tells the user anything: a failure to read or write the table is returned,
// for the caller to tell (ui::LoadedAndSaved).

#include <QString>

#include "storage/table_access.h"

namespace pelmora::storage {

// A parameter's value and what reading it (and storing its default) came to.
struct SysParamValue {
    QString value;
    ReadWriteStatus status;
};

// The current user's value of the parameter. When he has no row of that name, a row holding
// `def` is appended and saved, and `def` is returned. Without a SysParam table, or when it
// cannot be read, `def` is returned and nothing is stored; `def` also serves when its row could
// not be stored.
[[nodiscard]] SysParamValue GetSysParam(const QString& name, const QString& def);
// Sets the current user's value of the parameter (at most 20 bytes are kept) and saves; when he
// has no row of that name nothing happens.
[[nodiscard]] ReadWriteStatus SetSysParam(const QString& name, const QString& value);

}  // namespace pelmora::storage
