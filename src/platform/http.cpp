#include "platform/http.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/curl_library.h"

namespace pelmora::platform {

namespace {

// Why a transfer that got no answer failed, as the user is told it.
QString failureReason(CURLcode code) {
    switch (code) {
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return QStringLiteral("服务器地址不正确");
        case CURLE_COULDNT_RESOLVE_PROXY:
            return QStringLiteral("找不到代理服务器");
        case CURLE_COULDNT_RESOLVE_HOST:
            return QStringLiteral("找不到服务器，请检查服务器地址和网络");
        case CURLE_COULDNT_CONNECT:
            return QStringLiteral("无法连接到服务器");
        case CURLE_WRITE_ERROR:
            return QStringLiteral("服务器送来的数据过多");
        case CURLE_TOO_MANY_REDIRECTS:
            return QStringLiteral("服务器转向的次数过多");
        case CURLE_GOT_NOTHING:
            return QStringLiteral("服务器没有送回任何数据");
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_PARTIAL_FILE:
            return QStringLiteral("网络连接中断");
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
            return QStringLiteral("无法建立安全连接");
        case CURLE_OUT_OF_MEMORY:
            return QStringLiteral("内存不足");
        default:
            return QStringLiteral("网络错误（代码 %1）").arg(int(code));
    }
}

}  // namespace

QString NetworkErrorText(int curlCode) {
    if (curlCode == CURLE_OPERATION_TIMEDOUT) return kHttpTimedOut;
    return failureReason(CURLcode(curlCode));
}

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr size_t kMaxBody = 16u << 20;
// A batch opens at most this many connections to one server at a time; the rest of its requests
// wait inside libcurl for a free one (still under the batch's time limit), so that many holdings
// never open hundreds of sockets at once.
constexpr long kBatchConnectionsPerHost = 16;

size_t appendBody(char* data, size_t size, size_t count, void* target) {
    auto* body = static_cast<QByteArray*>(target);
    const size_t n = size * count;
    if (size_t(body->size()) + n > kMaxBody) return 0;  // aborts the transfer
    body->append(data, qsizetype(n));
    return n;
}

HttpReply failure(const QString& error) {
    HttpReply reply;
    reply.error = error;
    return reply;
}

HttpReply noConnection() { return failure(QStringLiteral("无法建立网络连接")); }

// An easy handle for one GET of `url`, set up as every request of the program is, writing its
// body into `body` (which must outlive the transfer). Null when libcurl cannot make one.
CURL* newRequest(const CurlLibrary& lib, const QByteArray& url, long timeoutMs, QByteArray* body) {
    CURL* curl = lib.easyInit();
    if (!curl) return nullptr;
    lib.easySetopt(curl, CURLOPT_URL, url.constData());
    lib.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib.easySetopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    lib.easySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    lib.easySetopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    lib.easySetopt(curl, CURLOPT_MAXREDIRS, 3L);
    lib.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    lib.easySetopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    lib.easySetopt(curl, CURLOPT_WRITEDATA, body);
    return curl;
}

// The reply of a finished transfer: its status and body, or why nothing came.
HttpReply replyOf(const CurlLibrary& lib, CURL* curl, CURLcode code, QByteArray body) {
    if (code != CURLE_OK) {
        return failure(NetworkErrorText(int(code)));
    }
    HttpReply reply;
    long status = 0;
    lib.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    reply.received = true;
    reply.status = int(status);
    reply.body = std::move(body);
    if (!reply.ok()) reply.error = QStringLiteral("服务器返回错误 %1").arg(status);
    return reply;
}

HttpReply perform(const QByteArray& url, int timeoutMs) {
    QString unavailable;
    const CurlLibrary* lib = Curl(&unavailable);
    if (!lib) return failure(unavailable);
    QByteArray body;
    CURL* curl = newRequest(*lib, url, long(timeoutMs), &body);
    if (!curl) return noConnection();
    const CURLcode code = lib->easyPerform(curl);
    HttpReply reply = replyOf(*lib, curl, code, std::move(body));
    lib->easyCleanup(curl);
    return reply;
}

// The batch: requests queue up under a mutex; the worker moves them into the multi handle, drives
// the transfers and posts each answer to the batch's thread. get() and cancel() are called on the
// batch's thread only.
class CurlBatch final : public HttpBatch {
public:
    explicit CurlBatch(int overallMs)
        : deadline_(SteadyClock::now() + std::chrono::milliseconds(std::max(overallMs, 0))),
          lib_(Curl(&unavailable_)) {
        if (lib_) multi_ = lib_->multiInit();
        if (multi_)
            lib_->multiSetopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, kBatchConnectionsPerHost);
        if (multi_) worker_ = std::thread([this] { run(); });
    }
    ~CurlBatch() override { cancel(); }

