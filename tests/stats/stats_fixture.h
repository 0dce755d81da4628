/*
 * Gives each statistics test a fresh data file with the four catalogue tables, resets the shared
 * AppState and logs in user 1 as 张三; TearDown resets AppState again before the data file is
 * removed. Each static helper loads a table, appends rows and saves it, so what it writes is on
 * disk before the next window or computation reads it. The CSV writers turn computed month,
 * category and year tables into text. Golden compares that text with a stored file, which it
 * rewrites when asked to.
 */
#pragma once
// Common ground of the statistics tests: a data file with the tables the statistics read, scripted
// seams, a logged-in user, helpers that write ledger rows, categories, members and custom-field
// settings straight into the tables, and the CSV form of the computed tables for golden files.

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QString>
#include <QStringList>
#include <array>
#include <string>
#include <vector>

#include "engine/dataset.h"
#include "platform/format.h"
#include "stats/ledger_stats.h"
#include "storage/app_state.h"
#include "support/data_file_fixture.h"
#include "support/scripted_seams.h"
#include "support/table_rows.h"
#include "ui/table_reports.h"

namespace pelmora::stats::test {

using engine::Dataset;

// One ledger row as the tests write it.
struct Entry {
    QDate date;
    QString type;
    double money = 0;
    QString source;
    // 0 leaves RecordType unset in the stored row; the tests use 2 for the opening entry.
    int recordType = 1;
    std::array<QString, 5> custom{};
    int member = 0;
    // Tests set 2 for a row of another user, which filters on user 1 leave out.
    int user = 1;
    QString remark = {};
    // Written as given to RealBalance; nothing here derives it from earlier rows.
    double realBalance = 0;
};

class StatsTest : public pelmora::test::DataFileTest {
protected:
    void SetUp() override {
        DataFileTest::SetUp();
        for (const char* t : {"HappenType", "Quorvex", "FamilyMember", "CustomSet"})
            pelmora::test::createCatalogueTable(t);
        // Reset before the login fields are set, so no state from an earlier test remains.
        appState() = AppState{};
        appState().CurrentUserNum = kUser;
        appState().CurrentUserName = QStringLiteral("张三");
        appState().LoggedIn = true;
    }
    void TearDown() override {
        appState() = AppState{};
        DataFileTest::TearDown();
    }

    static constexpr int kUser = 1;

    static void addEntries(const std::vector<Entry>& entries) {
        Dataset ds;
        // The always-false condition loads the fields with no rows. A later call within one test
        // still adds to the rows stored before it, as tests calling addEntries twice rely on.
        ASSERT_TRUE(ui::LoadTable(ds, "Quorvex", QStringLiteral(" 1>2 ")));
        for (const Entry& e : entries) {
            ds.append();
            ds.field("UserNum").setAsInteger(e.user);
            ds.field("RecordDate").setAsDate(e.date);
            ds.field("Type").setAsString(e.type);
            ds.field("Money").setAsCurrency(e.money);
            ds.field("Source").setAsString(e.source);
            ds.field("Remark").setAsString(e.remark);
            ds.field("RealBalance").setAsCurrency(e.realBalance);
            // RecordType is written only for a nonzero value.
            if (e.recordType != 0) ds.field("RecordType").setAsInteger(e.recordType);
            ds.field("FamilyMemberNum").setAsInteger(e.member);
            for (int i = 0; i < 5; ++i)
                ds.field("CustomField" + std::to_string(i + 1)).setAsString(e.custom[size_t(i)]);
            ds.post();
        }
        ASSERT_TRUE(ui::SaveTable(ds, "Quorvex"));
    }

