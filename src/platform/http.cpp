#include "platform/http.h"

#include <curl/curl.h>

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

HttpReply perform(const QByteArray& url, int timeoutMs) {
    static std::once_flag init;
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    HttpReply reply;
    CURL* curl = curl_easy_init();
    if (!curl) {
        reply.error = QStringLiteral("无法建立网络连接");
        return reply;
    }
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(timeoutMs));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(timeoutMs));
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    const CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        reply.received = true;
        reply.status = int(status);
        if (!reply.ok()) reply.error = QStringLiteral("服务器返回错误 %1").arg(status);
    } else {
        reply.body.clear();
        reply.error = code == CURLE_OPERATION_TIMEDOUT
                          ? QStringLiteral("网络请求超时")
                          : QStringLiteral("网络请求失败：%1").arg(QString::fromUtf8(curl_easy_strerror(code)));
    }
    curl_easy_cleanup(curl);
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