    void get(int tag, const QString& url) override {
        if (cancelled_) return;
        if (!multi_) {
            deliver(tag, lib_ ? noConnection() : failure(unavailable_));
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queued_.push_back({tag, url.toUtf8()});
        }
        lib_->multiWakeup(multi_);
    }

    void cancel() override {
        cancelled_ = true;
        if (!multi_) return;
        lib_->multiWakeup(multi_);
        if (worker_.joinable()) worker_.join();
        lib_->multiCleanup(multi_);
        multi_ = nullptr;
    }

private:
    struct Queued {
        int tag;
        QByteArray url;
    };
    struct Transfer {
        int tag;
        QByteArray body;
    };

    // Called on either thread. The answer reaches replied() only while the batch is not
    // cancelled; an answer still queued when the batch is destroyed is dropped with it.
    void deliver(int tag, HttpReply reply) {
        QMetaObject::invokeMethod(
            this,
            [this, tag, reply = std::move(reply)] {
                if (!cancelled_) Q_EMIT replied(tag, reply);
            },
            Qt::QueuedConnection);
    }

    long msLeft() const {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - SteadyClock::now());
        return std::max<long>(0, long(left.count()));
    }

    // Takes a transfer that is over out of the multi handle and frees it.
    void release(CURL* easy) {
        lib_->multiRemoveHandle(multi_, easy);
        lib_->easyCleanup(easy);
    }

    void run() {
        std::map<CURL*, std::unique_ptr<Transfer>> running;
        while (!cancelled_) {
            std::vector<Queued> fresh;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                fresh.swap(queued_);
            }
            const long left = msLeft();
            for (Queued& q : fresh) {
                if (left == 0) {
                    deliver(q.tag, failure(kHttpTimedOut));
                    continue;
                }
                auto transfer = std::make_unique<Transfer>(Transfer{q.tag, {}});
                CURL* easy = newRequest(*lib_, q.url, left, &transfer->body);
                if (!easy) {
                    deliver(q.tag, noConnection());
                    continue;
                }
                running.emplace(easy, std::move(transfer));
                lib_->multiAddHandle(multi_, easy);
            }
            int active = 0;
            lib_->multiPerform(multi_, &active);
            int waiting = 0;
            while (CURLMsg* msg = lib_->multiInfoRead(multi_, &waiting)) {
                if (msg->msg != CURLMSG_DONE) continue;
                CURL* easy = msg->easy_handle;
                const CURLcode code = msg->data.result;
                if (auto done = running.extract(easy)) {
                    Transfer& transfer = *done.mapped();
                    deliver(transfer.tag, replyOf(*lib_, easy, code, std::move(transfer.body)));
                }
                release(easy);
            }
            if (msLeft() == 0) {
                for (auto& [easy, transfer] : running) {
                    deliver(transfer->tag, failure(kHttpTimedOut));
                    release(easy);
                }
                running.clear();
            }
            const long wait = running.empty() ? 1000 : std::clamp<long>(msLeft(), 1, 1000);
            lib_->multiPoll(multi_, nullptr, 0, int(wait), nullptr);
        }
        for (auto& [easy, transfer] : running) release(easy);
    }

    const SteadyClock::time_point deadline_;
    QString unavailable_;  // why libcurl could not be loaded, when lib_ is null
    const CurlLibrary* lib_;
    CURLM* multi_ = nullptr;
    std::atomic<bool> cancelled_{false};
    std::mutex mutex_;
    std::vector<Queued> queued_;
    std::thread worker_;
};

class CurlHttpClient final : public HttpClient {
public:
    HttpReply get(const QString& url, int timeoutMs) override {
        if (busy_.exchange(true)) return failure(QStringLiteral("上一个网络请求尚未结束"));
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

    std::unique_ptr<HttpBatch> startBatch(int overallMs) override {
        return startCurlBatch(overallMs);
    }

private:
    std::atomic<bool> busy_{false};
};

}  // namespace

HttpClient& curlHttpClient() {
    static CurlHttpClient client;
    return client;
}

std::unique_ptr<HttpBatch> startCurlBatch(int overallMs) {
    return std::make_unique<CurlBatch>(overallMs);
}

}  // namespace pelmora::platform
