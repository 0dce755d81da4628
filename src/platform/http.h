#pragma once
// The program's HTTP client on libcurl: one GET at a time, run on a worker thread with a time-out,
// while the calling thread shows the busy cursor and keeps painting without taking input.

#include "platform/seams.h"

namespace pelmora::platform {

// The libcurl client that httpClient() answers with before another is installed. A request made
// while another one is running is refused without being sent. Bodies beyond 16 MB are refused.
HttpClient& curlHttpClient();

// What the user is told when a request got no answer, in Chinese, by libcurl's result code:
// "网络请求超时", or "网络请求失败：" and the reason ("无法连接到服务器", …).
QString NetworkErrorText(int curlCode);

}  // namespace pelmora::platform
