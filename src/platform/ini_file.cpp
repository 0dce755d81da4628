#include "platform/ini_file.h"

#include <QFile>
#include <QSaveFile>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "base/gbk.h"

namespace pelmora::platform {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Blanks are ASCII, and no byte of a two-byte GBK character is one, so trimming bytes never cuts
// a character.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Position of an ASCII byte outside two-byte characters ("]" can be the second byte of one).
size_t findAscii(std::string_view s, char c, size_t from) {
    for (size_t i = from; i < s.size(); ++i) {
        if (gbk::isLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) {
            ++i;
        } else if (s[i] == c) {
            return i;
        }
    }
    return std::string_view::npos;
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A name as names are compared: ASCII letters match in either case, so they are folded to lower
// case; two-byte characters match byte for byte (their second byte may be an ASCII letter and
// must not be folded).
std::string foldedName(std::string_view name) {
    std::string out(name);
    for (size_t i = 0; i < out.size(); ++i) {
        if (gbk::isLeadByte(static_cast<unsigned char>(out[i])) && i + 1 < out.size())
            ++i;
        else
            out[i] = asciiLower(out[i]);
    }
    return out;
}

// The key of a section's key in the index: the folded section name, a zero byte (which no name
// holds) and the folded key name.
std::string keyOf(std::string_view foldedSection, std::string_view foldedKey) {
    std::string key(foldedSection);
    key += '\0';
    key += foldedKey;
    return key;
}

// The name of a "[Section]" line: the text between "[" and "]" (or the end of the line when "]"
// is missing), trimmed. Nothing for any other line.
std::optional<std::string_view> sectionName(std::string_view raw) {
    const std::string_view line = trimmed(raw);
    if (line.empty() || line.front() != '[') {
        return std::nullopt;
    }
    const size_t close = findAscii(line, ']', 1);
    return trimmed(line.substr(1, close == std::string_view::npos ? std::string_view::npos
                                                                  : close - 1));
}

struct KeyLine {
    std::string_view key;    // trimmed, as spelt in the file
    std::string_view value;  // trimmed, quotes not yet removed
};

// A "Key=Value" line. Comments (";"), section headers, lines without "=" and lines with an empty
// key are not key lines. "=" is never a byte of a two-byte character, so a plain search is safe.
std::optional<KeyLine> keyLine(std::string_view raw) {
    const std::string_view line = trimmed(raw);
    if (line.empty() || line.front() == ';' || line.front() == '[') {
        return std::nullopt;
    }
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view key = trimmed(line.substr(0, eq));
    if (key.empty()) {
        return std::nullopt;
    }
    return KeyLine{key, trimmed(line.substr(eq + 1))};
}

// GBK bytes of a name or value to write: each line break (CR LF, CR or LF) becomes one blank.
std::string singleLine(const QString& text) {
    std::string bytes = gbk::fromUnicode(text);
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++i;
            }
            out += ' ';
        } else {
            out += bytes[i];
        }
    }
    return out;
}

// A name as looked up: single line, trimmed, in GBK.
std::string lookupName(const QString& name) { return std::string(trimmed(singleLine(name))); }

}  // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    const QByteArray data = file.readAll();
    std::string_view rest(data.constData(), static_cast<size_t>(data.size()));
    if (rest.starts_with(kBom)) {
        bom_ = kBom;
        rest.remove_prefix(kBom.size());
    }
    bool styleKnown = false;
    while (!rest.empty()) {
        const size_t nl = rest.find('\n');
        if (nl == std::string_view::npos) {
            lines_.push_back({std::string(rest), {}});
            break;
        }
        const bool cr = nl > 0 && rest[nl - 1] == '\r';
        const size_t end = cr ? nl - 1 : nl;
        lines_.push_back({std::string(rest.substr(0, end)), cr ? "\r\n" : "\n"});
        if (!styleKnown) {
            eol_ = lines_.back().eol;
            styleKnown = true;
        }
        rest.remove_prefix(nl + 1);
    }
}

void IniFile::buildIndex() const {
    if (indexed_) {
        return;
    }
    sectionLines_.clear();
    keyLines_.clear();
    keyLines_.reserve(lines_.size());
    // Only the first block of a section counts; keys of a later block of the same name are
    // never found, as with a search from the top of the file.
    std::string current;
    bool firstBlock = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (const auto name = sectionName(lines_[i].raw)) {
            current = foldedName(*name);
            firstBlock = sectionLines_.emplace(current, static_cast<int>(i)).second;
        } else if (firstBlock) {
            if (const auto kl = keyLine(lines_[i].raw)) {
                keyLines_.emplace(keyOf(current, foldedName(kl->key)), static_cast<int>(i));
            }
        }
    }
    indexed_ = true;
}

