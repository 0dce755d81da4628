#pragma once
// The program's help: pages (HTML, UTF-8) and their table of contents in the help folder beside
// the program, read from the contents file in the sitemap form of HTML help projects
// (nested <ul> lists of <object type="text/sitemap"> entries with the parameters "Name" and
// "Local").

#include <QString>
#include <vector>

namespace pelmora::shell {

struct HelpTopic {
    QString title;  // the entry's "Name"
    QString page;   // its "Local": a page file name in the help folder, empty for a heading
    std::vector<HelpTopic> topics;

    bool operator==(const HelpTopic&) const = default;
};

// The help folder: AppPath + "help/".
QString HelpFolder();
// The contents file in the help folder: "Finance.hhc".
QString HelpContentsFile();

// The topics of a contents file (UTF-8), in their order and nesting; none when the file cannot
// be read or holds no entry.
std::vector<HelpTopic> ReadHelpContents(const QString& contentsFile);

// "帮助文件不存在：" + the contents file: shown when the help is not installed.
QString HelpMissingText(const QString& contentsFile);

}  // namespace pelmora::shell
