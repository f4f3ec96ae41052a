#pragma once
// Numbers from control texts, and a vector of texts kept in a text file, one text a line.
#include <string>
#include <vector>

namespace Utils {

// The number the text holds once the characters of codes 0 to 32 around it are gone, else the default.
double ToDoubleTrimmed(const std::string& text, double defaultValue);
int ToIntTrimmed(const std::string& text, int defaultValue);

// Each text followed by CR LF; appends with the flag, else replaces the file (through a temporary file,
// so a failure leaves the old one). False when the file cannot be opened or written, with the file and
// the system's reason in errorText.
bool WriteLinesToFile(const std::string& path, const std::vector<std::string>& lines, bool append,
                      std::string* errorText = nullptr);
// Appends the file's lines (ended by LF, CR LF or CR; a last line without one too) of any length to the
// vector. False, with the vector as it was, when the file cannot be opened or read to its end, with the
// file and the system's reason in errorText.
bool ReadLinesFromFile(const std::string& path, std::vector<std::string>& lines, std::string* errorText = nullptr);

}  // namespace Utils
