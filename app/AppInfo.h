#pragma once
// Which program this is and where it lives.
#include <string>

namespace Utils {

std::string GetProductName();                    // "Velmor"
std::string GetVersionText();                    // "8.70"
double GetVersionNumber();                       // 8.7
std::string GetProductAndVersion();              // "Velmor 8.70"
// "major.minor" of a dotted version text as "%d.%02d"; a missing or non-numeric part reads 0.
std::string FormatVersionText(const std::string& version);
// "Nolt - Velmor - 8.70": the main window's caption.
std::string MakeApplicationCaption();
// Folder of the running executable, without a trailing separator.
std::string GetApplicationFolder();
// Windows kept a copy of the program file named after its version; there is nothing to copy here.
void KeepVersionedProgramCopy(const std::string& baseName, const std::string& version);

}  // namespace Utils
