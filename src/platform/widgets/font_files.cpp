#include "platform/widgets/font_files.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <ft2build.h>
#include <sys/stat.h>
#include <unistd.h>
#include FT_FREETYPE_H

#include <cerrno>
#include <cstdlib>

namespace {

// FreeType's callbacks. The stream's descriptor holds the open file; the stream record is ours
// (FT_OPEN_STREAM), allocated with calloc and freed when FreeType closes the stream, which it
// does once, whether the face opened or not.
unsigned long ReadFontBytes(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                            unsigned long count) {
    // A count of 0 asks for a seek only: 0 when the offset lies within the file.
    if (count == 0) return offset > stream->size ? 1 : 0;
    const int fd = int(stream->descriptor.value);
    unsigned long done = 0;
    while (done < count) {
        const ssize_t n = pread(fd, buffer + done, count - done, off_t(offset + done));
        if (n > 0) {
            done += static_cast<unsigned long>(n);
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    return done;
}

void CloseFontFile(FT_Stream stream) {
    close(int(stream->descriptor.value));
    std::free(stream);
}

}  // namespace

// Takes the place of FreeType's FT_New_Face in the whole process: the same contract, the face
// read through ReadFontBytes instead of a mapping of the file.
extern "C" FT_Error FT_New_Face(FT_Library library, const char* path, FT_Long faceIndex,
                                FT_Face* face) {
    // The checks FT_Open_Face makes before it takes the stream over, so that it owns it whenever
    // it is called.
    if (!library) return FT_Err_Invalid_Library_Handle;
    if (!path || (!face && faceIndex >= 0)) return FT_Err_Invalid_Argument;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return FT_Err_Cannot_Open_Resource;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 ||
        static_cast<unsigned long long>(info.st_size) > 0xFFFFFFFFull) {
        close(fd);
        return FT_Err_Cannot_Open_Resource;
    }
    auto* stream = static_cast<FT_Stream>(std::calloc(1, sizeof(FT_StreamRec)));
    if (!stream) {
        close(fd);
        return FT_Err_Out_Of_Memory;
    }
    stream->size = static_cast<unsigned long>(info.st_size);
    stream->descriptor.value = fd;
    stream->read = ReadFontBytes;
    stream->close = CloseFontFile;

    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = stream;
    return FT_Open_Face(library, &args, faceIndex, face);
}

namespace pelmora::platform {

bool FontFilesReadOnDemand() {
    return dlsym(RTLD_DEFAULT, "FT_New_Face") == reinterpret_cast<void*>(&FT_New_Face);
}

}  // namespace pelmora::platform
