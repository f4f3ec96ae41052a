#pragma once
// Picking a colour, through the modal responder when one is installed.
#include <cstdint>
#include <string>

namespace Gui {

// True with the chosen colour (0x00BBGGRR) when the user confirmed; otherwise the colour stays.
bool ExecuteColourDialog(std::uint32_t& colour, const std::string& title = "Color");

}  // namespace Gui
