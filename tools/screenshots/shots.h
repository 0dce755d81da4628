#pragma once
// What every picture of the screenshot program shares: the folder they are written into, and
// the writing of a window.

#include <QString>

class QWidget;

namespace pelmora::shots {

// The path of the picture `name` (with its extension) in the folder the program was given.
QString shotPath(const QString& name);

// Lets pending layout and paint events run, then writes `window` as the picture `name`; a
// picture that could not be written fails its set.
void Shoot(QWidget& window, const QString& name);

}  // namespace pelmora::shots
