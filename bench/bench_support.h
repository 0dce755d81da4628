#pragma once
// Shared pieces of the benchmark programs: leaving when a benchmark's data cannot be made, empty
// catalogue tables, and a main that runs the benchmarks under a Qt application object.

#include <benchmark/benchmark.h>

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/dataset.h"
#include "engine/status.h"
#include "storage/catalogue.h"
#include "storage/table_access.h"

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
    storage::EnsureTable(ds, name, QString::fromStdString(def.title));
}

// A benchmark program's main: an application object of type App (QApplication for widgets,
// QGuiApplication for painting) on the offscreen platform unless QT_QPA_PLATFORM names another,
// `afterStart` run once it exists, then the benchmarks the command line selects.
template <class App>
int runBenchmarks(int argc, char** argv, void (*afterStart)() = nullptr) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    if (afterStart) afterStart();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace pelmora::bench
