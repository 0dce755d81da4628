/*
 * Loads libcurl at run time and binds the entry points the HTTP client calls into a CurlLibrary
 * table. LoadCurlLibrary does only the binding. Curl adds curl_global_init and leaves the
 * once-only loading to LoadedOnce, so the process keeps a single initialised table. gAttempted
 * records that loading began, whatever its outcome.
 */
#include "platform/curl_library.h"

#include <atomic>

#include "platform/loaded_library.h"

namespace pelmora::platform {
namespace {

// Atomic because the first call to Curl may come from any thread.
std::atomic<bool> gAttempted{false};

}  // namespace

std::unique_ptr<CurlLibrary> LoadCurlLibrary(const char* file, QString* error) {
    auto curl = std::make_unique<CurlLibrary>();
    CurlLibrary& c = *curl;
    QString failure;
    // Each Entry pairs a symbol name with the member it fills; if any one cannot be resolved, the
    // whole load fails with the message in failure.
    if (!LoadLibraryFor(QStringLiteral("网络"), file, QStringLiteral("libcurl"),
                        {
                            Entry("curl_global_init", c.globalInit),
                            Entry("curl_easy_init", c.easyInit),
                            Entry("curl_easy_setopt", c.easySetopt),
                            Entry("curl_easy_perform", c.easyPerform),
                            Entry("curl_easy_getinfo", c.easyGetinfo),
                            Entry("curl_easy_cleanup", c.easyCleanup),
                            Entry("curl_multi_init", c.multiInit),
                            Entry("curl_multi_setopt", c.multiSetopt),
                            Entry("curl_multi_add_handle", c.multiAddHandle),
                            Entry("curl_multi_remove_handle", c.multiRemoveHandle),
                            Entry("curl_multi_perform", c.multiPerform),
                            Entry("curl_multi_info_read", c.multiInfoRead),
                            Entry("curl_multi_poll", c.multiPoll),
                            Entry("curl_multi_wakeup", c.multiWakeup),
                            Entry("curl_multi_cleanup", c.multiCleanup),
                        },
                        failure)) {
        if (error) *error = failure;
        return nullptr;
    }
    return curl;
}

namespace {

std::unique_ptr<CurlLibrary> LoadAndInitialise(QString& failure) {
    // Set before loading, so CurlLoadAttempted is true even when the load fails.
    gAttempted = true;
    std::unique_ptr<CurlLibrary> library = LoadCurlLibrary(kCurlLibraryFile, &failure);
    // A failed load skips this and keeps LoadCurlLibrary's message. A failed initialisation
    // replaces that message and drops the loaded table.
    if (library && library->globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        failure = QStringLiteral("网络组件 libcurl 无法初始化");
        return nullptr;
    }
    return library;
}

}  // namespace

const CurlLibrary* Curl(QString* error) {
    return LoadedOnce<CurlLibrary, &LoadAndInitialise>(error);
}

bool CurlLoadAttempted() { return gAttempted; }

}  // namespace pelmora::platform
