// pelmora-screenshots: writes the README's pictures of the charts and the module windows, each set
// up on a data file of its own in a private folder, as the tests set up theirs.
//
// Usage: pelmora-screenshots FOLDER [SET...]
// SET is one of charts, statistics, goods, budgets, calendar, documents; every set when none is
// named. Exits non-zero, saying why, when a picture could not be set up or written.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdio>
#include <string>
#include <vector>

#include "shots.h"
#include "support/test_application.h"

namespace pelmora::shots {
namespace {

QString& folder() {
    static QString path;
    return path;
}

// The sets by the names the command line uses, and the gtest suites that draw them.
struct Set {
    const char* name;
    const char* suite;
};
constexpr Set kSets[] = {{"charts", "Charts"},     {"statistics", "Statistics"},
                         {"goods", "Goods"},       {"budgets", "Budgets"},
                         {"calendar", "Calendar"}, {"documents", "DocumentsAndNotes"}};

int usage() {
    std::fputs(
        "usage: pelmora-screenshots FOLDER [SET...]\n"
        "SET: charts, statistics, goods, budgets, calendar, documents (all when none)\n",
        stderr);
    return 2;
}

}  // namespace

QString shotPath(const QString& name) { return QDir(folder()).filePath(name); }

void Shoot(QWidget& window, const QString& name) {
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.grab().save(shotPath(name))) << name.toStdString();
}

}  // namespace pelmora::shots

int main(int argc, char** argv) {
    using namespace pelmora::shots;
    if (argc < 2 || argv[1][0] == '-') return usage();
    folder() = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (!QDir().mkpath(folder())) {
        std::fprintf(stderr, "cannot make the folder %s\n", argv[1]);
        return 1;
    }
    std::string filter;
    for (int i = 2; i < argc; ++i) {
        const Set* found = nullptr;
        for (const Set& set : kSets)
            if (std::string(set.name) == argv[i]) found = &set;
        if (!found) return usage();
        filter += (filter.empty() ? "" : ":") + std::string(found->suite) + ".*";
    }
    std::string filterArg = "--gtest_filter=" + (filter.empty() ? std::string("*") : filter);
    std::vector<char*> args{argv[0], filterArg.data()};
    int count = int(args.size());
    args.push_back(nullptr);
    ::testing::InitGoogleTest(&count, args.data());
    return pelmora::test::RunTestsInApplication(count, args.data());
}
