#pragma once
// Names shared by the report writers.

namespace App {

// The font of every style name the style table does not hold.
inline constexpr const char* DEFAULT_REPORT_FONT = "Arial";

}  // namespace App
