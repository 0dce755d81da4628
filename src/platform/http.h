#pragma once
// The program's HTTP client on libcurl. A single GET runs on a worker thread with a time-out while
// the calling thread shows the busy cursor and keeps painting without taking input; a batch
// (platform/http_batch.h) runs many GETs side by side in one libcurl multi handle, driven by a
// worker thread of its own, at most 16 connections to one server at a time, and hands each answer
// back to the batch's thread as it comes in. libcurl is loaded by the first request of either kind
// (platform/curl_library.h); when it cannot be, every request fails with a Chinese message that
// says so.

#include <memory>

#include "platform/http_batch.h"
#include "platform/seams.h"

namespace pelmora::platform {

// The libcurl client that httpClient() answers with before another is installed. A single GET
// made while another one is running is refused without being sent; batches are independent of
// it and of each other. Bodies beyond 16 MB are refused.
HttpClient& curlHttpClient();

// Why a request got no answer, in Chinese, by libcurl's result code: "网络请求超时",
// "无法连接到服务器", … The callers put what failed before it ("获取最新股价失败：").
QString NetworkErrorText(int curlCode);

// The libcurl batch that curlHttpClient().startBatch() makes, for clients installed in its place
// that still send their batches over the network.
std::unique_ptr<HttpBatch> startCurlBatch(int overallMs);

}  // namespace pelmora::platform
