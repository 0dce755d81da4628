// The layers of src as src/layers.txt lists them, from the bottom up, hold in the code and in the
// build: a file includes headers of its own folder and of the folders on lower lines only
// (quoted or angled, written plainly or through "..": what counts is the file the path names);
// each library links only the libraries of lower lines; and outside the folders that are widgets
// throughout, only windows, dialogs and files under a widgets/ folder include QtWidgets or the
// header of a window.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace pelmora::test {
namespace {

namespace fs = std::filesystem;

// What ReadLayers hands to the checks: levels counted from 0 at the bottom line, and the folders
// exempt from the QtWidgets rule.
struct Layers {
    std::map<std::string, int> levelOf;       // folder (or file directly in src) to its line
    std::set<std::string> widgetFolders;      // folders that are widgets throughout
    // Texts about faults in the list itself; the tree test asserts this is empty before it checks
    // anything else.
    std::vector<std::string> problems;
};

// Lines of folder names, bottom first; "widgets:" followed by names marks those folders as
// widgets throughout.
Layers ReadLayers(const fs::path& file) {
    Layers layers;
    std::ifstream in(file);
    // An unreadable list gives no levels and one problem, so the main test stops at its first
    // assertion.
    if (!in) {
        layers.problems.push_back(file.string() + ": cannot be read");
        return layers;
    }
    std::string line;
    int level = 0;
    while (std::getline(in, line)) {
        // Blank and '#' lines take no level, so a gap between lines leaves no hole; the scratch
        // list "# bottom first, base, (blank), platform engine, ui, …" gives base 0, platform and
        // engine 1, ui 2, ledger 3, shell 4, main.cpp 5.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream names(line);
        std::string name;
        // rfind at position 0 is a starts-with test; the widgets line takes no level of its own,
        // wherever it stands.
        if (line.rfind("widgets:", 0) == 0) {
            names >> name;  // the keyword
            while (names >> name) layers.widgetFolders.insert(name);
            continue;
        }
        bool any = false;
        while (names >> name) {
            any = true;
            // emplace keeps the first level of a name, so with "base" then "engine base", base
            // stays on 0 and the second mention is reported.
            if (!layers.levelOf.emplace(name, level).second)
                layers.problems.push_back("'" + name + "' is listed twice");
        }
        // A line of only spaces yields no names, so it does not raise the level either.
        if (any) ++level;
    }
    // Checked only after every line is read, so a widgets line may come before the folders it
    // names.
    for (const std::string& folder : layers.widgetFolders)
        if (!layers.levelOf.count(folder))
            layers.problems.push_back("widgets: '" + folder + "' is not a listed folder");
    return layers;
}

// A window, a dialog or a widget by its name or its folder.
bool IsWidgetFile(const fs::path& relative) {
    // regex_match needs the whole file name to fit: "ledger_window.cpp" and "edit_dialog.h" match,
    // "rules.cpp" does not.
    static const std::regex name(R"(.*_(window|windows|dialog|dialogs|widget|widgets)\.(h|cpp))");
    // Iterating a path yields its components, so any folder named widgets at any depth counts, as
    // in "ledger/widgets/w.cpp".
    for (const auto& part : relative.parent_path())
        if (part == "widgets") return true;
    return std::regex_match(relative.filename().string(), name);
}

struct Include {
    // The 1-based line of the include in its file, used in the problem texts.
    int line = 0;
    std::string written;  // as the file writes it, with its quotes or angle brackets
    fs::path target;      // relative to src, normalised; empty for a header from outside
};

// The includes of the file at `relative` (to `srcRoot`). A quoted path is taken as the compiler
// takes it: beside the file when it starts with "." or has no folder, else from src; an angled
// path is the project's when its first folder is a listed one.
std::vector<Include> ReadIncludes(const fs::path& srcRoot, const fs::path& relative,
                                  const Layers& layers) {
    // The ^ anchor with optional spaces around '#' accepts "  #  include" yet skips a
    // commented-out "// see \"ui/w.h\"".
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Include> includes;
    std::ifstream in(srcRoot / relative);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::smatch m;
        if (!std::regex_search(line, m, include)) continue;
        // m[1] is the opening character, so quoted and angled includes are told apart by it alone.
        const bool quoted = m[1] == "\"";
        const fs::path path = m[2].str();
        // Keeping the quotes or brackets lets the texts show the include as written and lets
        // IsQtWidgetsHeader see its kind.
        Include inc{number, quoted ? "\"" + m[2].str() + "\"" : "<" + m[2].str() + ">", {}};
        // The regex needs at least one path character, so the path has a first component here.
        const std::string first = path.begin()->string();
        // Taken beside the file: "b.h" in engine/a.cpp becomes engine/b.h, and "../a.h" in
        // ledger/widgets/w.cpp becomes ledger/a.h.
        if (quoted && (first == "." || first == ".." || !path.has_parent_path()))
            inc.target = (relative.parent_path() / path).lexically_normal();
        else if (quoted || layers.levelOf.count(first))
            inc.target = path.lexically_normal();
        includes.push_back(inc);
    }
    return includes;
}

