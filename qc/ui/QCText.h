#pragma once
// The QC windows move texts between the logic's std::string and the controls' QString all the time.
#include "gui/QtText.h"

#include <QString>

#include <string>

namespace QC {

using Gui::Q;
inline std::string S(const QString& text) { return text.toStdString(); }

}  // namespace QC
