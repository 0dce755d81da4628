#pragma once
// The shell's own pictures and the forms' font. Needs a QGuiApplication.

#include <QFont>
#include <QPixmap>

#include "ui/form_style.h"

namespace pelmora::shell {

// "宋体" (drawn with a substitute where it is not installed) at the given point size.
using ui::FormFont;

// The splash picture: a blue gradient with the product's mark and name, to fill the window.
QPixmap SplashPicture(QSize size);
// The product's mark alone, on a transparent ground.
QPixmap ProductMark(QSize size);

}  // namespace pelmora::shell
