#pragma once
// Texts as Qt shows them, the program's own (UTF-8) and the 8-bit texts of survey files alike: by
// the one rule of Utils::EightBitToUtf8, UTF-8 when the bytes are valid UTF-8, else Latin-1.
#include <QString>

#include <string_view>

namespace Gui {

QString ShownText(std::string_view text);

}  // namespace Gui
