#pragma once
// What start-up does before the main window opens a project: stray project files in the working
// folder go into its "Project" folder, and the project to open is chosen (the command line's, else
// the current-project setting, made the default project when it names no file).
#include "project/ProjectHost.h"

#include <string>
#include <vector>

namespace App {

// Moves every project file "*.prj" of the working folder into "<working folder>/Project" (created when
// there is one), except the file keepPath names (the project given on the command line, which is
// opened where it lies); other ".prj" files (a shapefile's) stay where they are. Returns one line per
// file; a move that fails says why.
std::vector<std::string> TidyWorkingFolder(const std::string& workingFolder, const std::string& keepPath);

// The project path to open: the first argument when it names a file, else empty (the caller tells
// of a missing argument, since it can offer the recent projects). Before that, a current-project
// setting that names no file becomes "<data folder>/Project/Default.prj", written with the defaults.
std::string ChooseStartupProject(const std::string& dataFolder, const std::vector<std::string>& arguments,
                                 IProjectHost& host);

}  // namespace App