// The names of the headers of QtWidgets (from its include folder).
const std::set<std::string>& QtWidgetsHeaders() {
    // Static, so the header folder is listed once per process and shared by every check in it.
    static const std::set<std::string> names = [] {
        std::set<std::string> n;
        for (const auto& entry : fs::directory_iterator(PELMORA_QTWIDGETS_HEADERS))
            n.insert(entry.path().filename().string());
        return n;
    }();
    return names;
}

bool IsQtWidgetsHeader(const std::string& written) {
    // Drops the first and last characters, the quotes or brackets.
    const std::string path = written.substr(1, written.size() - 2);
    // A QtWidgets/ prefix counts whether quoted or angled.
    if (path.rfind("QtWidgets/", 0) == 0 || path == "QtWidgets") return true;
    // A bare name counts only when angled and present in the QtWidgets folder, so <QLineEdit> does
    // but <QString> and <QPainter> do not.
    return written[0] == '<' && QtWidgetsHeaders().count(path) > 0;
}

// One text per include that breaks a layer rule, "src/folder/file.cpp:line: …", and one per
// file whose folder is not listed. Outside the widget folders, a file that is no window, dialog
// or widget includes neither QtWidgets nor a header that brings it in, however indirectly.
std::vector<std::string> IncludesAgainstLayers(const fs::path& srcRoot, const Layers& layers) {
    // A std::map, so files are visited in path order and the problem texts come in that order.
    std::map<fs::path, std::vector<Include>> includesOf;
    for (const auto& entry : fs::recursive_directory_iterator(srcRoot)) {
        const fs::path& p = entry.path();
        if (entry.is_regular_file() && (p.extension() == ".h" || p.extension() == ".cpp")) {
            const fs::path relative = fs::relative(p, srcRoot);
            includesOf[relative] = ReadIncludes(srcRoot, relative, layers);
        }
    }
    // The QtWidgets header a file brings in, itself or through the project's headers; empty
    // when it brings in none.
    std::map<fs::path, std::string> widgetsOf;
    // Memoised through widgetsOf, so each header is followed once however many files include it.
    std::function<std::string(const fs::path&)> bringsWidgets = [&](const fs::path& file) {
        const auto known = widgetsOf.find(file);
        if (known != widgetsOf.end()) return known->second;
        // The empty placeholder is what a cycle finds: with rules.cpp and rules.h including each
        // other, the inner call returns empty and the walk ends.
        widgetsOf[file] = std::string();  // an include cycle ends here
        std::string found;
        for (const Include& inc : includesOf[file]) {
            // A header from outside is judged by its name; a project header only when it exists in
            // the tree, so an include of a file not present brings in nothing.
            if (inc.target.empty() ? IsQtWidgetsHeader(inc.written)
                                   : includesOf.count(inc.target) &&
                                         !bringsWidgets(inc.target).empty()) {
                // The second bringsWidgets call hits the memo; the first QtWidgets header found is
                // reported, as written, e.g. "<QDialog>" for edit_dialog.h.
                found = inc.target.empty() ? inc.written : bringsWidgets(inc.target);
                break;
            }
        }
        // Replaces the placeholder with the real answer.
        return widgetsOf[file] = found;
    };

    std::vector<std::string> problems;
    for (const auto& [relative, includes] : includesOf) {
        const std::string shown = "src/" + relative.generic_string();
        // The first component is the folder, or the file name itself for a file directly in src
        // such as main.cpp.
        const std::string own = relative.begin()->string();
        const auto ownLevel = layers.levelOf.find(own);
        // An unlisted folder gets one problem and none of its includes are checked, as with
        // tools/t.cpp.
        if (ownLevel == layers.levelOf.end()) {
            problems.push_back(shown + ": '" + own + "' is not listed in src/layers.txt");
            continue;
        }
        // Being a widget file lifts only the QtWidgets rule; the layer rule below still applies.
        const bool widgets = layers.widgetFolders.count(own) || IsWidgetFile(relative);
        for (const Include& inc : includes) {
            const std::string where = shown + ":" + std::to_string(inc.line) + ": ";
            // This check runs before the layer check, so one include may yield two texts.
            if (!widgets) {
                if (inc.target.empty() && IsQtWidgetsHeader(inc.written))
                    problems.push_back(where + "includes " + inc.written +
                                       " of QtWidgets, but is no window, dialog or widget");
                else if (!inc.target.empty() && includesOf.count(inc.target) &&
                         !bringsWidgets(inc.target).empty())
                    problems.push_back(where + "includes " + inc.written +
                                       ", which brings in QtWidgets (" +
                                       bringsWidgets(inc.target) +
                                       "), but is no window, dialog or widget");
            }
            // Outside headers belong to no layer.
            if (inc.target.empty()) continue;
            const std::string target = inc.target.begin()->string();
            // A folder may always include itself, e.g. engine/a.cpp including engine/b.h.
            if (target == own) continue;
            const auto targetLevel = layers.levelOf.find(target);
            if (targetLevel == layers.levelOf.end()) {
                problems.push_back(where + "includes " + inc.written + " of '" + target +
                                   "', which is not listed in src/layers.txt");
            } else if (targetLevel->second >= ownLevel->second) {
                problems.push_back(
                    where + "'" + own + "' includes " + inc.written + " of '" + target +
                    "', which is " +
                    (targetLevel->second == ownLevel->second ? "on its level" : "above it"));
            }
        }
    }
    return problems;
}

