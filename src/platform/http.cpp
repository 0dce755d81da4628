#include "platform/http.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QCursor>
#include <QGuiApplication>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

namespace pelmora::platform {

namespace {

constexpr size_t kMaxBody = 16u << 20;

size_t appendBody(char* data, size_t size, size_t count, void* target) {
    auto* body = static_cast<QByteArray*>(target);
    const size_t n = size * count;
    if (size_t(body->size()) + n > kMaxBody) return 0;  // aborts the transfer
    body->append(data, qsizetype(n));
    return n;
}

// libcurl and the many libraries it brings (TLS, Kerberos, LDAP, SSH ...) are loaded at the first
// request, not at every start of the program: most runs never fetch anything.
struct CurlLibrary {
    void* handle = nullptr;
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_setopt) setopt = nullptr;
    decltype(&curl_easy_perform) perform = nullptr;
    decltype(&curl_easy_getinfo) getinfo = nullptr;
    decltype(&curl_easy_strerror) strerror = nullptr;
    decltype(&curl_easy_cleanup) cleanup = nullptr;

    bool loaded() const {
        return globalInit && easyInit && setopt && perform && getinfo && strerror && cleanup;
    }
};

template <class F>
void bind(void* handle, const char* name, F& target) {
    target = reinterpret_cast<F>(dlsym(handle, name));
}

// Loaded once for the whole run and never unloaded; null when libcurl cannot be loaded.
const CurlLibrary* curlLibrary() {
    static const CurlLibrary library = [] {
        CurlLibrary lib;
        lib.handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib.handle) return lib;
        bind(lib.handle, "curl_global_init", lib.globalInit);
        bind(lib.handle, "curl_easy_init", lib.easyInit);
        bind(lib.handle, "curl_easy_setopt", lib.setopt);
        bind(lib.handle, "curl_easy_perform", lib.perform);
        bind(lib.handle, "curl_easy_getinfo", lib.getinfo);
        bind(lib.handle, "curl_easy_strerror", lib.strerror);
        bind(lib.handle, "curl_easy_cleanup", lib.cleanup);
        if (lib.loaded()) lib.globalInit(CURL_GLOBAL_DEFAULT);
        return lib;
    }();
    return library.loaded() ? &library : nullptr;
}

HttpReply perform(const QByteArray& url, int timeoutMs) {
    HttpReply reply;
    const CurlLibrary* lib = curlLibrary();
    if (!lib) {
        reply.error = QStringLiteral("无法建立网络连接：找不到网络库 libcurl");
        return reply;
    }
    CURL* curl = lib->easyInit();
    if (!curl) {
        reply.error = QStringLiteral("无法建立网络连接");
        return reply;
    }
    lib->setopt(curl, CURLOPT_URL, url.constData());
    lib->setopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib->setopt(curl, CURLOPT_TIMEOUT_MS, long(timeoutMs));
    lib->setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(timeoutMs));
    lib->setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    lib->setopt(curl, CURLOPT_MAXREDIRS, 3L);
    lib->setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    lib->setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    lib->setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    const CURLcode code = lib->perform(curl);
    if (code == CURLE_OK) {
        long status = 0;
        lib->getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        reply.received = true;
        reply.status = int(status);
        if (!reply.ok()) reply.error = QStringLiteral("服务器返回错误 %1").arg(status);
    } else {
        reply.body.clear();
        reply.error = code == CURLE_OPERATION_TIMEDOUT
                          ? QStringLiteral("网络请求超时")
                          : QStringLiteral("网络请求失败：%1").arg(QString::fromUtf8(lib->strerror(code)));
    }
    lib->cleanup(curl);
    return reply;
}

class CurlHttpClient final : public HttpClient {
public:
    HttpReply get(const QString& url, int timeoutMs) override {
        if (busy_.exchange(true)) {
            HttpReply refused;
            refused.error = QStringLiteral("上一个网络请求尚未结束");
            return refused;
        }
        auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        if (gui) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        std::future<HttpReply> result =
            std::async(std::launch::async, perform, url.toUtf8(), timeoutMs);
        while (result.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
            if (QCoreApplication::instance())
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        }
        if (gui) QGuiApplication::restoreOverrideCursor();
        busy_ = false;
        return result.get();
    }

private:
    std::atomic<bool> busy_{false};
};

}  // namespace

HttpClient& curlHttpClient() {
    static CurlHttpClient client;
    return client;
}

}  // namespace pelmora::platform
