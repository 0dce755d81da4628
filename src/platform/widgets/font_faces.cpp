#include "platform/widgets/font_faces.h"

#include <fontconfig/fontconfig.h>

namespace pelmora::platform {
namespace {

// The family's faces other than the regular one are left out when fontconfig lists the fonts:
// an accepting pattern wins over a rejecting one.
constexpr char kOneWeightRule[] = R"(<?xml version="1.0"?>
<fontconfig>
  <selectfont>
    <acceptfont>
      <pattern>
        <patelt name="family"><string>Noto Serif CJK SC</string></patelt>
        <patelt name="weight"><const>regular</const></patelt>
      </pattern>
    </acceptfont>
    <rejectfont>
      <pattern><patelt name="family"><string>Noto Serif CJK SC</string></patelt></pattern>
    </rejectfont>
  </selectfont>
</fontconfig>
)";

bool Configure() {
    // The configuration files are read, the rule added, and only then are the fonts listed.
    FcConfig* config = FcInitLoadConfig();
    if (!config) return false;
    const bool done =
        FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kOneWeightRule),
                                       FcTrue) &&
        FcConfigBuildFonts(config) && FcConfigSetCurrent(config);
    // The current configuration holds a reference of its own.
    FcConfigDestroy(config);
    return done;
}

}  // namespace

bool SongTiInOneWeight() {
    static const bool configured = Configure();
    return configured;
}

}  // namespace pelmora::platform
