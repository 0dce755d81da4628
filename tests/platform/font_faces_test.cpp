// 宋体 has one weight, and so has the family standing in for it: bold text is drawn from the
// regular face, heavier than regular text, and no bold face is ever opened.

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <vector>

#include "platform/widgets/font_faces.h"

namespace pelmora::platform {
namespace {

// The weights fontconfig lists for a family.
std::vector<int> ListedWeights(const char* family) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcObjectSet* objects = FcObjectSetBuild(FC_WEIGHT, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    std::vector<int> weights;
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        int weight = -1;
        FcPatternGetInteger(fonts->fonts[i], FC_WEIGHT, 0, &weight);
        weights.push_back(weight);
    }
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return weights;
}

// How much ink a line of text takes in a font: the darkness of its pixels, summed.
long Ink(const QFont& font) {
    QImage image(320, 40, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.drawText(4, 28, QStringLiteral("收支帐户 金额 合计 ABC 123"));
    }
    long ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) ink += 255 - line[x];
    }
    return ink;
}

TEST(FontFaces, SongTiIsOneFaceAndBoldIsDrawnHeavierFromIt) {
    ASSERT_TRUE(SongTiInOneWeight());
    EXPECT_TRUE(SongTiInOneWeight()) << "a second call keeps the configuration";
    const std::vector<int> weights = ListedWeights("Noto Serif CJK SC");
    if (weights.empty()) GTEST_SKIP() << "Noto Serif CJK SC is not installed";
    EXPECT_EQ(weights, std::vector<int>{FC_WEIGHT_REGULAR});

    QFont regular(QStringLiteral("宋体"));
    regular.setPixelSize(16);
    QFont bold = regular;
    bold.setBold(true);
    EXPECT_EQ(QFontInfo(bold).family(), QStringLiteral("Noto Serif CJK SC"));
    EXPECT_GT(double(Ink(bold)), 1.15 * double(Ink(regular)));
}

}  // namespace
}  // namespace pelmora::platform