// One text per library the CMake file links that is not on a lower line than the linking one,
// "src/CMakeLists.txt:line: …". Libraries are named by pelmora_library(name folder) and
// add_executable(name folder/…) lines; `pelmora` is main.cpp.
std::vector<std::string> LinksAgainstLayers(const fs::path& cmakeFile, const Layers& layers) {
    std::ifstream in(cmakeFile);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    // Counts the newlines before pos, giving a 1-based line.
    auto lineAt = [&](size_t pos) {
        return int(std::count(all.begin(), all.begin() + std::ptrdiff_t(pos), '\n')) + 1;
    };
    // The executable is mapped to main.cpp up front because "add_executable(pelmora main.cpp)" has
    // no "/" and the executable regex never matches it.
    std::map<std::string, std::string> folderOf{{"pelmora", "main.cpp"}};
    static const std::regex library(R"(pelmora_library\(\s*(\w+)\s+(\w+)\s*\))");
    static const std::regex executable(R"(add_executable\(\s*(\w+)\s+(\w+)/)");
    // A later match for the same name overwrites an earlier one.
    for (const std::regex* r : {&library, &executable})
        for (std::sregex_iterator it(all.begin(), all.end(), *r), end; it != end; ++it)
            folderOf[(*it)[1]] = (*it)[2];

    std::vector<std::string> problems;
    // [^)] also matches newlines, so a call spread over lines, like pelmora_shell's, is read to
    // its closing parenthesis.
    static const std::regex link(R"(target_link_libraries\(\s*(\w+)([^)]*)\))");
    // Only names starting with "pelmora_" count, so PUBLIC, PRIVATE and Qt6::Core are ignored.
    static const std::regex linked(R"(\bpelmora_\w+\b)");
    const std::string shown = "src/" + cmakeFile.filename().string();
    for (std::sregex_iterator it(all.begin(), all.end(), link), end; it != end; ++it) {
        const auto own = folderOf.find((*it)[1]);
        // Link calls of targets that are not known libraries are skipped entirely.
        if (own == folderOf.end()) continue;
        const auto ownLevel = layers.levelOf.find(own->second);
        // position() is where "target_link_libraries" starts, so a call over several lines is
        // reported at its first line.
        const std::string where = shown + ":" + std::to_string(lineAt(size_t(it->position()))) + ": ";
        const std::string targets = (*it)[2];
        for (std::sregex_iterator t(targets.begin(), targets.end(), linked), tend; t != tend; ++t) {
            const auto target = folderOf.find(t->str());
            // Either side unknown or unlisted gives this text, as with pelmora_tools.
            if (target == folderOf.end() || ownLevel == layers.levelOf.end()) {
                problems.push_back(where + (*it)[1].str() + " links " + t->str() +
                                   ", which is not a library of a listed folder");
                continue;
            }
            const int targetLevel = layers.levelOf.at(target->second);
            // Same rule as for includes: a link to the same level or above is refused.
            if (targetLevel >= ownLevel->second)
                problems.push_back(where + "'" + own->second + "' links '" + target->second +
                                   "', which is " +
                                   (targetLevel == ownLevel->second ? "on its level" : "above it"));
        }
    }
    return problems;
}

