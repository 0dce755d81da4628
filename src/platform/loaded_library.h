#pragma once
// Libraries the program loads when it first needs them rather than at start-up: each one it
// links is mapped, relocated and initialised at every start together with everything it needs,
// which for the web (libcurl), zip archives (libzip) and workbooks (libxlsxwriter) costs about
// 6 MB of memory that most sessions never use. Each of them has a table of the entry points the
// program calls (curl_library.h, zip_library.h, sheets/xlsxwriter_library.h), filled here from
// one loaded copy that stays loaded for the rest of the process; the program keeps using the
// library's header for its types and constants.

#include <QString>
#include <initializer_list>
#include <memory>
#include <mutex>

namespace pelmora::platform {

// One entry point: its name and the function pointer of the table that receives it.
struct LibraryEntry {
    const char* name;
    void** slot;
};

// The entry `name` into `slot`, a function pointer of a table.
template <typename Function>
LibraryEntry Entry(const char* name, Function& slot) {
    return {name, reinterpret_cast<void**>(&slot)};
}

// Loads `file` and fills every slot. False when the file cannot be loaded or lacks an entry
// point, with `why` set to the reason in Chinese (the loader's message, or "版本过旧，缺少 …"); a
// library that loaded but lacks an entry stays loaded, unused.
bool LoadLibraryEntries(const char* file, std::initializer_list<LibraryEntry> entries,
                        QString& why);

// What the user is told when `file` cannot be used for `purpose` ("网络", "压缩", "表格"):
// "无法载入<purpose>组件 <file>（<why>），请安装 <package> 后重试".
QString CannotLoadLibrary(const QString& purpose, const char* file, const QString& why,
                          const QString& package);

// LoadLibraryEntries for `purpose`: false with `failure` set to what the user is told
// (CannotLoadLibrary) when `file` cannot be used.
bool LoadLibraryFor(const QString& purpose, const char* file, const QString& package,
                    std::initializer_list<LibraryEntry> entries, QString& failure);

// The process's one table of a library: made by `Load` (which fills the table or returns null
// with the user's message in its argument) on the first call, from any thread; later calls
// return the same table, or null with the same message in `error` (when given).
template <typename Table, std::unique_ptr<Table> (*Load)(QString& failure)>
const Table* LoadedOnce(QString* error) {
    static std::once_flag once;
    static std::unique_ptr<Table> table;
    static QString failure;
    std::call_once(once, [] { table = Load(failure); });
    if (!table && error) *error = failure;
    return table.get();
}

}  // namespace pelmora::platform
