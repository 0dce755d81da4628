#include "engine/zstream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

namespace pelmora::engine {
namespace {

// Text-like bytes that compress well but not trivially; the same for every run.
std::string sampleBytes(size_t n, unsigned seed) {
    static const char* words[] = {"RecordID",
                                  "Money",
                                  "\xB9\xA4\xC9\xCC\xD2\xF8\xD0\xD0",
                                  "2024-01-31",
                                  "\xD6\xA7\xB3\xF6",
                                  "0.01",
                                  "\x01\xFF",
                                  "UserNum"};
    std::mt19937 gen(seed);
    std::string s;
    s.reserve(n + 16);
    while (s.size() < n) {
        const unsigned r = gen();
        if (r % 7 == 0)
            s.push_back(char(r >> 8));
        else
            s += words[r % 8];
    }
    s.resize(n);
    return s;
}

std::string inflateWithUncompress(const std::string& stream, size_t rawLength) {
    std::string out(rawLength + 1, '\0');
    uLongf len = uLongf(out.size());
    const int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &len,
                              reinterpret_cast<const Bytef*>(stream.data()), uLong(stream.size()));
    EXPECT_EQ(rc, Z_OK);
    out.resize(len);
    return out;
}

TEST(ZStreamTest, LevelCodesMapToZlibLevels) {
    const struct {
        int code;
        int level;
    } cases[] = {{1, 0},  {2, 1},   {3, Z_DEFAULT_COMPRESSION}, {4, 9}, {0, 1}, {5, 1},
                 {-1, 1}, {1000, 1}};
    for (const auto& c : cases) EXPECT_EQ(zlibLevelForCode(c.code), c.level) << "code " << c.code;
}

TEST(ZStreamTest, RoundTripsAtEveryLevelCode) {
    const std::vector<std::string> sources = {"", "a", sampleBytes(300, 1),
                                              sampleBytes(1 << 20, 2)};
    for (int code = 0; code <= 5; ++code) {
        for (const std::string& src : sources) {
            const std::string z = zCompress(src, code);
            std::string back;
            ASSERT_TRUE(zDecompress(z, back)) << "code " << code << ", size " << src.size();
            EXPECT_EQ(back, src) << "code " << code << ", size " << src.size();
            EXPECT_EQ(inflateWithUncompress(z, src.size()), src);
        }
    }
}

TEST(ZStreamTest, CodeOneStoresAndCodeFourCompressesBest) {
    const std::string src = sampleBytes(100000, 3);
    const size_t stored = zCompress(src, 1).size();
    const size_t fastest = zCompress(src, 2).size();
    const size_t best = zCompress(src, 4).size();
    EXPECT_GT(stored, src.size());
    EXPECT_LT(fastest, src.size());
    EXPECT_LE(best, fastest);
}

TEST(ZStreamTest, DecompressAppendsToExistingContent) {
    const std::string src = sampleBytes(5000, 4);
    std::string dst = "kept";
    ASSERT_TRUE(zDecompress(zCompress(src, 3), dst));
    EXPECT_EQ(dst, "kept" + src);
}

TEST(ZStreamTest, RejectsDamagedStreams) {
    const std::string good = zCompress(sampleBytes(20000, 5), 3);
    std::string flipped = good;
    flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0x55);
    std::string badTrailer = good;
    badTrailer.back() = char(badTrailer.back() ^ 1);
    std::string badHeader = good;
    badHeader[1] = char(badHeader[1] + 1);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty input", ""},
        {"not zlib at all", "hello, world"},
        {"damaged header", badHeader},
        {"damaged deflate data", flipped},
        {"wrong checksum", badTrailer},
        {"truncated by one byte", good.substr(0, good.size() - 1)},
        {"truncated in the middle", good.substr(0, good.size() / 2)},
        {"trailing garbage", good + "x"},
        {"two streams in a row", good + good},
    };
    for (const auto& c : cases) {
        std::string dst;
        const Status s = zDecompress(c.bytes, dst);
        EXPECT_FALSE(s) << c.name;
        EXPECT_EQ(s.code(), Status::Code::Corrupt) << c.name;
    }
}

TEST(ZStreamTest, EveryTruncationOfASmallStreamIsAnError) {
    const std::string good = zCompress("short text, short text, short text", 3);
    for (size_t n = 0; n < good.size(); ++n) {
        std::string dst;
        EXPECT_FALSE(zDecompress(good.substr(0, n), dst)) << "length " << n;
    }
}

