#pragma once
// Reads and writes one ".prj" project file. The object holds only the path; each Load or Save opens
// its own store and closes it before returning.
//
// Paths inside the file are kept as written (a file from Windows keeps its "\" and drive letters);
// App::ResolveProjectPath (project/ProjectPaths.h) turns them into paths of this system when used.
#include "project/ProjectParms.h"

#include <string>

class VelmorProjectFile {
public:
    explicit VelmorProjectFile(std::string path);

    const std::string& GetPath() const { return path_; }

    // False, with the record untouched, when the file is missing or cannot be read as INI text, or
    // (with GetErrorText naming the file and why) when it is not a project file or a list count is
    // not one the file can hold. Reading never writes the file.
    bool Load(proj_parms_struct& parms);
    // The record becomes the whole content of the file, written to a temporary file and renamed over
    // the old one, so a failed save keeps the old file. False on failure, with GetErrorText telling why.
    bool Save(const proj_parms_struct& parms);
    const std::string& GetErrorText() const { return errorText_; }

    // The values of a new project; members it does not list keep what they hold.
    static void SetDefaults(proj_parms_struct& parms, double version, const std::string& name,
                            const std::string& startDate);
    // A new record with SetDefaults, saved to the path (missing folders are created).
    bool CreateDefault(double version, const std::string& name, const std::string& startDate);

    // Why the file at the path is not a project file; empty when it is one. A project file is INI
    // text holding at least one of the sections the writer makes, whatever keys it lacks; the
    // extension is shared with the coordinate-system file of every shapefile.
    static std::string NotAProjectReason(const std::string& path);

    // Below this version the per-category QC keys carried a "QC_" prefix.
    static constexpr double QC_PREFIX_VERSION = 8.47;

private:
    std::string path_;
    std::string errorText_;
};
