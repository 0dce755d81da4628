#pragma once
// Which faces the forms' text is drawn with. The forms are laid out for 宋体, which has one
// weight: bold 宋体 is the regular glyphs drawn thicker. Noto Serif CJK SC stands in for it and
// comes in a bold face of its own, which cost the process a second copy of FreeType's tables of a
// CJK face (about 2.5 MB) for the few bold captions. SongTiInOneWeight() leaves only the family's
// regular face in the fontconfig configuration of the process, so bold text is drawn from the
// regular glyphs, as 宋体 is.

namespace pelmora::platform {

// Makes the process's fontconfig configuration list only the regular face of the family standing
// in for 宋体. It must run before the first font is looked up, that is before the application
// object is made; later calls do nothing. False when fontconfig could not be configured: the
// default configuration then stays in use.
bool SongTiInOneWeight();

}  // namespace pelmora::platform
