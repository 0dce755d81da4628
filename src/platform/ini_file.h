#pragma once
// Ini files as the program keeps them: GBK text, "[Section]" headers and "Key=Value" lines,
// sections and keys matched without regard to letter case, values as text. A missing file,
// section or key reads as empty. Reading the file, listing its sections or a section's keys and
// looking up a key are linear in the file or constant: the sections and keys are indexed once.
// Writing changes only the line of the key (or appends the key or section) and keeps every other
// line of the file as it was.

#include <QString>
#include <QStringList>
#include <string>
#include <unordered_map>
#include <vector>

namespace pelmora::platform {

class IniFile {
public:
    // Reads the file; a missing or unreadable file gives an empty one (it is created on save).
    explicit IniFile(QString path);

    const QString& path() const { return path_; }
    // Section names in file order, as written in the file.
    QStringList sections() const;
    // Key names of a section in file order; empty when the section is missing.
    QStringList keys(const QString& section) const;
    bool hasKey(const QString& section, const QString& key) const;
    // The value of the key (text after the first "=", surrounding blanks trimmed); def when the
    // section or key is missing.
    QString readString(const QString& section, const QString& key, const QString& def = {}) const;
    // Sets the value: replaces the key's line, or appends the key to its section, or appends the
    // section at the end of the file. Takes effect in memory; save() writes the file. The value is
    // written as given (surrounding blanks included, though reading trims them); a line break in
    // a section, key or value becomes a blank. An empty section or key name changes nothing.
    void writeString(const QString& section, const QString& key, const QString& value);
    // Removes the key's line; nothing happens when the section or key is missing.
    void deleteKey(const QString& section, const QString& key);
    // Writes the file in GBK. False when it cannot be written (the caller decides whether that
    // matters; the settings helpers ignore it).
    bool save() const;

private:
    struct Line {
        std::string raw;  // the line's bytes as read, without the line break
        std::string eol;  // its line break as read; empty only for a last line without one
    };
    // Indexes into lines_; -1 when missing. Names are GBK bytes, already trimmed.
    int findSection(const std::string& section) const;
    int findKey(int sectionLine, const std::string& key) const;
    // The index of the next section header after sectionLine, or the number of lines.
    int sectionEnd(int sectionLine) const;
    void insertLine(int at, std::string raw);
    // Builds the look-up of sections and keys unless it is up to date; every change of lines
    // but a value's makes it out of date.
    void buildIndex() const;

    QString path_;
    std::vector<Line> lines_;
    std::string bom_;           // a UTF-8 byte order mark the file started with, kept on save
    std::string eol_ = "\r\n";  // the file's line break, used for lines this class adds
    // Folded section name -> its first header line; folded section name, '\0', folded key name
    // -> the key's first line in that section's first block.
    mutable bool indexed_ = false;
    mutable std::unordered_map<std::string, int> sectionLines_;
    mutable std::unordered_map<std::string, int> keyLines_;
};

// One-shot helpers: read or write one value of an ini file (the write saves at once; a write
// failure is ignored, as the program's settings are).
QString ReadIniString(const QString& path, const QString& section, const QString& key,
                      const QString& def = {});
void WriteIniString(const QString& path, const QString& section, const QString& key,
                    const QString& value);

}  // namespace pelmora::platform
