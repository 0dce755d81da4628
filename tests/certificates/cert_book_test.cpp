/*
 * Tests the certificate book against a data file that SetUp seeds with family members and
 * certificates for two users, 2 and 9. Loading a book for one user keeps only that user's members
 * and certificates. Each certificate is shown with a RecID and an OwnerName looked up from its
 * FamilyMember number. The tests cover the list itself, the name check on posting with reading
 * back after a reload, and the printed report rendered to PDF and read back as text.
 */
#include "certificates/cert_book.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "reports/engine/render.h"
#include "support/data_file_fixture.h"
#include "support/pdf_text.h"
#include "support/scripted_seams.h"
#include "ui/table_reports.h"

namespace pelmora::tools {
namespace {

using engine::Dataset;

class CertBookTest : public test::DataFileTest {
protected:
    // Both catalogue tables must exist before storeMembers and storeCertificates load and save
    // them.
    void SetUp() override {
        DataFileTest::SetUp();
        test::createCatalogueTable(ledger::kFamilyMemberTable);
        test::createCatalogueTable(kCertManageTable);
        // Tuples are RecordID, UserNum, MemberName; the member with RecordID 4 belongs to user 9
        // and must never appear for user 2.
        storeMembers({{1, 2, "张三"}, {2, 2, "李四"}, {4, 9, "别人"}});
        // Tuples are UserNum, CertName, FamilyMember, CertNum; the second row points at member 3,
        // who does not exist, which gives the empty-owner case.
        storeCertificates(
            {{2, "身份证", 1, "110101"}, {2, "护照", 3, "E123"}, {9, "别人的证", 4, ""}});
    }
    static void storeMembers(std::initializer_list<std::tuple<int, int, const char*>> rows) {
        Dataset ds;
        ASSERT_TRUE(ui::LoadTable(ds, ledger::kFamilyMemberTable, QString()));
        for (const auto& [id, user, name] : rows) {
            ds.append();
            ds.field("RecordID").setAsInteger(id);
            ds.field("UserNum").setAsInteger(user);
            ds.field("NikeName").setAsString(QStringLiteral("本人"));
            ds.field("MemberName").setAsString(QString::fromUtf8(name));
            ds.post();
        }
        ASSERT_TRUE(ui::SaveTable(ds, ledger::kFamilyMemberTable));
    }
    static void storeCertificates(
        std::initializer_list<std::tuple<int, const char*, int, const char*>> rows) {
        Dataset ds;
        ASSERT_TRUE(ui::LoadTable(ds, kCertManageTable, QString()));
        for (const auto& [user, name, owner, number] : rows) {
            ds.append();
            ds.field("UserNum").setAsInteger(user);
            ds.field("CertName").setAsString(QString::fromUtf8(name));
            ds.field("FamilyMember").setAsInteger(owner);
            ds.field("CertNum").setAsString(QString::fromUtf8(number));
            ds.field("CertDepart").setAsString(QStringLiteral("公安局"));
            ds.field("CertDate").setAsDate(QDate(2020, 5, 1));
            ds.field("ValidityDate").setAsDate(QDate(2030, 5, 1));
            ds.field("Position").setAsString(QStringLiteral("抽屉"));
            ds.post();
        }
        ASSERT_TRUE(ui::SaveTable(ds, kCertManageTable));
    }
    // This walks from first() to eof() and so moves the dataset's cursor; each row is rendered as
    // RecID, CertName and OwnerName joined by spaces.
    static QStringList shown(Dataset& ds) {
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next())
            out << ds.field("RecID").asString() + u' ' + ds.field("CertName").asString() + u' ' +
                       ds.field("OwnerName").asString();
        return out;
    }

    test::ScopedSeams seams;
};

// A certificate whose owner is no longer a family member shows no owner.
TEST_F(CertBookTest, TheUsersCertificatesShowTheirOwnersNames) {
    CertBook book(2);
    ASSERT_TRUE(book.load());
    // No member has RecordID 3, so the passport's owner is empty and its entry ends in a space.
    EXPECT_EQ(shown(book.certificates()), (QStringList{"1 身份证 张三", "2 护照 "}));
    // Only user 2's two members are loaded.
    EXPECT_EQ(book.members().recordCount(), 2);
}

TEST_F(CertBookTest, ACertificateNeedsANameAndIsSavedWithTheUsersNumber) {
    CertBook book(2);
    ASSERT_TRUE(book.load());
    book.list().append();
    // A name made only of spaces counts as empty, so the post fails with the name prompt.
    book.certificates().field("CertName").setAsString(QStringLiteral("  "));
    EXPECT_FALSE(book.list().post());
    EXPECT_EQ(seams.prompter.texts(), QStringList{"请填写证件名称！"});
    book.certificates().field("CertName").setAsString(QStringLiteral("驾驶证"));
    book.certificates().field("FamilyMember").setAsInteger(2);
    ASSERT_TRUE(book.list().post());

    // A fresh book reads the saved row back for user 2 as RecID 3, with its owner looked up from
    // member 2.
    CertBook again(2);
    ASSERT_TRUE(again.load());
    EXPECT_EQ(shown(again.certificates()),
              (QStringList{"1 身份证 张三", "2 护照 ", "3 驾驶证 李四"}));
}

TEST_F(CertBookTest, ThePrintedListIsLandscapeLetterWithTheRowsAndThePrintDate) {
    // The test is skipped rather than failed where the pdftotext tool is absent.
    if (!test::PdfToTextAvailable()) GTEST_SKIP() << "pdftotext is not installed";
    // The fixed clock makes the print-date line predictable.
    seams.clock.set(QDate(2024, 3, 15));
    CertBook book(2);
    ASSERT_TRUE(book.load());
    const reports::Report report = CertificateReport(book.certificates());
    EXPECT_EQ(report.page.paper, reports::Paper::Letter);
    EXPECT_EQ(report.page.orientation, reports::Orientation::Landscape);

    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("certs.pdf"));
    ASSERT_EQ(reports::RenderReportToPdf(report, pdf), 1);
    const QString text = test::PdfPages(pdf).value(0);
    for (const char* expected :
         {"证件信息", "序号", "证件名称", "发证部门", "证件所有者", "发证日期", "有效期止",
          "放置位置", "备注", "身份证", "张三", "护照", "公安局", "2020-05-01", "2030-05-01",
          "抽屉", "打印日期：2024-03-15"})
        EXPECT_TRUE(test::PdfTextHolds(text, QString::fromUtf8(expected))) << expected;
    // Another user's certificate must not appear in the printout.
    EXPECT_FALSE(test::PdfTextHolds(text, QStringLiteral("别人的证")));
}

}  // namespace
}  // namespace pelmora::tools
