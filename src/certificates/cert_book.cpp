/*
 * Builds one user's certificate list over the CertManage table and the printed list of those
 * certificates. The constructor adds the OwnerName lookup to the list's dataset, pointing it at
 * the book's own member dataset, before anything is loaded. load() must run before the list is
 * used: it fills the family members first and then the certificates. CertificateReport only reads
 * the dataset it is given and does not depend on a CertBook.
 */
#include "certificates/cert_book.h"

#include "reports/engine/data_source.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::tools {

CertBook::CertBook(int userNum)
    : list_(kCertManageTable, {{"CertName", QStringLiteral("请填写证件名称！")}}, userNum),
      userNum_(userNum) {
    // The lookup matches each certificate's FamilyMember value against the members' RecordID and
    // shows MemberName. members_ is declared before list_, so it already exists when its address
    // is taken here.
    list_.dataSet().addLookupField("OwnerName", engine::FieldType::String, 50, "FamilyMember",
                                   &members_, "RecordID", "MemberName");
}

bool CertBook::load() {
    // The result of the member load is ignored; only the certificate load decides what load()
    // returns.
    ui::ShowTable(members_, ledger::kFamilyMemberTable,
                       storage::UserFilter(userNum_));
    return list_.load();
}

reports::Report CertificateReport(engine::Dataset& certificates) {
    using reports::Align;
    using reports::Column;
    reports::Report r;
    r.title = QStringLiteral("证件信息");
    r.page = {reports::Paper::Letter, reports::Orientation::Landscape, reports::Margins{}};
    const double width = r.page.printableArea().width();

    r.titleBand.height = 14;
    r.titleBand.label({0, 2, width, 9}, QStringLiteral("证件信息")).size(16).bold().center();
    const QString date = QStringLiteral("yyyy-MM-dd");
    // The last column gets width − 202, and 202 is the sum of the seven fixed widths
    // (12+40+38+24+24+24+40), so the eight columns together fill the printable width.
    addRuledColumns(
        r.columnHeader, r.detail, 0, 0, 7, 6,
        {{QStringLiteral("序号"), 12, QStringLiteral("RecID"), {}, Align::Center},
         Column{QStringLiteral("证件名称"), 40, QStringLiteral("CertName")}.wrapped(),
         Column{QStringLiteral("发证部门"), 38, QStringLiteral("CertDepart")}.wrapped(),
         {QStringLiteral("证件所有者"), 24, QStringLiteral("OwnerName")},
         {QStringLiteral("发证日期"), 24, QStringLiteral("CertDate"), date, Align::Center},
         {QStringLiteral("有效期止"), 24, QStringLiteral("ValidityDate"), date, Align::Center},
         Column{QStringLiteral("放置位置"), 40, QStringLiteral("Position")}.wrapped(),
         Column{QStringLiteral("备注"), width - 202, QStringLiteral("Remark")}.wrapped()});
    r.pageFooter.height = 8;
    // The label spans width−80 to width−50 and is right-aligned, so its text ends where the
    // 50-wide print-date field begins.
    r.pageFooter.label({width - 80, 2, 30, 5}, QStringLiteral("打印日期：")).right();
    r.pageFooter.system({width - 50, 2, 50, 5}, reports::SystemVariable::PrintDate);
    r.data = std::make_shared<reports::DatasetSource>(certificates);
    return r;
}

}  // namespace pelmora::tools
