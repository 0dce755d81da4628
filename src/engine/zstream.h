#pragma once
// zlib compression of stored tables (docs/data-file.md, "The stored table").
//
// Each compressed part of a stored table is one zlib stream (RFC 1950: two header bytes, deflate
// data, Adler-32 trailer).

#include <cstdint>
#include <string>
#include <string_view>

#include "base/status.h"

namespace pelmora::engine {

// Level codes used by the program: 1 -> zlib level 0 (stored), 2 -> 1 (fastest), 3 -> the
// default level (Z_DEFAULT_COMPRESSION, which zlib treats as 6), 4 -> 9 (best), any other -> 1.
// Every save passes code 2.
int zlibLevelForCode(int code);

// Compresses the whole source into a zlib stream at the level of the code. An empty source gives
// a valid stream of empty content. The fastest level is written by libdeflate at its level 1
// (faster than zlib's, and as small); every zlib inflater reads it.
std::string zCompress(std::string_view src, int levelCode);
// Frees the calling thread's compressor of the fastest level (a few hundred KiB), which
// zCompress otherwise keeps for the thread's next call.
void zReleaseThreadCompressor();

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

}  // namespace pelmora::engine
