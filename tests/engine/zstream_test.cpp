/*
 * Tests the zlib wrapper: zlibLevelForCode maps codes 1 to 4 onto zlib levels and any other code
 * onto level 1, and zCompress output must inflate back both through zDecompress and through zlib's
 * own uncompress. zDecompress appends to what its output already holds and reports empty, foreign,
 * damaged, cut, padded or doubled streams as Corrupt. zDecompressExactly replaces its output and
 * accepts a stream only when it yields exactly the recorded length. Inputs come from sampleBytes,
 * seeded so every run compresses the same bytes.
 */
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
    // A word is picked by r % 8, so the table must hold exactly eight entries.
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
        // About one draw in seven appends a single byte taken from bits 8 to 15 of the draw, so
        // the text repeats but not trivially.
        if (r % 7 == 0)
            s.push_back(char(r >> 8));
        else
            s += words[r % 8];
    }
    // The last word can run past n by up to its length, which the extra 16 reserved bytes cover;
    // resize then cuts to exactly n.
    s.resize(n);
    return s;
}

std::string inflateWithUncompress(const std::string& stream, size_t rawLength) {
    // The spare byte lets a stream that inflates to more than rawLength show up as a longer
    // result, so the caller's comparison fails instead of the data being cut to size.
    std::string out(rawLength + 1, '\0');
    uLongf len = uLongf(out.size());
    const int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &len,
                              reinterpret_cast<const Bytef*>(stream.data()), uLong(stream.size()));
    EXPECT_EQ(rc, Z_OK);
    // uncompress sets len to the bytes it actually wrote.
    out.resize(len);
    return out;
}

TEST(ZStreamTest, LevelCodesMapToZlibLevels) {
    const struct {
        int code;
        int level;
    } cases[] = {{1, 0},  {2, 1},   {3, Z_DEFAULT_COMPRESSION}, {4, 9}, {0, 1}, {5, 1},
                 {-1, 1}, {1000, 1}};
    // Codes 0, 5, -1 and 1000 all fall back to level 1, the same level as code 2.
    for (const auto& c : cases) EXPECT_EQ(zlibLevelForCode(c.code), c.level) << "code " << c.code;
}

TEST(ZStreamTest, RoundTripsAtEveryLevelCode) {
    const std::vector<std::string> sources = {"", "a", sampleBytes(300, 1),
                                              sampleBytes(1 << 20, 2)};
    // Codes 0 and 5 lie outside 1 to 4 and so also check that the fallback level compresses and
    // inflates correctly.
    for (int code = 0; code <= 5; ++code) {
        for (const std::string& src : sources) {
            const std::string z = zCompress(src, code);
            std::string back;
            ASSERT_TRUE(zDecompress(z, back)) << "code " << code << ", size " << src.size();
            EXPECT_EQ(back, src) << "code " << code << ", size " << src.size();
            // Inflating with zlib's own uncompress shows the output is a standard zlib stream, not
            // only one this wrapper reads.
            EXPECT_EQ(inflateWithUncompress(z, src.size()), src);
        }
    }
}

TEST(ZStreamTest, CodeOneStoresAndCodeFourCompressesBest) {
    const std::string src = sampleBytes(100000, 3);
    const size_t stored = zCompress(src, 1).size();
    const size_t fastest = zCompress(src, 2).size();
    const size_t best = zCompress(src, 4).size();
    // Code 1 is level 0, which stores the data uncompressed, so the zlib header, block headers and
    // checksum make the stream larger than its input.
    EXPECT_GT(stored, src.size());
    EXPECT_LT(fastest, src.size());
    EXPECT_LE(best, fastest);
    // The fastest level's stream starts as zlib's own fastest level does.
    EXPECT_EQ(zCompress(src, 2).substr(0, 2), std::string("\x78\x01", 2));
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
    // XOR with 0x55 flips four bits of the middle byte.
    flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0x55);
    std::string badTrailer = good;
    // The last byte belongs to the Adler-32 checksum in the trailer.
    badTrailer.back() = char(badTrailer.back() ^ 1);
    std::string badHeader = good;
    // The first two header bytes must form a multiple of 31, so adding one to the second breaks
    // that check.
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
    // Every prefix, from empty up to one byte short of the whole stream, must fail.
    for (size_t n = 0; n < good.size(); ++n) {
        std::string dst;
        EXPECT_FALSE(zDecompress(good.substr(0, n), dst)) << "length " << n;
    }
}

// A stream read with its recorded length: only that exact length is accepted, and a length the
// input could never yield is refused before anything is allocated.
TEST(ZStreamTest, DecompressExactlyAcceptsOnlyTheRecordedLength) {
    const std::string raw = sampleBytes(100000, 5);
    const std::string stream = zCompress(raw, 3);
    // out starts as "old" yet ends equal to raw, so unlike zDecompress this call replaces the
    // output rather than appending.
    std::string out = "old";
    ASSERT_TRUE(zDecompressExactly(stream, raw.size(), out));
    EXPECT_EQ(out, raw);
    EXPECT_TRUE(zDecompressExactly(zCompress("", 3), 0, out));
    EXPECT_TRUE(out.empty());
    const struct {
        const char* what;
        std::string src;
        uint64_t length;
    } bad[] = {
        {"recorded longer", stream, raw.size() + 1},
        {"recorded shorter", stream, raw.size() - 1},
        {"bytes after the trailer", stream + "x", raw.size()},
        {"cut short", stream.substr(0, stream.size() - 5), raw.size()},
        {"damaged", stream.substr(0, 100) + "\xFF\xFF" + stream.substr(102), raw.size()},
        {"empty input", "", 0},
        {"beyond any ratio", stream, uint64_t(1) << 50},
    };
    // Every case, a wrong recorded length included, must fail with the Corrupt code and not some
    // other error.
    for (const auto& c : bad) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(zDecompressExactly(c.src, c.length, out).code(), Status::Code::Corrupt);
    }
}

}  // namespace
}  // namespace pelmora::engine
