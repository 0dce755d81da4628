#pragma once
// libcurl, loaded by the program's first web request (platform/loaded_library.h): the library and
// what it brings with it (TLS, Kerberos, LDAP, SSH) cost about 4 MB that most sessions never use.
// Only platform/http.cpp calls it.

#include <curl/curl.h>

#include <QString>
#include <memory>

namespace pelmora::platform {

// The entry points of libcurl that the HTTP client calls.
struct CurlLibrary {
    CURLcode (*globalInit)(long flags) = nullptr;
    CURL* (*easyInit)() = nullptr;
    CURLcode (*easySetopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easyPerform)(CURL*) = nullptr;
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
    void (*easyCleanup)(CURL*) = nullptr;
    CURLM* (*multiInit)() = nullptr;
    CURLMcode (*multiSetopt)(CURLM*, CURLMoption, ...) = nullptr;
    CURLMcode (*multiAddHandle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multiRemoveHandle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multiPerform)(CURLM*, int* running) = nullptr;
    CURLMsg* (*multiInfoRead)(CURLM*, int* queued) = nullptr;
    CURLMcode (*multiPoll)(CURLM*, curl_waitfd*, unsigned int, int timeoutMs, int* ready) = nullptr;
    CURLMcode (*multiWakeup)(CURLM*) = nullptr;
    CURLMcode (*multiCleanup)(CURLM*) = nullptr;
};

// The library file the program loads (the soname of libcurl 7.16 and later).
inline constexpr char kCurlLibraryFile[] = "libcurl.so.4";

// Loads `file` and resolves every entry point. Null when it cannot, with `error` set to what the
// user is told: "无法载入网络组件 libcurl.so.4（…），请安装 libcurl 后重试" (the caller says what failed).
std::unique_ptr<CurlLibrary> LoadCurlLibrary(const char* file, QString* error);

// The process's libcurl: loaded and initialised (curl_global_init) by the first call, from any
// thread; later calls return the same copy. Null when it cannot be loaded, with `error` set as
// above, on every call.
const CurlLibrary* Curl(QString* error);

// Whether Curl() has been called yet, that is whether the process may have loaded libcurl.
bool CurlLoadAttempted();

}  // namespace pelmora::platform
