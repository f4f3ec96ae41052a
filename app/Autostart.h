#pragma once
// "Run at start-up": an XDG autostart entry ($XDG_CONFIG_HOME/autostart/velmor.desktop) that starts
// the running program with the desktop session.
#include <string>

namespace Utils {

// Where the entry lives; empty without a home folder.
std::string AutostartEntryPath();
// Whether the entry is there.
bool RunsAtStartup();
// Writes the entry (starting the running program) or removes it. False with errorText naming the
// file and the reason when that fails; removing an entry that is not there succeeds.
bool SetRunAtStartup(bool run, std::string* errorText = nullptr);
// The program path as one argument of a desktop entry's Exec key.
std::string QuoteExecArgument(const std::string& argument);

}  // namespace Utils
