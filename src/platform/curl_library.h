#pragma once
// libcurl, loaded when the program makes its first web request rather than when it starts: the
// library and what it brings with it (TLS, Kerberos, LDAP, SSH and their own dependencies) cost
// about 4 MB of memory that most sessions never use. Only platform/http.cpp calls it; it uses
// curl's header for the types and constants and these entry points for the calls.

#include <curl/curl.h>

#include <QString>
#include <memory>

namespace pelmora::platform {

// The entry points of libcurl that the HTTP client calls, resolved from one loaded copy.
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

// Loads `file` and resolves every entry point; the library stays loaded for the rest of the
// process. Null when the file cannot be loaded or lacks an entry point, with `error` set to what
// the user is told ("网络请求失败：无法载入网络组件 …").
std::unique_ptr<CurlLibrary> LoadCurlLibrary(const char* file, QString* error);

// The process's libcurl: loaded and initialised (curl_global_init) by the first call, from any
// thread; later calls return the same copy. Null when it cannot be loaded, with `error` set as
// above, on every call.
const CurlLibrary* Curl(QString* error);

// Whether Curl() has been called yet, that is whether the process may have loaded libcurl.
bool CurlLoadAttempted();

}  // namespace pelmora::platform
