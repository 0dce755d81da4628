/*
 * Opens a shared library with dlopen and fills the caller's table of function pointers by dlsym,
 * turning any failure first into a reason and then into the message the user sees.
 */
#include "platform/loaded_library.h"

#include <dlfcn.h>

namespace pelmora::platform {

bool LoadLibraryEntries(const char* file, std::initializer_list<LibraryEntry> entries,
                        QString& why) {
    // RTLD_NOW resolves every symbol at load, so an incomplete library fails here rather than at a
    // later call; RTLD_LOCAL keeps its symbols out of other libraries' lookups.
    void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = dlerror();
        why = error ? QString::fromLocal8Bit(error) : QStringLiteral("找不到文件");
        return false;
    }
    for (const LibraryEntry& entry : entries) {
        *entry.slot = dlsym(handle, entry.name);
        // Stops at the first missing entry and names it in the reason; slots filled before it keep
        // their values.
        if (!*entry.slot) {
            why = QStringLiteral("版本过旧，缺少 %1").arg(QString::fromLatin1(entry.name));
            return false;
        }
    }
    return true;
}

QString CannotLoadLibrary(const QString& purpose, const char* file, const QString& why,
                          const QString& package) {
    return QStringLiteral("无法载入%1组件 %2（%3），请安装 %4 后重试")
        .arg(purpose, QString::fromLocal8Bit(file), why, package);
}

bool LoadLibraryFor(const QString& purpose, const char* file, const QString& package,
                    std::initializer_list<LibraryEntry> entries, QString& failure) {
    QString why;
    if (LoadLibraryEntries(file, entries, why)) return true;
    failure = CannotLoadLibrary(purpose, file, why, package);
    return false;
}

}  // namespace pelmora::platform
