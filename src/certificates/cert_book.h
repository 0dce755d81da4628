#pragma once
// The household's certificates (CertManage, per user, in RecordID order): a list with the
// position RecID (序号) and the owner's name OwnerName, looked up among the user's family
// members (empty when the owner is no longer one of them), edited one row at a time and saved at
// once; and its printed list.

#include <QDate>
#include <memory>

#include "engine/dataset.h"
#include "ledger/reference_list.h"
#include "reports/engine/report.h"

namespace pelmora::tools {

inline constexpr char kCertManageTable[] = "CertManage";

class CertBook {
public:
    explicit CertBook(int userNum);
    CertBook(const CertBook&) = delete;
    CertBook& operator=(const CertBook&) = delete;

    // Loads the user's family members, then his certificates. False when the certificates
    // cannot be read (nothing can be added then).
    bool load();

    engine::Dataset& members() { return members_; }
    engine::Dataset& certificates() { return list_.dataSet(); }
    // Adding (the row carries the user's number), editing, posting — "证件名称" is required,
    // "请填写证件名称！" — cancelling and deleting (after "您确信要删除当前记录吗？"), each saving
    // the table at once.
    ledger::ReferenceList& list() { return list_; }

private:
    engine::Dataset members_;
    ledger::ReferenceList list_;
    int userNum_;
};

// The printed list "证件信息" of the certificates shown: landscape letter paper, ruled columns
// "序号", "证件名称", "发证部门", "证件所有者", "发证日期", "有效期止", "放置位置", "备注", and at
// the foot of every page "打印日期：" with the print date. The dataset must outlive the report.
reports::Report CertificateReport(engine::Dataset& certificates);

}  // namespace pelmora::tools