// One text per line, for the failure messages.
std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

TEST(IncludeLayers, TheSourceTreeAndItsLibrariesKeepTheLayers) {
    const fs::path src = fs::path(PELMORA_SOURCE_DIR) / "src";
    const Layers layers = ReadLayers(src / "layers.txt");
    // ASSERT rather than EXPECT: with a faulty list the level checks would mean nothing.
    ASSERT_TRUE(layers.problems.empty()) << Joined(layers.problems);
    ASSERT_FALSE(layers.levelOf.empty());
    // Guards the header folder, since an empty name set would let every bare QtWidgets include
    // pass unnoticed.
    ASSERT_FALSE(QtWidgetsHeaders().empty());
    EXPECT_TRUE(QtWidgetsHeaders().count("QWidget"));
    const std::vector<std::string> includes = IncludesAgainstLayers(src, layers);
    EXPECT_TRUE(includes.empty()) << Joined(includes);
    const std::vector<std::string> links = LinksAgainstLayers(src / "CMakeLists.txt", layers);
    EXPECT_TRUE(links.empty()) << Joined(links);
}

// Creates missing folders first; the temporary ofstream writes and closes by the end of the
// statement.
void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

class IncludeLayersOnScratchTree : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        root = dir.path().toStdString();
        // Covers a comment line, a blank line, two folders on one line, a file directly in src and
        // a widgets line.
        WriteFile(root / "layers.txt",
                  "# bottom first\nbase\n\nplatform engine\nui\nledger\nshell\nmain.cpp\n"
                  "widgets: ui shell main.cpp\n");
        layers = ReadLayers(root / "layers.txt");
        ASSERT_TRUE(layers.problems.empty()) << Joined(layers.problems);
        // The list lives at root while the scratch tree is src beneath it, so wiping src in each
        // case leaves the list in place.
        src = root / "src";
    }

    QTemporaryDir dir;
    fs::path root, src;
    Layers layers;
};

