/*
 * Keeps one SysParam row per user and parameter name. Both operations first load only the current
 * user's row of that name through readParam. GetSysParam appends and saves a row holding the
 * default when none exists, while SetSysParam only edits a row that is already there. The outcomes
 * of the read and of the write come back apart in ReadWriteStatus.
 */
#include "storage/sys_param.h"

#include "engine/dataset.h"
#include "storage/app_state.h"

namespace pelmora::storage {

namespace {

const std::string kTable = "SysParam";

// Reads the current user's row of the parameter into ds; `status.read` says whether the table
// was read, ds.active() whether there is one.
ReadWriteStatus readParam(Dataset& ds, const QString& name) {
    // For user 3 and "TaxDanXiang" the filter is "UserNum=3 And ParamName='TaxDanXiang'"; quoting
    // keeps a quote inside the name from ending the constant.
    const QString filter = QStringLiteral("UserNum=%1 And ParamName=%2")
                               .arg(appState().CurrentUserNum)
                               .arg(QuotedFilterText(name));
    // The written part starts as Ok, since a read writes nothing.
    return ReadWriteStatus{kTable, ReadTable(ds, kTable, filter), Status::ok()};
}

}  // namespace

SysParamValue GetSysParam(const QString& name, const QString& def) {
    Dataset ds;
    SysParamValue param{def, readParam(ds, name)};
    // With no such table, ReadTable leaves ds as constructed and inactive, so the default is
    // returned and nothing is stored.
    if (!param.status.isOk() || !ds.active()) return param;
    if (!ds.isEmpty()) {
        ds.first();
        param.value = ds.field("ParamValue").asString();
        return param;
    }
    ds.append();
    ds.field("UserNum").setAsInteger(appState().CurrentUserNum);
    ds.field("ParamName").setAsString(name);
    ds.field("ParamValue").setAsString(def);
    ds.post();
    // A failed save is recorded in status.written, while value still holds the default.
    param.status.written = WriteTable(ds, kTable);
    return param;
}

ReadWriteStatus SetSysParam(const QString& name, const QString& value) {
    Dataset ds;
    ReadWriteStatus status = readParam(ds, name);
    if (!status.isOk() || !ds.active() || ds.isEmpty()) return status;
    ds.first();
    ds.edit();
    ds.field("ParamValue").setAsString(value);
    ds.post();
    status.written = WriteTable(ds, kTable);
    return status;
}

}  // namespace pelmora::storage