std::vector<const Segment*> pointers(const std::vector<Segment>& segs) {
    std::vector<const Segment*> out;
    for (const Segment& s : segs) out.push_back(&s);
    return out;
}

TEST(ZStreamTest, SegmentedStreamInflatesAsTheConcatenation) {
    const std::vector<std::string> raws = {sampleBytes(70000, 6), sampleBytes(10, 7),
                                           sampleBytes(200000, 8)};
    for (int code = 1; code <= 4; ++code) {
        std::vector<Segment> segs;
        for (const std::string& r : raws) segs.push_back(deflateSegment(r, code));
        const std::string stream = assembleZlibStream(pointers(segs), code);
        const std::string whole = raws[0] + raws[1] + raws[2];

        std::string back;
        ASSERT_TRUE(zDecompress(stream, back)) << "code " << code;
        EXPECT_EQ(back, whole) << "code " << code;
        EXPECT_EQ(inflateWithUncompress(stream, whole.size()), whole) << "code " << code;
        // Same header as a stream compressed in one piece at that level.
        EXPECT_EQ(stream.substr(0, 2), zCompress(whole, code).substr(0, 2)) << "code " << code;
    }
}

TEST(ZStreamTest, RecompressedSegmentReassemblesIntoAValidStream) {
    std::vector<std::string> raws = {sampleBytes(40000, 9), sampleBytes(40000, 10),
                                     sampleBytes(40000, 11)};
    std::vector<Segment> segs;
    for (const std::string& r : raws) segs.push_back(deflateSegment(r, 3));
    raws[1] = sampleBytes(12345, 12);
    segs[1] = deflateSegment(raws[1], 3);

    const std::string stream = assembleZlibStream(pointers(segs), 3);
    std::string back;
    ASSERT_TRUE(zDecompress(stream, back));
    EXPECT_EQ(back, raws[0] + raws[1] + raws[2]);
}

TEST(ZStreamTest, EmptySegmentsMakeAValidStreamOfEmptyContent) {
    const Segment empty = deflateSegment("", 3);
    EXPECT_EQ(empty.rawLength, 0u);
    EXPECT_EQ(empty.adler, 1u);
    const std::vector<std::vector<const Segment*>> lists = {{}, {&empty}, {&empty, &empty}};
    for (const auto& list : lists) {
        const std::string stream = assembleZlibStream(list, 3);
        std::string back;
        ASSERT_TRUE(zDecompress(stream, back)) << list.size() << " segments";
        EXPECT_EQ(back, "");
        EXPECT_EQ(inflateWithUncompress(stream, 0), "");
    }
}

TEST(ZStreamTest, SegmentRecordsLengthAndChecksumOfItsRawBytes) {
    const std::string raw = sampleBytes(3000, 13);
    const Segment seg = deflateSegment(raw, 3);
    EXPECT_EQ(seg.rawLength, raw.size());
    EXPECT_EQ(seg.adler, adler32(1, reinterpret_cast<const Bytef*>(raw.data()), uInt(raw.size())));
    std::string out = "old content";
    ASSERT_TRUE(inflateSegment(seg.deflated, raw.size(), out));
    EXPECT_EQ(out, raw);
}

// Raw deflate data of a complete stream (with a final block), which cannot be concatenated.
std::string finishedRawDeflate(const std::string& raw) {
    z_stream zs{};
    EXPECT_EQ(deflateInit2(&zs, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(raw.size() + 1024, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    zs.avail_in = uInt(raw.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

TEST(ZStreamTest, InflateSegmentRejectsSegmentsUnfitForConcatenation) {
    const std::string raw = sampleBytes(5000, 14);
    const std::string good = deflateSegment(raw, 3).deflated;
    const struct {
        const char* name;
        std::string deflated;
        uint64_t length;
    } cases[] = {
        {"recorded length too long", good, raw.size() + 1},
        {"recorded length too short", good, raw.size() - 1},
        {"absurd recorded length", good, uint64_t(1) << 60},
        {"sync marker cut off", good.substr(0, good.size() - 4), raw.size()},
        {"cut in the middle", good.substr(0, good.size() / 2), raw.size()},
        {"no data at all", "", 0},
        {"ends with a final block", finishedRawDeflate(raw), raw.size()},
    };
    for (const auto& c : cases) {
        std::string out;
        const Status s = inflateSegment(c.deflated, c.length, out);
        EXPECT_EQ(s.code(), Status::Code::Corrupt) << c.name;
    }
}

}  // namespace
}  // namespace pelmora::engine
