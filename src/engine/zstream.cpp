#include "engine/zstream.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <new>

namespace pelmora::engine {

namespace {

// zlib counts buffer lengths in uInt; longer buffers are handed over in pieces of this size.
constexpr size_t kMaxPiece = UINT_MAX;
// ZDecompressStream hands the output over in pieces of this size.
constexpr size_t kInflatePiece = 512;
// Largest expansion of deflate data (a 258-byte match per two bits, plus block overhead).
constexpr uint64_t kMaxInflateRatio = 1032;

Bytef* bytes(const char* p) { return reinterpret_cast<Bytef*>(const_cast<char*>(p)); }

// Ends a deflate or inflate stream when leaving scope, whatever the way out.
struct DeflateGuard {
    z_stream& zs;
    ~DeflateGuard() { deflateEnd(&zs); }
};
struct InflateGuard {
    z_stream& zs;
    ~InflateGuard() { inflateEnd(&zs); }
};

// Feeds the whole source to an initialised deflate stream and ends with finalFlush (Z_FINISH or
// Z_SYNC_FLUSH). out's size on entry is taken as the first guess of the output size.
void runDeflate(z_stream& zs, std::string_view src, int finalFlush, std::string& out) {
    size_t inPos = 0;
    size_t outPos = 0;
    for (;;) {
        const size_t inPiece = std::min(src.size() - inPos, kMaxPiece);
        zs.next_in = bytes(src.data() + inPos);
        zs.avail_in = uInt(inPiece);
        inPos += inPiece;
        const int flush = inPos == src.size() ? finalFlush : Z_NO_FLUSH;
        // deflate stops with room left in the output only once it has taken all input and
        // finished the requested flush.
        do {
            if (outPos == out.size()) out.resize(std::max<size_t>(out.size() * 2, 64));
            const size_t room = std::min(out.size() - outPos, kMaxPiece);
            zs.next_out = bytes(out.data() + outPos);
            zs.avail_out = uInt(room);
            deflate(&zs, flush);
            outPos += room - zs.avail_out;
        } while (zs.avail_out == 0);
        if (flush != Z_NO_FLUSH) break;
    }
    out.resize(outPos);
}

}  // namespace

int zlibLevelForCode(int code) {
    switch (code) {
        case 1:
            return 0;
        case 2:
            return 1;
        case 3:
            return Z_DEFAULT_COMPRESSION;
        case 4:
            return 9;
        default:
            return 1;
    }
}

namespace {
struct Compressor {
    libdeflate_compressor* c = nullptr;
    ~Compressor() { libdeflate_free_compressor(c); }
};
// One per thread: segments are compressed on all cores.
Compressor& threadCompressor() {
    thread_local Compressor compressor;
    return compressor;
}
}  // namespace

void zReleaseThreadCompressor() {
    Compressor& compressor = threadCompressor();
    libdeflate_free_compressor(compressor.c);
    compressor.c = nullptr;
}

std::string zCompress(std::string_view src, int levelCode) {
    const int level = zlibLevelForCode(levelCode);
    if (level == 1) {
        // The fastest level, which every save uses, is written by libdeflate: the same zlib
        // stream format in about half the time of zlib's own fastest level.
        libdeflate_compressor* c = threadCompressor().c;
        if (!c) c = threadCompressor().c = libdeflate_alloc_compressor(1);
        if (!c) throw std::bad_alloc();
        std::string out(libdeflate_zlib_compress_bound(c, src.size()), '\0');
        const size_t written = libdeflate_zlib_compress(c, src.data(), src.size(), out.data(), out.size());
        if (written == 0) throw std::bad_alloc();
        out.resize(written);
        return out;
    }
    z_stream zs{};
    if (deflateInit(&zs, level) != Z_OK) throw std::bad_alloc();
    DeflateGuard guard{zs};
    std::string out(deflateBound(&zs, uLong(std::min<size_t>(src.size(), ULONG_MAX))), '\0');
    runDeflate(zs, src, Z_FINISH, out);
    return out;
}

Status zDecompress(std::string_view src, std::string& dst) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) throw std::bad_alloc();
    InflateGuard guard{zs};
    size_t inPos = 0;
    for (;;) {
        if (zs.avail_in == 0 && inPos < src.size()) {
            const size_t inPiece = std::min(src.size() - inPos, kMaxPiece);
            zs.next_in = bytes(src.data() + inPos);
            zs.avail_in = uInt(inPiece);
            inPos += inPiece;
        }
        const size_t old = dst.size();
        dst.resize(old + kInflatePiece);
        zs.next_out = bytes(dst.data() + old);
        zs.avail_out = uInt(kInflatePiece);
        const int rc = inflate(&zs, Z_NO_FLUSH);
        const size_t produced = kInflatePiece - zs.avail_out;
        dst.resize(old + produced);
        if (rc == Z_STREAM_END) break;
        if (rc == Z_MEM_ERROR) throw std::bad_alloc();
        if (rc == Z_NEED_DICT) return Status::corrupt("zlib stream needs a preset dictionary");
        if (rc == Z_DATA_ERROR) return Status::corrupt("damaged zlib stream");
        if (produced == 0 && zs.avail_in == 0 && inPos == src.size())
            return Status::corrupt("truncated zlib stream");
    }
    if (zs.avail_in != 0 || inPos != src.size())
        return Status::corrupt("bytes after the end of the zlib stream");
    return Status::ok();
}

Status zDecompressExactly(std::string_view src, uint64_t expectedLength, std::string& out) {
    out.clear();
    if (expectedLength > uint64_t(src.size()) * kMaxInflateRatio + 64)
        return Status::corrupt("zlib stream is too short for its recorded length");
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) throw std::bad_alloc();
    InflateGuard guard{zs};
    // One byte more than expected, so that a longer stream shows itself.
    out.resize(size_t(expectedLength) + 1);
    size_t inPos = 0, outPos = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        if (zs.avail_in == 0 && inPos < src.size()) {
            const size_t inPiece = std::min(src.size() - inPos, kMaxPiece);
            zs.next_in = bytes(src.data() + inPos);
            zs.avail_in = uInt(inPiece);
            inPos += inPiece;
        }
        if (zs.avail_out == 0) {
            const size_t outPiece = std::min(out.size() - outPos, kMaxPiece);
            if (outPiece == 0) return Status::corrupt("zlib stream is longer than recorded");
            zs.next_out = reinterpret_cast<Bytef*>(out.data() + outPos);
            zs.avail_out = uInt(outPiece);
            outPos += outPiece;
        }
        const uInt inBefore = zs.avail_in, outBefore = zs.avail_out;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc == Z_MEM_ERROR) throw std::bad_alloc();
        if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR) return Status::corrupt("damaged zlib stream");
        if (rc != Z_STREAM_END && zs.avail_in == inBefore && zs.avail_out == outBefore &&
            inPos == src.size())
            return Status::corrupt("truncated zlib stream");
    }
    if (zs.avail_in != 0 || inPos != src.size())
        return Status::corrupt("bytes after the end of the zlib stream");
    if (zs.total_out != expectedLength) return Status::corrupt("zlib stream has another length");
    out.resize(size_t(expectedLength));
    return Status::ok();
}

}  // namespace pelmora::engine
