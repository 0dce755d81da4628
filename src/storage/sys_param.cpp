#include "storage/sys_param.h"

#include "engine/dataset.h"
#include "storage/app_state.h"
#include "storage/table_access.h"

namespace pelmora::storage {

namespace {

const std::string kTable = "SysParam";

// Loads the current user's row of the parameter into ds; true when the table was read.
bool loadParam(Dataset& ds, const QString& name) {
    const QString filter = QStringLiteral("UserNum=%1 And ParamName=%2")
                               .arg(appState().CurrentUserNum)
                               .arg(QuotedFilterText(name));
    return LoadTable(ds, kTable, filter) && ds.active();
}

}  // namespace

QString GetSysParam(const QString& name, const QString& def) {
    Dataset ds;
    if (!loadParam(ds, name)) return def;
    if (!ds.isEmpty()) {
        ds.first();
        return ds.field("ParamValue").asString();
    }
    ds.append();
    ds.field("UserNum").setAsInteger(appState().CurrentUserNum);
    ds.field("ParamName").setAsString(name);
    ds.field("ParamValue").setAsString(def);
    ds.post();
    // The default serves whether or not it could be stored (a failure was reported).
    (void)SaveTable(ds, kTable);
    return def;
}

void SetSysParam(const QString& name, const QString& value) {
    Dataset ds;
    if (!loadParam(ds, name) || ds.isEmpty()) return;
    ds.first();
    ds.edit();
    ds.field("ParamValue").setAsString(value);
    ds.post();
    (void)SaveTable(ds, kTable);
}

}  // namespace pelmora::storage
