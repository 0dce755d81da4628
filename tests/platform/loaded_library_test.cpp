// Libraries the program loads when it first needs them: libcurl with the first web request and
// libxlsxwriter with the first workbook written, not before; a library that cannot be loaded or
// lacks an entry point is told in Chinese. (The test programs link libzip for their own archives,
// so only its loading is checked here.)

#include "platform/loaded_library.h"

#include <gtest/gtest.h>
#include <link.h>

#include <QString>
#include <QTemporaryDir>
#include <cstring>

#include "platform/curl_library.h"
#include "platform/http.h"
#include "platform/sheets/sheet_writer.h"
#include "platform/sheets/xlsxwriter_library.h"
#include "platform/zip_library.h"
#include "support/loopback_server.h"

namespace pelmora::platform {
namespace {

// Whether a loaded object's file name begins with `soname`.
bool InProcess(const char* soname) {
    struct Search {
        const char* soname;
        bool found = false;
    } search{soname};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            const char* slash = info->dlpi_name ? std::strrchr(info->dlpi_name, '/') : nullptr;
            if (slash && std::strncmp(slash + 1, s->soname, std::strlen(s->soname)) == 0)
                s->found = true;
            return 0;
        },
        &search);
    return search.found;
}

TEST(LoadedLibraries, LibcurlComesWithTheFirstRequest) {
    // Each test runs in a process of its own under CTest; run by hand after another request, the
    // library is already there.
    if (!CurlLoadAttempted()) {
        EXPECT_FALSE(InProcess(kCurlLibraryFile)) << "libcurl linked into the program";
    }
    pelmora::test::LoopbackServer server({{"/a", {200, "answer"}}});
    const HttpReply reply = curlHttpClient().get(server.base() + QStringLiteral("/a"), 5000);
    EXPECT_TRUE(reply.ok()) << reply.error.toStdString();
    EXPECT_EQ(reply.body, "answer");
    EXPECT_TRUE(CurlLoadAttempted());
    EXPECT_TRUE(InProcess(kCurlLibraryFile));
    QString error;
    EXPECT_EQ(Curl(&error), Curl(&error)) << "one copy for the whole process";
    EXPECT_TRUE(error.isEmpty());
}

TEST(LoadedLibraries, LibxlsxwriterComesWithTheFirstWorkbookWritten) {
    EXPECT_FALSE(InProcess(sheets::kXlsxWriterLibraryFile))
        << "libxlsxwriter linked into the program";
    QTemporaryDir dir;
    sheets::SheetWriter writer;
    writer.writeText(1, 1, QStringLiteral("金额"));
    writer.writeNumber(2, 1, 12.5);
    const Status saved = writer.saveAs(dir.filePath(QStringLiteral("a.xlsx")));
    EXPECT_TRUE(saved) << saved.message();
    EXPECT_TRUE(InProcess(sheets::kXlsxWriterLibraryFile));
    QString error;
    EXPECT_NE(sheets::XlsxWriter(&error), nullptr);
    EXPECT_NE(Zip(&error), nullptr);
    EXPECT_TRUE(error.isEmpty());
}

TEST(LoadedLibraries, WhatCannotBeUsedIsToldInChinese) {
    struct Case {
        const char* file;
        const char* entry;
        QString told;  // how the reason begins
    };
    const Case cases[] = {
        {"libcurl-absent.so.4", "curl_global_init", QStringLiteral("libcurl-absent.so.4")},
        {"libz.so.1", "curl_global_init", QStringLiteral("版本过旧，缺少 curl_global_init")},
    };
    for (const Case& c : cases) {
        void* slot = nullptr;
        QString why;
        EXPECT_FALSE(LoadLibraryEntries(c.file, {{c.entry, &slot}}, why)) << c.file;
        EXPECT_EQ(slot, nullptr);
        EXPECT_TRUE(why.startsWith(c.told)) << why.toStdString();
    }
    void* slot = nullptr;
    QString why;
    EXPECT_TRUE(LoadLibraryEntries("libz.so.1", {{"zlibVersion", &slot}}, why));
    EXPECT_NE(slot, nullptr);

    QString error;
    EXPECT_EQ(LoadCurlLibrary("libcurl-absent.so.4", &error), nullptr);
    EXPECT_TRUE(
        error.startsWith(QStringLiteral("无法载入网络组件 libcurl-absent.so.4（")))
        << error.toStdString();
    EXPECT_TRUE(error.endsWith(QStringLiteral("），请安装 libcurl 后重试"))) << error.toStdString();
    EXPECT_EQ(CannotLoadLibrary(QStringLiteral("压缩"), "libzip.so.4", QStringLiteral("找不到文件"),
                                QStringLiteral("libzip")),
              QStringLiteral("无法载入压缩组件 libzip.so.4（找不到文件），请安装 libzip 后重试"));
}

}  // namespace
}  // namespace pelmora::platform
