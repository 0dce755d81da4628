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

}  // namespace

QString NetworkErrorText(int curlCode) {
    if (curlCode == CURLE_OPERATION_TIMEDOUT) return QStringLiteral("网络请求超时");
    QString why;
    switch (CURLcode(curlCode)) {
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            why = QStringLiteral("服务器地址不正确");
            break;
        case CURLE_COULDNT_RESOLVE_PROXY:
            why = QStringLiteral("找不到代理服务器");
            break;
        case CURLE_COULDNT_RESOLVE_HOST:
            why = QStringLiteral("找不到服务器，请检查服务器地址和网络");
            break;
        case CURLE_COULDNT_CONNECT:
            why = QStringLiteral("无法连接到服务器");
            break;
        case CURLE_WRITE_ERROR:
            why = QStringLiteral("服务器送来的数据过多");
            break;
        case CURLE_TOO_MANY_REDIRECTS:
            why = QStringLiteral("服务器转向的次数过多");
            break;
        case CURLE_GOT_NOTHING:
            why = QStringLiteral("服务器没有送回任何数据");
            break;
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_PARTIAL_FILE:
            why = QStringLiteral("网络连接中断");
            break;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
            why = QStringLiteral("无法建立安全连接");
            break;
        case CURLE_OUT_OF_MEMORY:
            why = QStringLiteral("内存不足");
            break;
        default:
            why = QStringLiteral("网络错误（代码 %1）").arg(curlCode);
            break;
    }
    return QStringLiteral("网络请求失败：") + why;
}

namespace {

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
        reply.error = NetworkErrorText(int(code));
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