TEST_F(IncludeLayersOnScratchTree, TheCheckNamesEveryIncludeThatBreaksALayerRule) {
    struct Case {
        const char* file;
        const char* include;
        const char* problem;  // empty when the include is allowed
        const char* otherFile = nullptr;  // a second file of the tree, with one line of text
        const char* otherText = "";
    };
    // Each case is one file with one include; the optional second file lets the QtWidgets walk go
    // through a header.
    const Case cases[] = {
        {"engine/a.cpp", R"(#include "base/x.h")", ""},
        {"engine/a.cpp", R"(#include "engine/b.h")", ""},
        {"engine/a.cpp", R"(#include "b.h")", ""},
        {"ledger/widgets/w.cpp", R"(#include "../a.h")", ""},
        {"ui/w.cpp", R"(#include "engine/a.h")", ""},
        {"main.cpp", R"(#include "ui/w.h")", ""},
        {"engine/a.cpp", R"(#include <QtCore/QString>)", ""},
        {"engine/a.cpp", R"(#include <QString>)", ""},
        {"engine/a.cpp", R"(#include <vector>)", ""},
        {"engine/a.cpp", R"(// see "ui/w.h")", ""},
        {"ui/w.cpp", R"(#include <QWidget>)", ""},
        {"ledger/ledger_window.cpp", R"(#include <QtWidgets/QDialog>)", ""},
        {"ledger/ledger_window.cpp", R"(#include "ui/grid/db_grid.h")", ""},
        {"ledger/ledger_window.cpp", R"(#include "ledger/edit_dialog.h")", ""},
        {"engine/a.cpp", R"(#include "ui/w.h")",
         "src/engine/a.cpp:2: 'engine' includes \"ui/w.h\" of 'ui', which is above it"},
        {"ledger/a.cpp", R"(#include <shell/main_window.h>)",
         "src/ledger/a.cpp:2: 'ledger' includes <shell/main_window.h> of 'shell', which is above "
         "it"},
        {"ledger/a.cpp", R"(#include "ledger/../shell/main.h")",
         "src/ledger/a.cpp:2: 'ledger' includes \"ledger/../shell/main.h\" of 'shell', which is "
         "above it"},
        {"ledger/a.cpp", R"(#include "../shell/main.h")",
         "src/ledger/a.cpp:2: 'ledger' includes \"../shell/main.h\" of 'shell', which is above it"},
        {"base/x.h", R"(  #  include "engine/a.h")",
         "src/base/x.h:2: 'base' includes \"engine/a.h\" of 'engine', which is above it"},
        {"engine/a.h", R"(#include "platform/p.h")",
         "src/engine/a.h:2: 'engine' includes \"platform/p.h\" of 'platform', which is on its "
         "level"},
        {"ui/w.cpp", R"(#include "tools/t.h")",
         "src/ui/w.cpp:2: includes \"tools/t.h\" of 'tools', which is not listed in "
         "src/layers.txt"},
        {"tools/t.cpp", R"(#include "base/x.h")",
         "src/tools/t.cpp: 'tools' is not listed in src/layers.txt"},
        {"ledger/rules.cpp", R"(#include <QLineEdit>)",
         "src/ledger/rules.cpp:2: includes <QLineEdit> of QtWidgets, but is no window, dialog or "
         "widget"},
        {"engine/a.h", R"(#include <QtWidgets/QWidget>)",
         "src/engine/a.h:2: includes <QtWidgets/QWidget> of QtWidgets, but is no window, dialog "
         "or widget"},
        {"ledger/rules.h", R"(#include "ledger/edit_dialog.h")",
         "src/ledger/rules.h:2: includes \"ledger/edit_dialog.h\", which brings in QtWidgets "
         "(<QDialog>), but is no window, dialog or widget",
         "ledger/edit_dialog.h", "#include <QDialog>"},
        {"ledger/rules.cpp", R"(#include "ui/grid/db_grid.h")",
         "src/ledger/rules.cpp:2: includes \"ui/grid/db_grid.h\", which brings in QtWidgets "
         "(<QtWidgets/QTreeView>), but is no window, dialog or widget",
         "ui/grid/db_grid.h", "#include <QtWidgets/QTreeView>"},
        {"ledger/rules.cpp", R"(#include "ui/chart/chart.h")", "", "ui/chart/chart.h",
         "#include <QPainter>"},
        {"ledger/rules.cpp", R"(#include "ledger/rules.h")", "", "ledger/rules.h",
         "#include \"ledger/rules.cpp\""},  // a cycle brings in nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.include);
        // Clears the tree so each case sees only its own files.
        fs::remove_all(src);
        WriteFile(src / c.file, std::string("// one file\n") + c.include + "\n");
        if (c.otherFile) WriteFile(src / c.otherFile, std::string(c.otherText) + "\n");
        const std::vector<std::string> problems = IncludesAgainstLayers(src, layers);
        // An empty expected text means the include is allowed and no problem at all may come back.
        if (*c.problem == 0) {
            EXPECT_TRUE(problems.empty()) << Joined(problems);
        } else {
            // Exactly the one expected text, no more.
            EXPECT_EQ(problems, std::vector<std::string>{c.problem});
        }
    }
}

