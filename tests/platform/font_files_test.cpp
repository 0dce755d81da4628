// Font files opened by path are read through the program's stream: the same face as FreeType
// makes from the file's bytes, no file left open, and no font file mapped into the process once
// the forms' faces have drawn text.

#include <fcntl.h>
#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <memory>

#include "platform/widgets/font_files.h"

namespace pelmora::platform {
namespace {

// Lists /proc/self/fd, so it only works on Linux. Only the difference between two counts is
// checked, so any descriptor the listing itself opens counts the same both times.
int OpenDescriptors() {
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

// Frees the library when it goes out of scope, including when a failed ASSERT returns early from
// the test.
struct Library {
    FT_Library handle = nullptr;
    Library() { EXPECT_EQ(FT_Init_FreeType(&handle), 0); }
    ~Library() { FT_Done_FreeType(handle); }
};

// The first installed font file whose name ends so, or empty.
QString InstalledFont(const QString& suffix) {
    // QDirIterator order depends on the file system, so "first" is whichever match the walk meets
    // first.
    QDirIterator it(QStringLiteral("/usr/share/fonts"), {QStringLiteral("*") + suffix}, QDir::Files,
                    QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

// What a test compares of a face: its names and counts and, for a few characters, the outline
// and advance at 12 points.
struct FaceSummary {
    // num_faces is the number of faces in a collection file, so it shows whether a .ttc was
    // recognised as one.
    long faces = 0, glyphs = 0;
    std::string family, style;
    std::vector<long> shapes;
    bool operator==(const FaceSummary&) const = default;
};

// The character size is given in 26.6 fixed point, so 12 * 64 is 12 points at 96 dpi. Each
// character appends its glyph index, advance, point count and control box. A missing glyph or
// failed load appends -1, so later characters keep their positions in the list and two faces stay
// comparable.
FaceSummary Summarise(FT_Face face) {
    FaceSummary s{face->num_faces,
                  face->num_glyphs,
                  face->family_name ? face->family_name : "",
                  face->style_name ? face->style_name : "",
                  {}};
    EXPECT_EQ(FT_Set_Char_Size(face, 0, 12 * 64, 96, 96), 0);
    for (char32_t c : U"A1g宋体帐户金额") {
        // A U"" array includes its terminating null character, and the loop stops there instead of
        // looking it up.
        if (!c) break;
        const FT_UInt glyph = FT_Get_Char_Index(face, c);
        if (glyph == 0 || FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING) != 0) {
            s.shapes.push_back(-1);
            continue;
        }
        FT_BBox box{};
        FT_Outline_Get_CBox(&face->glyph->outline, &box);
        s.shapes.insert(s.shapes.end(),
                        {long(glyph), face->glyph->advance.x, face->glyph->outline.n_points,
                         box.xMin, box.yMin, box.xMax, box.yMax});
    }
    return s;
}

TEST(FontFiles, OpenedByPathThroughTheProgramsStream) { EXPECT_TRUE(FontFilesReadOnDemand()); }

TEST(FontFiles, FaceReadOnDemandEqualsFaceFromTheWholeFile) {
    for (const QString& suffix : {QStringLiteral(".ttf"), QStringLiteral("SerifCJK-Regular.ttc")}) {
        const QString path = InstalledFont(suffix);
        if (path.isEmpty()) continue;
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        Library library;
        // The count is taken while the QFile is still open, so its descriptor is in both counts;
        // any extra one afterwards was left behind by FT_New_Face.
        const int descriptors = OpenDescriptors();
        for (FT_Long index : {0L, 2L}) {
            FT_Face fromFile = nullptr, fromBytes = nullptr;
            const FT_Error opened =
                FT_New_Face(library.handle, QFile::encodeName(path).constData(), index, &fromFile);
            const FT_Error expected = FT_New_Memory_Face(
                library.handle, reinterpret_cast<const FT_Byte*>(bytes.constData()),
                FT_Long(bytes.size()), index, &fromBytes);
            ASSERT_EQ(opened != 0, expected != 0) << "face " << index;
            if (opened == 0) {
                const FaceSummary read = Summarise(fromFile), whole = Summarise(fromBytes);
                // The shapes are compared on their own first so that a mismatch prints the
                // differing lists before the whole summary is compared.
                EXPECT_EQ(read.shapes, whole.shapes) << "face " << index;
                EXPECT_TRUE(read == whole) << "face " << index;
                FT_Done_Face(fromFile);
                FT_Done_Face(fromBytes);
            }
            // This is checked after each index, so a descriptor kept by an open that failed is
            // caught too.
            EXPECT_EQ(OpenDescriptors(), descriptors) << "face " << index;
        }
    }
}

TEST(FontFiles, WhatCannotBeOpenedIsRefusedWithoutKeepingTheFile) {
    Library library;
    const int descriptors = OpenDescriptors();
    FT_Face face = nullptr;
    // A missing file and a directory both fail with Cannot_Open_Resource, a readable non-font
    // fails with some error, and a null library or null path give their own codes. No call sets
    // the face, and no descriptor stays open.
    EXPECT_EQ(FT_New_Face(library.handle, "/nonexistent/font.ttf", 0, &face),
              FT_Err_Cannot_Open_Resource);
    EXPECT_EQ(FT_New_Face(library.handle, "/proc/self", 0, &face), FT_Err_Cannot_Open_Resource);
    EXPECT_NE(FT_New_Face(library.handle, "/etc/hostname", 0, &face), 0);  // not a font
    EXPECT_EQ(FT_New_Face(nullptr, "/etc/hostname", 0, &face), FT_Err_Invalid_Library_Handle);
    EXPECT_EQ(FT_New_Face(library.handle, nullptr, 0, &face), FT_Err_Invalid_Argument);
    EXPECT_EQ(face, nullptr);
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

TEST(FontFiles, FormsDrawWithoutMappingAFontFile) {
    QImage image(400, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        QFont font(QStringLiteral("宋体"), 12);  // the forms' font
        painter.setFont(font);
        painter.drawText(4, 20, QStringLiteral("收支帐户 金额 ABC 123"));
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(4, 45, QStringLiteral("月份统计 合计"));
    }
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    for (const QByteArray& line : maps.readAll().split('\n')) {
        // Each mapping line is lower-cased so that font file names in any case are caught.
        const QByteArray lower = line.trimmed().toLower();
        EXPECT_FALSE(lower.endsWith(".ttc") || lower.endsWith(".ttf") || lower.endsWith(".otf"))
            << line.constData();
    }
}

}  // namespace
}  // namespace pelmora::platform
