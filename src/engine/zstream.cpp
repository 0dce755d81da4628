#include "engine/zstream.h"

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

int zlibHeaderLevelFlags(int level) {
    if (level == Z_DEFAULT_COMPRESSION) level = 6;
    if (level < 2) return 0;
    if (level < 6) return 1;
    if (level == 6) return 2;
    return 3;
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

std::string zCompress(std::string_view src, int levelCode) {
    z_stream zs{};
    if (deflateInit(&zs, zlibLevelForCode(levelCode)) != Z_OK) throw std::bad_alloc();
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

Segment deflateSegment(std::string_view raw, int levelCode) {
    z_stream zs{};
    // Negative window bits: raw deflate data without the zlib header and trailer.
    if (deflateInit2(&zs, zlibLevelForCode(levelCode), Z_DEFLATED, -MAX_WBITS, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    DeflateGuard guard{zs};
    Segment seg;
    seg.deflated.resize(deflateBound(&zs, uLong(std::min<size_t>(raw.size(), ULONG_MAX))) + 16);
    runDeflate(zs, raw, Z_SYNC_FLUSH, seg.deflated);
    seg.adler = uint32_t(adler32_z(1, bytes(raw.data()), raw.size()));
    seg.rawLength = raw.size();
    return seg;
}

std::string assembleZlibStream(const std::vector<const Segment*>& segments, int levelCode) {
    size_t total = 2 + 2 + 4;
    for (const Segment* s : segments) total += s->deflated.size();
    std::string out;
    out.reserve(total);

    // RFC 1950 header: deflate with a 32 KiB window, the level flags zlib writes for the level,
    // no preset dictionary, check bits making the 16-bit value a multiple of 31.
    unsigned header =
        (0x78u << 8) | unsigned(zlibHeaderLevelFlags(zlibLevelForCode(levelCode)) << 6);
    header += 31 - header % 31;
    out.push_back(char(header >> 8));
    out.push_back(char(header & 0xff));

    uLong adler = 1;
    for (const Segment* s : segments) {
        out.append(s->deflated);
        // The combination depends on the second length only modulo 65521, the Adler-32 base,
        // so the reduced length serves on platforms with a 32-bit z_off_t as well.
        adler = adler32_combine(adler, s->adler, z_off_t(s->rawLength % 65521));
    }
    // An empty final block with fixed codes: BFINAL 1, BTYPE 01, end-of-block code 0000000.
    out.push_back('\x03');
    out.push_back('\x00');
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((adler >> shift) & 0xff));
    return out;
}

Status inflateSegment(std::string_view deflated, uint64_t expectedRawLength, std::string& out) {
    out.clear();
    z_stream zs{};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
    InflateGuard guard{zs};
    // A damaged length must not make us reserve more than the data could possibly yield.
    out.reserve(size_t(std::min(expectedRawLength, uint64_t(deflated.size()) * kMaxInflateRatio)));
    char buf[16384];
    size_t inPos = 0;
    for (;;) {
        if (zs.avail_in == 0 && inPos < deflated.size()) {
            const size_t inPiece = std::min(deflated.size() - inPos, kMaxPiece);
            zs.next_in = bytes(deflated.data() + inPos);
            zs.avail_in = uInt(inPiece);
            inPos += inPiece;
        }
        const uInt inBefore = zs.avail_in;
        zs.next_out = reinterpret_cast<Bytef*>(buf);
        zs.avail_out = sizeof buf;
        // Z_BLOCK stops at block boundaries, so that data_type tells where the data ended.
        const int rc = inflate(&zs, Z_BLOCK);
        const size_t produced = sizeof buf - zs.avail_out;
        if (rc == Z_MEM_ERROR) throw std::bad_alloc();
        if (rc == Z_STREAM_END) return Status::corrupt("segment holds a final deflate block");
        if (rc != Z_OK && rc != Z_BUF_ERROR) return Status::corrupt("damaged segment");
        if (produced > expectedRawLength - out.size())
            return Status::corrupt("segment is longer than its recorded length");
        out.append(buf, produced);
        const bool inputDone = zs.avail_in == 0 && inPos == deflated.size();
        if (inputDone && zs.avail_out != 0) break;
        if (produced == 0 && zs.avail_in == inBefore && inputDone) break;
    }
    // Bit 7: stopped right after a block; bit 6: inside the final block; low bits: unused bits of
    // the last byte read.
    const int at = zs.data_type;
    if ((at & 128) == 0 || (at & 64) != 0 || (at & 63) != 0)
        return Status::corrupt("segment does not end on a flushed block boundary");
    if (out.size() != expectedRawLength)
        return Status::corrupt("segment is shorter than its recorded length");
    return Status::ok();
}

}  // namespace pelmora::engine