TEST_F(IncludeLayersOnScratchTree, TheCheckNamesEveryLibraryLinkedSidewaysOrUpwards) {
    const std::string libraries =
        "pelmora_library(pelmora_base base)\n"
        "pelmora_library(pelmora_engine engine)\n"
        "pelmora_library(pelmora_platform platform)\n"
        "pelmora_library(pelmora_ledger ledger)\n"
        "pelmora_library(pelmora_shell shell)\n"
        "add_executable(pelmora main.cpp)\n"
        "target_link_libraries(pelmora_engine PUBLIC pelmora_base Qt6::Core)\n"
        "target_link_libraries(pelmora_shell PUBLIC pelmora_ledger\n    pelmora_engine)\n"
        "target_link_libraries(pelmora PRIVATE pelmora_shell)\n";
    const struct {
        const char* planted;
        const char* problem;
    } cases[] = {
        {"", ""},
        {"target_link_libraries(pelmora_ledger PUBLIC pelmora_engine\n  pelmora_shell)\n",
         "src/CMakeLists.txt:11: 'ledger' links 'shell', which is above it"},
        {"target_link_libraries(pelmora_engine PRIVATE pelmora_platform)\n",
         "src/CMakeLists.txt:11: 'engine' links 'platform', which is on its level"},
        {"target_link_libraries(pelmora_ledger PUBLIC pelmora_tools)\n",
         "src/CMakeLists.txt:11: pelmora_ledger links pelmora_tools, which is not a library of a "
         "listed folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.planted);
        // The whole CMake file is rewritten per case, so planted calls never pile up.
        WriteFile(src / "CMakeLists.txt", libraries + c.planted);
        const std::vector<std::string> problems = LinksAgainstLayers(src / "CMakeLists.txt", layers);
        if (*c.problem == 0) {
            EXPECT_TRUE(problems.empty()) << Joined(problems);
        } else {
            EXPECT_EQ(problems, std::vector<std::string>{c.problem});
        }
    }
}

TEST(IncludeLayers, AFolderListedTwiceOrAWidgetFolderNotListedIsAProblemOfTheList) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path file = fs::path(dir.path().toStdString()) / "layers.txt";
    // base on two lines and ui as a widget folder that is not listed on any line.
    WriteFile(file, "base\nengine base\nwidgets: ui\n");
    EXPECT_EQ(ReadLayers(file).problems,
              (std::vector<std::string>{"'base' is listed twice",
                                        "widgets: 'ui' is not a listed folder"}));
}

}  // namespace
}  // namespace pelmora::test
