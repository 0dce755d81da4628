/*
 * Reads an HTML help contents file into a tree of HelpTopic using one regular expression instead
 * of an HTML parser. It walks the <ul>, <object> and <param> tags in document order, keeping a
 * stack of the lists that new entries go into. The folder paths are built from appState().AppPath.
 */
#include "shell/help_contents.h"

#include <QFile>
#include <QRegularExpression>

#include "storage/app_state.h"

namespace pelmora::shell {
namespace {

QString unescaped(QString text) {
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    // &amp; is replaced last, so text such as &amp;lt; becomes &lt; rather than <.
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

}  // namespace

QString HelpFolder() { return appState().AppPath + QStringLiteral("help/"); }

QString HelpContentsFile() { return HelpFolder() + QStringLiteral("Finance.hhc"); }

std::vector<HelpTopic> ReadHelpContents(const QString& contentsFile) {
    QFile file(contentsFile);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromUtf8(file.readAll());

    // The tags that shape the contents: list starts and ends, entries and their parameters.
    static const QRegularExpression tag(
        QString::fromLatin1(
            R"re(<(/?)(ul|object)\b[^>]*>|<param\s+name\s*=\s*"([^"]*)"\s+value\s*=\s*"([^"]*)"[^>]*>)re"),
        QRegularExpression::CaseInsensitiveOption);
    std::vector<HelpTopic> topics;
    // The list that new entries go into, innermost last; a nested list belongs to the entry
    // before it.
    std::vector<std::vector<HelpTopic>*> lists{&topics};
    HelpTopic entry;
    bool inEntry = false;
    for (auto it = tag.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const bool closing = !m.captured(1).isEmpty();
        const QString name = m.captured(2).toLower();
        if (name == QStringLiteral("ul")) {
            if (closing) {
                // The outermost list is never popped, so a stray </ul> cannot empty the stack.
                if (lists.size() > 1) lists.pop_back();
            } else {
                std::vector<HelpTopic>* current = lists.back();
                // A <ul> opens the children of the current list's last entry. With no entry yet,
                // the same list is reused, so the file's outer <ul> puts top-level entries
                // straight into topics.
                lists.push_back(current->empty() ? current : &current->back().topics);
            }
        } else if (name == QStringLiteral("object")) {
            if (!closing) {
                entry = {};
                inEntry = true;
            } else if (inEntry) {
                inEntry = false;
                // An entry with neither a Name nor a Local is dropped; one with only a Name is
                // kept as a heading.
                if (!entry.title.isEmpty() || !entry.page.isEmpty())
                    lists.back()->push_back(entry);
            }
        } else if (inEntry) {
            // Parameter names are compared in lower case, so "Name" and "NAME" both match; any
            // other parameter is ignored.
            const QString param = m.captured(3).toLower();
            if (param == QStringLiteral("name")) entry.title = unescaped(m.captured(4));
            if (param == QStringLiteral("local")) entry.page = unescaped(m.captured(4));
        }
    }
    return topics;
}

QString HelpMissingText(const QString& contentsFile) {
    return QStringLiteral("帮助文件不存在：") + contentsFile;
}

}  // namespace pelmora::shell
