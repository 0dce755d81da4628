#pragma once
// Shared pieces of the benchmark programs: leaving when a benchmark's data cannot be made, a
// scratch directory, an existing data file opened, the program's data file opened again, a new
// data file with empty catalogue tables, rows appended to a table, numbers read from a fresh
// process of the same program, and a main that runs the benchmarks under a Qt application object.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "base/status.h"
#include "engine/dataset.h"
#include "platform/widgets/font_faces.h"
#include "storage/catalogue.h"
#include "storage/data_file.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::bench {

// A benchmark cannot go on without its data: report what failed and leave (temporary
// directories are still removed by the exit handlers).
inline void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "%s failed\n", what);
    std::exit(1);
}

inline void check(const Status& s, const char* what) {
    if (s) return;
    std::fprintf(stderr, "%s: %s\n", what, s.message().c_str());
    std::exit(1);
}

// Creates the catalogue's table `name`, empty, with its fields, indexes and title, in the open
// data file.
inline void createCatalogueTable(const std::string& name) {
    const storage::TableDef& def = storage::tableDef(name);
    engine::Dataset ds;
    ds.setFieldDefs(def.fields);
    ds.setIndexDefs(def.indexes);
    ui::EnsureTable(ds, name, QString::fromStdString(def.title));
}

// A temporary directory under the system's, made once for the whole program and removed at exit.
inline QTemporaryDir& scratchDir() {
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/pelmora-bench-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot create a temporary directory\n");
        std::exit(1);
    }
    return dir;
}

// Opens the data file at `path`; a benchmark cannot go on without it.
inline std::unique_ptr<storage::DataFile> openDataFile(const QString& path) {
    std::unique_ptr<storage::DataFile> file;
    check(storage::DataFile::open(path, file), "open data file");
    return file;
}

// Closes the program's data file and opens it again, so that nothing a load or a save left decoded
// in this process is reused: the next loads read the file as the first ones after start-up do
// (the system's page cache may still hold its pages).
inline void reopenDataFile() {
    check(storage::containerDataSet() != nullptr, "an open data file");
    const QString path = storage::containerDataSet()->path();
    storage::releaseContainerDataSet();
    storage::setContainerDataSet(openDataFile(path));
}

// Creates a data file at `path`, opens it as the program's data file and creates the catalogue's
// `tables` in it, empty.
inline void openNewDataFile(const QString& path, std::initializer_list<const char*> tables) {
    check(storage::CreateContainerFile(path), "create data file");
    std::unique_ptr<storage::DataFile> file;
    check(storage::DataFile::open(path, file), "open data file");
    storage::setContainerDataSet(std::move(file));
    for (const char* t : tables) createCatalogueTable(t);
}

// Appends `count` rows of user `userNum` to the table `table` of the open data file and saves
// it; `row(ds, i)` fills the i-th row's other fields. Returns the RecordID of the first row (0 for a table without one).
inline int appendRows(const char* table, int userNum, int count,
                      const std::function<void(engine::Dataset&, int)>& row) {
    engine::Dataset ds;
    check(ui::LoadTable(ds, table, QString()), "load table");
    int firstId = 0;
    for (int i = 0; i < count; ++i) {
        ds.append();
        ds.field("UserNum").setAsInteger(userNum);
        row(ds, i);
        ds.post();
        if (i == 0 && ds.fieldIndex("RecordID") >= 0) firstId = ds.field("RecordID").asInteger();
    }
    check(ui::SaveTable(ds, table), "save table");
    return firstId;
}

// Runs this program again as `<program> <arguments>` (quoted by the caller), a process that has
// done nothing else, and reads the `count` numbers it prints; leaves when that fails. For
// readings of peak memory, which memory freed by earlier benchmarks of one process would hide.
inline std::vector<double> numbersFromFreshProcess(const std::string& arguments, int count) {
    const std::string command = "/proc/" + std::to_string(getpid()) + "/exe " + arguments;
    FILE* child = popen(command.c_str(), "r");
    check(child != nullptr, "start the fresh process");
    std::vector<double> numbers(size_t(count), 0.0);
    for (double& n : numbers) check(std::fscanf(child, "%lf", &n) == 1, "read the fresh process");
    check(pclose(child) == 0, "run the fresh process");
    return numbers;
}

// A benchmark program's main: an application object of type App (QApplication for widgets,
// QGuiApplication for painting) on the offscreen platform unless QT_QPA_PLATFORM names another,
// `afterStart` run once it exists, then the benchmarks the command line selects. The font faces
// are chosen as the program chooses them.
template <class App>
int runBenchmarks(int argc, char** argv, void (*afterStart)() = nullptr) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::SongTiInOneWeight();
    App app(argc, argv);
    if (afterStart) afterStart();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace pelmora::bench
