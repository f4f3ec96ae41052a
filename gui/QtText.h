#pragma once
// The short form the window code uses to hand the program's texts to Qt, survey names among them.
#include "gui/canvas/ShownText.h"

#include <QString>

#include <string>

namespace Gui {

inline QString Q(const std::string& s) { return ShownText(s); }

}  // namespace Gui
