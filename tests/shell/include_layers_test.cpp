// Every include in src runs downward through the layers that src/layers.txt lists, from the
// bottom up: a file includes headers of its own folder and of the folders on lower lines only.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace pelmora::test {
namespace {

namespace fs = std::filesystem;

struct Layers {
    std::map<std::string, int> levelOf;  // folder (or file directly in src) to its line
    std::vector<std::string> problems;
};

Layers ReadLayers(const fs::path& file) {
    Layers layers;
    std::ifstream in(file);
    if (!in) {
        layers.problems.push_back(file.string() + ": cannot be read");
        return layers;
    }
    std::string line;
    int level = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream names(line);
        std::string name;
        bool any = false;
        while (names >> name) {
            any = true;
            if (!layers.levelOf.emplace(name, level).second)
                layers.problems.push_back("'" + name + "' is listed twice");
        }
        if (any) ++level;
    }
    return layers;
}

// One text per include that does not run downward, "src/folder/file.cpp:line: …", and one per
// file whose folder is not listed.
std::vector<std::string> IncludesAgainstLayers(const fs::path& srcRoot, const Layers& layers) {
    static const std::regex include(R"(^\s*#\s*include\s*"([^"/]+)/[^"]*")");
    std::vector<std::string> problems;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(srcRoot)) {
        const fs::path& p = entry.path();
        if (entry.is_regular_file() && (p.extension() == ".h" || p.extension() == ".cpp"))
            files.push_back(p);
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files) {
        const fs::path relative = fs::relative(path, srcRoot);
        const std::string shown = "src/" + relative.generic_string();
        const std::string own = relative.begin()->string();
        const auto ownLevel = layers.levelOf.find(own);
        if (ownLevel == layers.levelOf.end()) {
            problems.push_back(shown + ": '" + own + "' is not listed in src/layers.txt");
            continue;
        }
        std::ifstream in(path);
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            const std::string target = m[1].str();
            if (target == own) continue;
            const std::string where = shown + ":" + std::to_string(number) + ": ";
            const auto targetLevel = layers.levelOf.find(target);
            if (targetLevel == layers.levelOf.end()) {
                problems.push_back(where + "includes '" + target +
                                   "', which is not listed in src/layers.txt");
            } else if (targetLevel->second >= ownLevel->second) {
                problems.push_back(
                    where + "'" + own + "' includes '" + target + "', which is " +
                    (targetLevel->second == ownLevel->second ? "on its level" : "above it"));
            }
        }
    }
    return problems;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

TEST(IncludeLayers, EveryIncludeInTheSourceTreeRunsDownward) {
    const fs::path src = fs::path(PELMORA_SOURCE_DIR) / "src";
    const Layers layers = ReadLayers(src / "layers.txt");
    ASSERT_TRUE(layers.problems.empty()) << Joined(layers.problems);
    ASSERT_FALSE(layers.levelOf.empty());
    const std::vector<std::string> problems = IncludesAgainstLayers(src, layers);
    EXPECT_TRUE(problems.empty()) << Joined(problems);
}

void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

TEST(IncludeLayers, TheCheckNamesEveryIncludeThatRunsSidewaysUpwardsOrOutOfTheList) {
    struct Case {
        const char* file;
        const char* include;
        const char* problem;  // empty when the include is allowed
    };
    const Case cases[] = {
        {"engine/a.cpp", R"(#include "base/x.h")", ""},
        {"engine/a.cpp", R"(#include "engine/b.h")", ""},
        {"ui/widgets/w.cpp", R"(#include "engine/a.h")", ""},
        {"main.cpp", R"(#include "ui/w.h")", ""},
        {"engine/a.cpp", R"(#include <QtCore/QString>)", ""},
        {"engine/a.cpp", R"(// see "ui/w.h")", ""},
        {"engine/a.cpp", R"(#include "ui/w.h")",
         "src/engine/a.cpp:2: 'engine' includes 'ui', which is above it"},
        {"base/x.h", R"(  #  include "engine/a.h")",
         "src/base/x.h:2: 'base' includes 'engine', which is above it"},
        {"engine/a.h", R"(#include "platform/p.h")",
         "src/engine/a.h:2: 'engine' includes 'platform', which is on its level"},
        {"ui/w.cpp", R"(#include "tools/t.h")",
         "src/ui/w.cpp:2: includes 'tools', which is not listed in src/layers.txt"},
        {"tools/t.cpp", R"(#include "base/x.h")",
         "src/tools/t.cpp: 'tools' is not listed in src/layers.txt"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path root = dir.path().toStdString();
    WriteFile(root / "layers.txt", "# bottom first\nbase\n\nplatform engine\nui\nmain.cpp\n");
    const Layers layers = ReadLayers(root / "layers.txt");
    ASSERT_TRUE(layers.problems.empty()) << Joined(layers.problems);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.include);
        const fs::path src = root / "src";
        fs::remove_all(src);
        WriteFile(src / c.file, std::string("// one file\n") + c.include + "\n");
        const std::vector<std::string> problems = IncludesAgainstLayers(src, layers);
        if (*c.problem == 0) {
            EXPECT_TRUE(problems.empty()) << Joined(problems);
        } else {
            EXPECT_EQ(problems, std::vector<std::string>{c.problem});
        }
    }
}

TEST(IncludeLayers, AFolderListedTwiceIsAProblemOfTheList) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path file = fs::path(dir.path().toStdString()) / "layers.txt";
    WriteFile(file, "base\nengine base\n");
    EXPECT_EQ(ReadLayers(file).problems, std::vector<std::string>{"'base' is listed twice"});
}

}  // namespace
}  // namespace pelmora::test
