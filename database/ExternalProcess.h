#pragma once
// The parameters of an external process (import data, import bathymetry, tide and bathymetric
// corrections): the external-data description followed by the process options, and the INI file
// beside the project in which the window keeps them per mode.
#include "database/ExternalData.h"

#include <cstdint>
#include <string>

namespace Domain {

enum ExternalProcessMode : std::int32_t { ImportDataMode = 0, ImportBathymetryMode = 1, TideCorrectionMode = 2 };

struct ExprocParms : ExdatParms {
    std::int32_t SearchKey = 0;
    std::int32_t Attribute = 0;
    std::int32_t Operation = 0;
    std::int32_t SearchRadius = 0;
    bool InterpolateSources = false;
    bool InterpolateReceivers = false;
    bool ReplaceSf = false;
    bool ReplacePd = false;
    bool ReadOnlyDataExtent = false;
    std::int32_t TideInterpLimit = 0;
    bool DepthsAreReduced = false;
    bool ApplyTideCorrection = false;
    bool ApplyVelocityCorrection = false;
    double ExistingVelocity = 1500.0;
    double NewVelocity = 1500.0;
    bool ApplyDatumCorrection = false;
    double ExistingDatum = 0.0;
    double NewDatum = 0.0;
};

// Why the parameters cannot run the mode's process (a velocity of 0 would divide by zero), or empty.
std::string CheckExprocParms(const ExprocParms& parms, std::int32_t mode);

class ExternalProcessParmsFile {
public:
    // With a base path, a parameter file of the earlier binary kind is converted once, when there
    // is no parameter file yet.
    ExternalProcessParmsFile(std::int32_t mode, std::string basePath);

    // The base path with the mode's extension ("epa", "epb", "ept"); empty without a base path,
    // so that nothing is ever read from or written to the program's own settings.
    std::string FilePath() const;
    // The earlier binary file of the mode ("edp", "ebp", "edt"); empty without a base path.
    std::string OldFilePath() const;
    // The earlier letters of a mode's format strings in today's.
    static std::string ConvertFormatLetters(std::string format, std::int32_t mode);
    // False, parms untouched, when there is no file to read.
    bool Read(ExprocParms& parms) const;
    // False when there is no project to write beside or the file cannot be written.
    bool Write(const ExprocParms& parms) const;

private:
    // False, nothing written, when the earlier file cannot be read or is shorter than its record.
    bool ConvertOldFile() const;

    std::int32_t mode_;
    std::string basePath_;
};

}  // namespace Domain
