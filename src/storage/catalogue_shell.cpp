// Tables owned by the application shell: the small global dictionaries, the per-user
// parameters, the users and their login log, and the legacy tables that only the upgrades read.

#include "storage/catalogue.h"
#include "storage/catalogue_fields.h"

namespace pelmora::storage {

namespace {

using namespace fielddefs;
using engine::FieldDef;
using engine::FieldType;


}  // namespace

std::vector<FieldDef> fielddefs::alertFields() {
    return {
        Auto("RecordID"),
        S("AlertCaption", 200),  // caption; a plan's name
        S("AlertType", 20),      // frequency
        D("AlertDate"),          // date of a one-off
        T("AlertTime"),
        DT("LastAlertDate"),
        S("Opertion", 20),
        D("EndDate"),
        S("FilePath", 255),
        S("Param1", 20),
        S("Param2", 20),
        S("Param3", 20),
        S("Param4", 20),
        S("Remark", 500),
        Bool("HaveEndDate"),
        Bool("Stop"),
        D("StartDate"),
        Bool("HaveAlertMusic"),
        S("MusicPath", 200),
        I("UserNum"),
    };
}

std::vector<TableDef> shellTables() {
    std::vector<TableDef> tables;

    tables.push_back({"SexDic", "性别字典表", "CDS_SexDic",
            {
                SI("SexNum"),  // 0 男, 1 女
                S("SexName", 4),
            },
            {}});

    // Created for compatibility only: nothing reads or writes its rows.
    tables.push_back({"AlertInfo", "帐务提醒信息", "CDS_Alert", alertFields(), {}});

    tables.push_back({"ReturnMode", "还款方式字典表", "CDS_ReturnMode",
            {
                I("ReturnModeID"),  // 1 等额法, 2 递减法
                S("ReturnModeName", 20),
            },
            {}});

    // Legacy family notes; emptied once their rows have moved to NoteMainNew.
    tables.push_back({"NoteMain", "家庭记事表", "CDS_NoteMain",
            {
                Auto("RecordID"),
                S("Subject", 200),
                D("NodeDate"),
                S("Property", 50),
                I("NoteType"),  // RecordID of the note category
                Blob("Content"),
            },
            {}});

    // Legacy custom-field values of ledger rows, read only when the ledger is upgraded.
    tables.push_back({"FinanceCustom", "自定义字段设置表", "CDS_FinanceCustom",
            {
                I("FinanceID"),  // RecordID of the ledger row
                S("Field1", 500),
                S("Field2", 500),
                S("Field3", 500),
                S("Field4", 500),
                S("Field5", 500),
                S("RecordColor", 20),
                I("UserNum"),
            },
            {}});

    tables.push_back({"SysParam", "系统参数表", "CDS_SysParam",
            {
                Auto("ParamID"),
                S("ParamName", 100),
                S("ParamValue", 20),
                I("Flag"),
                I("UserNum"),
                S("Remark", 100),
            },
            {}});

    tables.push_back({"LoginLog", "登录日志表", "CDS_LoginLog",
            {
                Auto("LogID"),
                DT("LogDate"),
                I("UserNum"),
                S("UserName", 30),
                SI("LogType"),  // 1 login, 2 program closed, 3 log-out
                S("Title", 50),
                S("Remark", 100),
            },
            {}});

    // Created by the login dialog, which runs before the table check.
    tables.push_back({"UserLogin", "用户登录信息表", "CDS_Login",
            {
                Auto("RecordID"),
                S("UserName", 50),
                S("LoginName", 50),
                S("PassWord", 50),  // scrambled
                I("UserType"),
                S("Question", 50),
                S("QuestionAnswer", 50),
                S("BackField1", 20),  // "1" marks a deleted user
                S("BackField2", 50),
                S("Remark", 200),
            },
            {}});

    return tables;
}

}  // namespace pelmora::storage
