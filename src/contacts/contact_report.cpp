/*
 * Builds the report as data. The page header holds a centred title and ruled caption columns, each
 * contact gets one ruled detail row, and the footer carries page numbers. Everything is bound to
 * the list through a dataset source.
 */
#include "contacts/contact_report.h"

#include <memory>

#include "reports/engine/data_source.h"

namespace pelmora::contacts {

reports::Report ContactListReport(engine::Dataset& contacts) {
    using reports::Align;
    using reports::Column;
    reports::Report r;
    r.title = QStringLiteral("通讯录");
    r.page = {reports::Paper::Letter, reports::Orientation::Landscape, reports::Margins::all(0.25)};
    // The column widths below are fitted to this width.
    const double width = r.page.printableArea().width();

    r.pageHeader.height = 14;
    r.pageHeader.label({0, 2, width, 9}, QStringLiteral("通讯录")).size(18).center();
    const reports::Font nine{QStringLiteral("宋体"), 9};
    addRuledColumns(
        r.pageHeader, r.detail, 0, 14, 7, 6,
        {{QStringLiteral("姓名"), 20, QStringLiteral("UserName")},
         {QStringLiteral("性别"), 9, QStringLiteral("SexName"), {}, Align::Center},
         {QStringLiteral("生日"), 19, QStringLiteral("PersonBirth"), QStringLiteral("yyyy-MM-dd"),
          Align::Center},
         Column{QStringLiteral("地址"), 44, QStringLiteral("CorpAddress")}.wrapped(),
         {QStringLiteral("邮编"), 13, QStringLiteral("HomeZipCode"), {}, Align::Center},
         Column{QStringLiteral("单位名称"), 34, QStringLiteral("CorpName")}.wrapped(),
         {QStringLiteral("单位电话"), 22, QStringLiteral("CorpPhone1")},
         {QStringLiteral("传真"), 20, QStringLiteral("CorpFax")},
         {QStringLiteral("家庭电话"), 22, QStringLiteral("HomePhone1")},
         {QStringLiteral("手机"), 22, QStringLiteral("PersonMobilePhone")},
         Column{QStringLiteral("Email"), width - 225, QStringLiteral("EMail")}.wrapped()},
        nine, nine);
    r.pageHeader.height = 21;

    r.pageFooter.height = 8;
    const double middle = width / 2;
    // Each label and its system value share one rectangle and are both centred, so the number is
    // drawn in the blank gap of the label's text.
    r.pageFooter.label({middle - 40, 2, 30, 5}, QStringLiteral("第      页")).center();
    r.pageFooter.system({middle - 40, 2, 30, 5}, reports::SystemVariable::PageNumber).center();
    r.pageFooter.label({middle + 10, 2, 30, 5}, QStringLiteral("共       页")).center();
    r.pageFooter.system({middle + 10, 2, 30, 5}, reports::SystemVariable::PageCount).center();
    r.data = std::make_shared<reports::DatasetSource>(contacts);
    return r;
}

}  // namespace pelmora::contacts
