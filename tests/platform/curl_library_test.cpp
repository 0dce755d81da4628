// libcurl comes into the process with the first web request and not before; a library that
// cannot be loaded or lacks an entry point is told in Chinese.

#include "platform/curl_library.h"

#include <gtest/gtest.h>
#include <link.h>

#include <QString>

#include "platform/http.h"
#include "support/loopback_server.h"

namespace pelmora::platform {
namespace {

bool LibcurlInProcess() {
    bool found = false;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name &&
                QString::fromLocal8Bit(info->dlpi_name).contains(QStringLiteral("libcurl")))
                *static_cast<bool*>(data) = true;
            return 0;
        },
        &found);
    return found;
}

TEST(CurlLibrary, LoadedByTheFirstRequestOnly) {
    // Each test runs in a process of its own under CTest; run by hand after another request, the
    // library is already there.
    if (!CurlLoadAttempted()) {
        EXPECT_FALSE(LibcurlInProcess()) << "libcurl linked into the program";
    }
    pelmora::test::LoopbackServer server({{"/a", {200, "answer"}}});
    const HttpReply reply = curlHttpClient().get(server.base() + QStringLiteral("/a"), 5000);
    EXPECT_TRUE(reply.ok()) << reply.error.toStdString();
    EXPECT_EQ(reply.body, "answer");
    EXPECT_TRUE(CurlLoadAttempted());
    EXPECT_TRUE(LibcurlInProcess());
    QString error;
    EXPECT_EQ(Curl(&error), Curl(&error)) << "one copy for the whole process";
    EXPECT_TRUE(error.isEmpty());
}

TEST(CurlLibrary, WhatCannotBeUsedIsToldInChinese) {
    struct Case {
        const char* file;
        QString told;
    };
    const Case cases[] = {
        {"libcurl-absent.so.4",
         QStringLiteral("网络请求失败：无法载入网络组件 libcurl-absent.so.4（")},
        {"libz.so.1",
         QStringLiteral(
             "网络请求失败：无法载入网络组件 libz.so.1（版本过旧，缺少 curl_global_init）")},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_EQ(LoadCurlLibrary(c.file, &error), nullptr) << c.file;
        EXPECT_TRUE(error.startsWith(c.told)) << error.toStdString();
        EXPECT_TRUE(error.endsWith(QStringLiteral("请安装 libcurl 后重试"))) << error.toStdString();
    }
    QString error;
    EXPECT_NE(LoadCurlLibrary(kCurlLibraryFile, &error), nullptr) << error.toStdString();
}

}  // namespace
}  // namespace pelmora::platform
