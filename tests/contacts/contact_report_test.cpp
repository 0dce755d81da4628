/*
 * Renders the contact list report to PDF and checks its page setup, its column heads, every
 * printed value of one fully filled contact, and its page numbering. The text is read back with
 * pdftotext, and the test is skipped when that tool is missing. Sixty more contacts push the list
 * past one page, so the test can also check that the second page repeats the heads and carries its
 * own page number. The page total printed on page 1 is compared with the page count that
 * RenderReportToPdf returns.
 */
#include "contacts/contact_report.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "contacts/address_book.h"
#include "contacts_fixture.h"
#include "reports/engine/render.h"
#include "support/pdf_text.h"

namespace pelmora::contacts {
namespace {

using engine::Dataset;

// Adds no members of its own; addGroup and addContact come from ContactsTest.
class ContactReportTest : public test::ContactsTest {};

TEST_F(ContactReportTest, TheListPrintsOnLandscapeLetterWithPageNumberAndCount) {
    // Page text can only be extracted with pdftotext, so the test skips rather than fails without
    // it.
    if (!pelmora::test::PdfToTextAvailable()) GTEST_SKIP() << "pdftotext is not installed";
    const int group = addGroup(QStringLiteral("朋友"));
    addContact(QStringLiteral("王明"), group, 1, [](Dataset& ds) {
        ds.field("PersonSex").setAsInteger(0);
        ds.field("PersonBirth").setAsDate(QDate(1985, 3, 7));
        ds.field("CorpAddress").setAsString(QStringLiteral("海淀区中关村大街1号"));
        ds.field("HomeZipCode").setAsString(QStringLiteral("100080"));
        ds.field("CorpName").setAsString(QStringLiteral("北京某某科技有限公司"));
        ds.field("CorpPhone1").setAsString(QStringLiteral("010-88886666"));
        ds.field("CorpFax").setAsString(QStringLiteral("010-88886667"));
        ds.field("HomePhone1").setAsString(QStringLiteral("010-62345678"));
        ds.field("PersonMobilePhone").setAsString(QStringLiteral("13800138000"));
        ds.field("EMail").setAsString(QStringLiteral("wangming@example.com"));
    });
    // Sixty plain contacts make the list run onto a second page, which the later checks on page 2
    // depend on.
    for (int i = 0; i < 60; ++i) addContact(QStringLiteral("联系人%1").arg(i), group);
    // The book is opened after the contacts are added, so it reads them all.
    AddressBook book(1);
    ASSERT_TRUE(book.open());
    ASSERT_TRUE(book.showGroup(group));

    const reports::Report report = ContactListReport(book.contacts());
    EXPECT_EQ(report.page.paper, reports::Paper::Letter);
    EXPECT_EQ(report.page.orientation, reports::Orientation::Landscape);
    EXPECT_EQ(report.page.margins, reports::Margins::all(0.25));  // 6.35 mm
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("contacts.pdf"));
    // Returns the number of pages written, which is used both for the two-page assertion and for
    // the "共N页" text.
    const int pages = reports::RenderReportToPdf(report, pdf);
    ASSERT_GE(pages, 2);
    // One string per page; value(1) gives an empty string when there is no second page, so those
    // checks fail instead of crashing.
    const QStringList text = pelmora::test::PdfPages(pdf);
    for (const char* expected : {"通讯录",
                                 "姓名",
                                 "性别",
                                 "生日",
                                 "地址",
                                 "邮编",
                                 "单位名称",
                                 "单位电话",
                                 "传真",
                                 "家庭电话",
                                 "手机",
                                 "Email",
                                 "王明",
                                 "男",
                                 "1985-03-07",
                                 "海淀区中关村大街1号",
                                 "100080",
                                 "北京某某科技有限公司",
                                 "010-88886666",
                                 "010-88886667",
                                 "010-62345678",
                                 "13800138000",
                                 "wangming@example.com",
                                 "第1页"})
        EXPECT_TRUE(pelmora::test::PdfTextHolds(text.value(0), QString::fromUtf8(expected)))
            << expected;
    EXPECT_TRUE(pelmora::test::PdfTextHolds(text.value(0), QStringLiteral("共%1页").arg(pages)));
    EXPECT_TRUE(pelmora::test::PdfTextHolds(text.value(1),
                                            QStringLiteral("姓名")));  // the heads on every page
    EXPECT_TRUE(pelmora::test::PdfTextHolds(text.value(1), QStringLiteral("第2页")));
}

}  // namespace
}  // namespace pelmora::contacts