int IniFile::findSection(const std::string& section) const {
    buildIndex();
    const auto it = sectionLines_.find(foldedName(section));
    return it == sectionLines_.end() ? -1 : it->second;
}

int IniFile::findKey(int sectionLine, const std::string& key) const {
    buildIndex();
    const auto name = sectionName(lines_[static_cast<size_t>(sectionLine)].raw);
    const auto it = keyLines_.find(keyOf(foldedName(*name), foldedName(key)));
    return it == keyLines_.end() ? -1 : it->second;
}

int IniFile::sectionEnd(int sectionLine) const {
    for (size_t i = sectionLine + 1; i < lines_.size(); ++i) {
        if (sectionName(lines_[i].raw)) {
            return static_cast<int>(i);
        }
    }
    return static_cast<int>(lines_.size());
}

void IniFile::insertLine(int at, std::string raw) {
    // Only the last line can lack a break; a line added after it needs one before it.
    if (at > 0 && lines_[at - 1].eol.empty()) {
        lines_[at - 1].eol = eol_;
    }
    lines_.insert(lines_.begin() + at, Line{std::move(raw), eol_});
    indexed_ = false;
}

QStringList IniFile::sections() const {
    QStringList names;
    std::unordered_set<std::string> seen;
    for (const Line& line : lines_) {
        const auto name = sectionName(line.raw);
        if (name && seen.insert(foldedName(*name)).second) {
            names.push_back(gbk::toUnicode(*name));
        }
    }
    return names;
}

QStringList IniFile::keys(const QString& section) const {
    QStringList names;
    const int sec = findSection(lookupName(section));
    if (sec < 0) {
        return names;
    }
    std::unordered_set<std::string> seen;
    const int end = sectionEnd(sec);
    for (int i = sec + 1; i < end; ++i) {
        const auto kl = keyLine(lines_[i].raw);
        if (kl && seen.insert(foldedName(kl->key)).second) {
            names.push_back(gbk::toUnicode(kl->key));
        }
    }
    return names;
}

bool IniFile::hasKey(const QString& section, const QString& key) const {
    const int sec = findSection(lookupName(section));
    return sec >= 0 && findKey(sec, lookupName(key)) >= 0;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    const int sec = findSection(lookupName(section));
    if (sec < 0) {
        return def;
    }
    const int at = findKey(sec, lookupName(key));
    if (at < 0) {
        return def;
    }
    std::string_view value = keyLine(lines_[at].raw)->value;
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    return gbk::toUnicode(value);
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    const std::string sectionBytes = lookupName(section);
    const std::string keyBytes = lookupName(key);
    if (sectionBytes.empty() || keyBytes.empty()) {
        return;
    }
    const std::string valueBytes = singleLine(value);
    const int sec = findSection(sectionBytes);
    if (sec < 0) {
        const int end = static_cast<int>(lines_.size());
        insertLine(end, "[" + sectionBytes + "]");
        insertLine(end + 1, keyBytes + "=" + valueBytes);
        return;
    }
    const int at = findKey(sec, keyBytes);
    if (at >= 0) {
        Line& line = lines_[at];
        line.raw = std::string(keyLine(line.raw)->key) + "=" + valueBytes;  // the index still holds
        return;
    }
    // After the section's last key line, so that blank lines and comments that lead into the next
    // section stay with it; right after the header when the section has no key yet.
    int after = sec;
    const int end = sectionEnd(sec);
    for (int i = sec + 1; i < end; ++i) {
        if (keyLine(lines_[i].raw)) {
            after = i;
        }
    }
    insertLine(after + 1, keyBytes + "=" + valueBytes);
}

void IniFile::deleteKey(const QString& section, const QString& key) {
    const int sec = findSection(lookupName(section));
    if (sec < 0) {
        return;
    }
    const int at = findKey(sec, lookupName(key));
    if (at >= 0) {
        lines_.erase(lines_.begin() + at);
        indexed_ = false;
    }
}

bool IniFile::save() const {
    std::string data = bom_;
    for (const Line& line : lines_) {
        data += line.raw;
        data += line.eol;
    }
    // QSaveFile writes a temporary file beside the target and renames it over the target on
    // commit, so a failed or interrupted save leaves the old file whole. It does not create
    // missing folders.
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    if (file.write(data.data(), static_cast<qint64>(data.size())) !=
        static_cast<qint64>(data.size())) {
        return false;  // the temporary file is discarded and the target left alone
    }
    return file.commit();
}

QString ReadIniString(const QString& path, const QString& section, const QString& key,
                      const QString& def) {
    return IniFile(path).readString(section, key, def);
}

void WriteIniString(const QString& path, const QString& section, const QString& key,
                    const QString& value) {
    IniFile file(path);
    file.writeString(section, key, value);
    file.save();
}

}  // namespace pelmora::platform
