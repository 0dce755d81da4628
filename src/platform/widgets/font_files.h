#pragma once
// How the process opens font files. Qt opens every system font through FreeType's FT_New_Face,
// whose stream maps the whole file. The CJK collections the forms are drawn with are 20 to 27 MB
// each, with the glyphs of one window spread over the whole file, and every page FreeType reads
// from a mapping brings its neighbours (up to 64 KB) into the process's memory with it: the few
// hundred characters of the main window and the ledger kept 11 MB of the regular and bold faces
// resident. font_files.cpp defines FT_New_Face for the whole process (a program's own definition
// comes before the library's) and opens the face over a stream that reads only the bytes FreeType
// asks for, with pread() into memory FreeType owns; FreeType keeps the file open until the face
// is done and then closes it. Every other way of opening a face is FreeType's own.

namespace pelmora::platform {

// True when faces opened by path go through the reading stream: the process's FT_New_Face is the
// program's. Calling it also links the definition into every program that sets up its fonts.
bool FontFilesReadOnDemand();

}  // namespace pelmora::platform
