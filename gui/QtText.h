#pragma once
// The short form the window code uses to hand the program's texts to Qt.
#include <QString>

#include <string>

namespace Gui {

inline QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace Gui
