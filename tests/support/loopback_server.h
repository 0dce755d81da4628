#pragma once
// A small HTTP server on 127.0.0.1 for the tests of the web requests (quotes, the stock list; the
// registry value QuoteServer points at its base()): it answers GET requests from a table of paths
// (path and query as sent) and logs every path it was asked for. It accepts connections on a
// thread of its own from construction to destruction (it stops accepting by itself after 30
// seconds) and answers each connection on a thread of its own, so a held-back answer holds up
// no other request.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pelmora::test {

class LoopbackServer {
public:
    struct Response {
        int status = 200;
        QByteArray body;
        // Held back this long before answering (a slow server).
        int delayMs = 0;
        // Never answered: the connection stays open, silent, until the server is destroyed (a
        // stalled server).
        bool stall = false;
    };

    // Paths not in the table are answered 404.
    explicit LoopbackServer(std::map<std::string, Response> routes);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // "http://127.0.0.1:<port>"
    QString base() const;
    // The paths asked for, in order.
    std::vector<std::string> requests() const;
    // The most connections that were open at one time, as the server sees them (never more than
    // the client had open).
    int peakConnections() const { return peak_; }

    // An address on the loopback interface where nothing listens.
    static QString refusingBase();

private:
    void run();
    void serve(int client);

    std::map<std::string, Response> routes_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::atomic<int> open_{0};
    std::atomic<int> peak_{0};
    std::vector<std::thread> connections_;  // touched by the accepting thread only
    std::thread thread_;
};

namespace loopback_detail {

inline int listenOnLoopback(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(fd, 128) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(addr.sin_port);
    return fd;
}

inline bool readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
}

}  // namespace loopback_detail

inline LoopbackServer::LoopbackServer(std::map<std::string, Response> routes)
    : routes_(std::move(routes)) {
    listener_ = loopback_detail::listenOnLoopback(port_);
    thread_ = std::thread([this] { run(); });
}

inline LoopbackServer::~LoopbackServer() {
    stop_ = true;
    thread_.join();
    if (listener_ >= 0) ::close(listener_);
}

inline QString LoopbackServer::base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

inline std::vector<std::string> LoopbackServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

inline QString LoopbackServer::refusingBase() {
    int port = 0;
    const int fd = loopback_detail::listenOnLoopback(port);
    if (fd >= 0) ::close(fd);
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

inline void LoopbackServer::run() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!stop_ && listener_ >= 0 && std::chrono::steady_clock::now() < deadline) {
        if (!loopback_detail::readable(listener_, 20)) continue;
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) continue;
        const int open = ++open_;
        for (int peak = peak_; open > peak && !peak_.compare_exchange_weak(peak, open);) {
        }
        connections_.emplace_back([this, client] {
            serve(client);
            ::close(client);
        });
    }
    for (std::thread& connection : connections_) connection.join();
}

inline void LoopbackServer::serve(int client) {
    // The connection counts as open until its answer starts on its way: from then on the
    // client may close it and open the next one before this thread ends.
    struct Open {
        std::atomic<int>& count;
        bool counted = true;
        void release() {
            if (counted) --count;
            counted = false;
        }
        ~Open() { release(); }
    } open{open_};
    std::string request;
    char buffer[1024];
    while (request.find("\r\n\r\n") == std::string::npos && loopback_detail::readable(client, 2000)) {
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        request.append(buffer, size_t(n));
    }
    const size_t start = request.find(' ');
    const size_t end = start == std::string::npos ? start : request.find(' ', start + 1);
    if (end == std::string::npos) return;
    const std::string path = request.substr(start + 1, end - start - 1);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(path);
    }
    const auto found = routes_.find(path);
    const Response response = found != routes_.end() ? found->second : Response{404, "not found"};
    for (int waited = 0; (response.stall || waited < response.delayMs) && !stop_; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (response.stall) return;
    const std::string head = "HTTP/1.1 " + std::to_string(response.status) +
                             " X\r\nContent-Type: text/html\r\nContent-Length: " +
                             std::to_string(response.body.size()) + "\r\nConnection: close\r\n\r\n";
    const std::string reply = head + response.body.toStdString();
    open.release();
    ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
}


}  // namespace pelmora::test
