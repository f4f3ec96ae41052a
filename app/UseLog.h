#pragma once
// Appends one 88-byte record per started tool to "uselog.dat" in the user's data folder.
#include <string>

namespace App {

// Added to every character code of the scrambled feature word.
inline constexpr int USELOG_SCRAMBLE_OFFSET = 0x1F3;
inline constexpr int USELOG_RECORD_SIZE = 88;

// False when the file cannot be opened; nothing is written then.
bool WriteUseLog(const std::string& productCode, const std::string& feature);
// The same, into "uselog.dat" of the given folder.
bool WriteUseLogIn(const std::string& folder, const std::string& productCode, const std::string& feature);

}  // namespace App
