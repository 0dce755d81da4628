#include "platform/curl_library.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>

namespace pelmora::platform {
namespace {

QString CannotLoad(const char* file, const QString& why) {
    return QStringLiteral("网络请求失败：无法载入网络组件 %1（%2），请安装 libcurl 后重试")
        .arg(QString::fromLocal8Bit(file), why);
}

template <typename Function>
bool Resolve(void* handle, const char* name, Function& target, QString& missing) {
    target = reinterpret_cast<Function>(dlsym(handle, name));
    if (!target && missing.isEmpty()) missing = QString::fromLatin1(name);
    return target != nullptr;
}

std::atomic<bool> gAttempted{false};

}  // namespace

std::unique_ptr<CurlLibrary> LoadCurlLibrary(const char* file, QString* error) {
    void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        if (error)
            *error =
                CannotLoad(file, why ? QString::fromLocal8Bit(why) : QStringLiteral("找不到文件"));
        return nullptr;
    }
    auto curl = std::make_unique<CurlLibrary>();
    QString missing;
    Resolve(handle, "curl_global_init", curl->globalInit, missing);
    Resolve(handle, "curl_easy_init", curl->easyInit, missing);
    Resolve(handle, "curl_easy_setopt", curl->easySetopt, missing);
    Resolve(handle, "curl_easy_perform", curl->easyPerform, missing);
    Resolve(handle, "curl_easy_getinfo", curl->easyGetinfo, missing);
    Resolve(handle, "curl_easy_cleanup", curl->easyCleanup, missing);
    Resolve(handle, "curl_multi_init", curl->multiInit, missing);
    Resolve(handle, "curl_multi_setopt", curl->multiSetopt, missing);
    Resolve(handle, "curl_multi_add_handle", curl->multiAddHandle, missing);
    Resolve(handle, "curl_multi_remove_handle", curl->multiRemoveHandle, missing);
    Resolve(handle, "curl_multi_perform", curl->multiPerform, missing);
    Resolve(handle, "curl_multi_info_read", curl->multiInfoRead, missing);
    Resolve(handle, "curl_multi_poll", curl->multiPoll, missing);
    Resolve(handle, "curl_multi_wakeup", curl->multiWakeup, missing);
    Resolve(handle, "curl_multi_cleanup", curl->multiCleanup, missing);
    if (!missing.isEmpty()) {
        // A library too old for the calls the client makes; it stays loaded but unused.
        if (error) *error = CannotLoad(file, QStringLiteral("版本过旧，缺少 %1").arg(missing));
        return nullptr;
    }
    return curl;
}

const CurlLibrary* Curl(QString* error) {
    static std::once_flag once;
    static std::unique_ptr<CurlLibrary> library;
    static QString failure;
    std::call_once(once, [] {
        gAttempted = true;
        library = LoadCurlLibrary(kCurlLibraryFile, &failure);
        if (library && library->globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            library.reset();
            failure = QStringLiteral("网络请求失败：网络组件 libcurl 无法初始化");
        }
    });
    if (!library && error) *error = failure;
    return library.get();
}

bool CurlLoadAttempted() { return gAttempted; }

}  // namespace pelmora::platform
