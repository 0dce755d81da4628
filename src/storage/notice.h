#pragma once
// A message box that storage hands to its caller instead of showing it.

#include <QString>

#include "platform/seams.h"

namespace pelmora::storage {

// A message box for the user: its kind and its text.
struct Notice {
    platform::MessageKind kind = platform::MessageKind::Error;
    QString text;
};

}  // namespace pelmora::storage