    static void addCategories(const QString& type, const QStringList& names, int user = kUser) {
        Dataset ds;
        // An empty filter loads every category, and the new ones are appended after them.
        ASSERT_TRUE(ui::LoadTable(ds, "HappenType", QString()));
        for (const QString& n : names) {
            ds.append();
            ds.field("TypeName").setAsString(n);
            ds.field("Type").setAsString(type);
            ds.field("UserNum").setAsInteger(user);
            ds.post();
        }
        ASSERT_TRUE(ui::SaveTable(ds, "HappenType"));
    }

    static int addMember(const QString& name) { return pelmora::test::addFamilyMember(name, kUser); }

    // Visible, kind (1 text, 2 number) and name of the five custom fields.
    static void setCustomFields(const std::array<std::tuple<int, int, QString>, 5>& fields) {
        std::array<pelmora::test::StoredCustomField, 5> stored;
        for (size_t i = 0; i < fields.size(); ++i)
            stored[i] = {std::get<0>(fields[i]), std::get<1>(fields[i]), std::get<2>(fields[i])};
        pelmora::test::writeCustomSet(kUser, stored);
    }

    // Makes the stored ledger unreadable.
    void damageLedger() { pelmora::test::damageTable(dataFilePath, "Quorvex"); }

    pelmora::test::ScopedSeams seams;
};

// Two decimals with no thousands separator, so 1800 reads 1800.00 in the golden files.
inline QString money(double v) { return FormatFloat(QStringLiteral("0.00"), v); }

// year,month,income,payout,balance (empty for a month without rows)
inline QString MonthCsv(const std::vector<MonthTotal>& months) {
    QString out = QStringLiteral("year,month,income,payout,balance\n");
    for (const MonthTotal& m : months)
        out += QStringLiteral("%1,%2,%3,%4,%5\n")
                   .arg(m.year)
                   .arg(m.month)
                   .arg(money(m.income), money(m.payout), m.booked ? money(m.balance()) : QString());
    return out;
}

// name,money,percent,custom1..custom5
inline QString CategoryCsv(const std::vector<CategoryTotal>& rows) {
    QString out = QStringLiteral("name,money,percent,c1,c2,c3,c4,c5\n");
    for (const CategoryTotal& c : rows) {
        // The percent is quoted so that its leading padding, as in "     33.33%", stays intact in
        // the file.
        out += c.name + QLatin1Char(',') + money(c.money) + QStringLiteral(",\"") + c.percent + QLatin1Char('"');
        for (double v : c.custom) out += QLatin1Char(',') + money(v);
        out += QLatin1Char('\n');
    }
    return out;
}

// name,m1..m12 (empty for a month without entries),total,shown
inline QString YearCsv(const std::vector<YearRow>& rows) {
    QString out = QStringLiteral("name,1,2,3,4,5,6,7,8,9,10,11,12,total,shown\n");
    for (const YearRow& r : rows) {
        out += r.name;
        for (size_t m = 0; m < 12; ++m) out += QLatin1Char(',') + (r.booked[m] ? money(r.months[m]) : QString());
        out += QLatin1Char(',') + money(r.total) + QLatin1Char(',') + (r.shown ? QLatin1Char('1') : QLatin1Char('0'));
        out += QLatin1Char('\n');
    }
    return out;
}

// The golden file tests/stats/golden/<name>; when PELMORA_UPDATE_GOLDEN is set, `actual` is
// written there first.
inline QString Golden(const QString& name, const QString& actual) {
    // The path comes from the source tree given at build time, not from the working directory.
    const QString path = QStringLiteral(PELMORA_SOURCE_DIR "/tests/stats/golden/") + name;
    if (qEnvironmentVariableIsSet("PELMORA_UPDATE_GOLDEN")) {
        QFile out(path);
        // A failed write is not reported; the stored file, or its absence, is then read as usual.
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) out.write(actual.toUtf8());
    }
    QFile in(path);
    // A missing file returns a text naming its path, which cannot equal any CSV and shows that
    // path in the failure message.
    return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QStringLiteral("(no golden file %1)").arg(path);
}

}  // namespace pelmora::stats::test
