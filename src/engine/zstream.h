#pragma once
// zlib compression of table images (docs/data-file.md, "The table image").
//
// A compressed image is one zlib stream (RFC 1950: two header bytes, deflate data, Adler-32
// trailer). It may be written in one piece or assembled from independently compressed segments;
// readers cannot tell the two apart.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/status.h"

namespace pelmora::engine {

// Level codes used by the program: 1 -> zlib level 0 (stored), 2 -> 1 (fastest), 3 -> the
// default level (Z_DEFAULT_COMPRESSION, which zlib treats as 6), 4 -> 9 (best), any other -> 1.
// Every save passes code 3.
int zlibLevelForCode(int code);

// Compresses the whole source into a zlib stream at the level of the code. An empty source gives
// a valid stream of empty content.
std::string zCompress(std::string_view src, int levelCode);

// Inflates a zlib stream, appending the output to dst in pieces of at most 512 bytes until the
// decompressor yields nothing more. A damaged or truncated stream, or bytes after the stream's
// trailer, give Status::corrupt; dst then holds an unspecified prefix of the output after its
// old content.
Status zDecompress(std::string_view src, std::string& dst);

// Inflates a zlib stream that must hold exactly expectedLength bytes into out (replacing its
// content). Corrupt for a damaged or truncated stream, another length, or bytes after the
// stream's trailer; a length that the input could not possibly yield is refused before anything
// is allocated.
Status zDecompressExactly(std::string_view src, uint64_t expectedLength, std::string& out);

// One independently compressed piece of a zlib stream: raw deflate data compressed with a fresh
// dictionary (no reference into earlier pieces) and ended with a sync flush, so it stops on a byte
// boundary without a final block. Segments can be recompressed one at a time and concatenated.
struct Segment {
    std::string deflated;
    uint32_t adler = 1;  // Adler-32 of the segment's raw bytes
    uint64_t rawLength = 0;
};

Segment deflateSegment(std::string_view raw, int levelCode);

// One valid zlib stream made of the segments in the given order: the header that zCompress would
// write for the level, the segments' deflate data, an empty final block and the Adler-32 of the
// concatenated raw bytes. Any inflater reads it as the concatenation. The pointers are borrowed
// for the call only and must not be null.
std::string assembleZlibStream(const std::vector<const Segment*>& segments, int levelCode);

// Inflates one segment's raw deflate data alone into out (replacing its content). Fails with
// Status::corrupt unless the data decodes completely, yields exactly expectedRawLength bytes, and
// ends on a byte-aligned block boundary without a final block, i.e. is fit to be concatenated.
Status inflateSegment(std::string_view deflated, uint64_t expectedRawLength, std::string& out);

}  // namespace pelmora::engine
