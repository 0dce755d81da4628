// Fuzz harness of the date conversions: day numbers of every kind, spreadsheet serials and date
// texts must give a date of the years 1 to 9999, a plain number text or a conversion error,
// never undefined behaviour (the test build runs with the sanitizers). The data file's own
// conversion and the one built on QDate must agree on every day number. See support/fuzz.h.

#include <gtest/gtest.h>

#include <QFile>

#include "engine/value.h"
#include "platform/convert_error.h"
#include "platform/dates.h"
#include "platform/sheets/cell_text.h"
#include "support/fuzz.h"
#include "support/scripted_seams.h"

namespace pelmora {
namespace {

QList<QByteArray> corpusLines(const char* name) {
    QList<QByteArray> lines;
    for (const QString& path : test::fuzzCorpus("dates")) {
        if (!path.endsWith(QString::fromUtf8(name))) continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty()) lines.append(line);
    }
    return lines;
}

void checkDayNumber(double dayNumber) {
    SCOPED_TRACE(dayNumber);
    const QDate date = DayNumberToDate(dayNumber);
    EXPECT_EQ(date.isValid(), IsDateDayNumber(dayNumber));
    int y = 0, m = 0, d = 0;
    EXPECT_EQ(engine::decodeDate(dayNumber, y, m, d), date.isValid());
    EXPECT_EQ(QDate(y, m, d), date);
    const std::string text = engine::formatDateText(dayNumber, true);
    if (date.isValid()) {
        EXPECT_GE(date.year(), 1);
        EXPECT_LE(date.year(), 9999);
        EXPECT_EQ(text.substr(0, 10), date.toString(QStringLiteral("yyyy-MM-dd")).toStdString());
    } else {
        EXPECT_EQ(text, "");
    }
    engine::formatTimeText(dayNumber);
    for (const bool date1904 : {false, true})
        EXPECT_FALSE(sheets::serialDateText(dayNumber, date1904).isEmpty());
}

TEST(DatesFuzz, DayNumbers) {
    const QList<QByteArray> corpus = corpusLines("day-numbers.txt");
    ASSERT_FALSE(corpus.isEmpty());
    for (const QByteArray& line : corpus) {
        bool ok = false;
        const double dayNumber = QString::fromLatin1(line).toDouble(&ok);
        ASSERT_TRUE(ok) << line.toStdString();
        checkDayNumber(dayNumber);
    }
    test::Mutator mutator(test::fuzzSeed());
    for (int i = 0, runs = test::fuzzRuns(20000); i < runs; ++i)
        checkDayNumber(mutator.anyDouble());
}

TEST(DatesFuzz, DateTexts) {
    test::ScopedSeams seams;
    SetDateTimeFormats();
    const QList<QByteArray> corpus = corpusLines("date-texts.txt");
    ASSERT_FALSE(corpus.isEmpty());
    test::Mutator mutator(test::fuzzSeed(), {"-", "/", ".", " ", "9999", "0", "00", "31", "12",
                                             "2147483648", "\xE5\xB9\xB4"});
    const auto check = [](const QByteArray& bytes) {
        const QString text = QString::fromUtf8(bytes);
        SCOPED_TRACE(bytes.toStdString());
        try {
            const QDate date = TextToDate(text);
            EXPECT_TRUE(date.isValid());
            EXPECT_GE(date.year(), 1);
            EXPECT_LE(date.year(), 9999);
        } catch (const ConvertError&) {
        }
        double dayNumber = 0;
        if (engine::parseDateText(bytes.toStdString(), dayNumber)) checkDayNumber(dayNumber);
    };
    for (const QByteArray& line : corpus) check(line);
    for (int i = 0, runs = test::fuzzRuns(5000); i < runs; ++i)
        check(mutator.mutate(corpus[mutator.below(corpus.size())]));
}

}  // namespace
}  // namespace pelmora
