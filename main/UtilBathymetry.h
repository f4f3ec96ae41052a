#pragma once
// Bathymetric and tidal corrections of SPS files: each source and receiver record can take the tide
// height observed nearest in time as its surface elevation, and its water depth can be re-reduced
// from one datum and sound velocity to another. Each input gives a new file with "_corrected" added
// to its name, headed by comment records that say what was applied.
#include "main/UtilCommon.h"

#include <string>
#include <vector>

namespace Domain {
struct ExdatParms;
struct ExprocParms;
}  // namespace Domain

namespace MainUtil {

struct TideRecord {
    double DateTime = 0.0;  // days since 1899-12-30
    double Value = 0.0;     // tide height
};

struct BathyParms {
    bool ApplyTide = false;
    int TideLimitSeconds = 60;  // a tide value farther in time is not used
    bool ApplyVelocity = false;
    double ExistingVelocity = 1500.0;
    double NewVelocity = 1500.0;
    bool ApplyDatum = false;
    double ExistingDatum = 0.0;
    double NewDatum = 0.0;
    // The year of records that carry none; 0 takes the current year.
    int CurrentYear = 0;
};

struct BathyRunResult : RunResult {
    std::vector<std::string> Outputs;
    int RecordsWithoutTide = 0;
    double WorstDifferenceDays = 0.0;  // the largest difference over the limit met
};

// Empty when the parameters can be used, else why not (a velocity of 0 would divide by zero).
std::string CheckBathyParms(const BathyParms& parms);
// The year of a record's year field: 0 (or none) the current year, 1 to 99 by the two-digit pivot
// (69-99 in the 1900s, 0-68 in the 2000s), 100 and above as written.
int RecordYear(int value, int currentYear);
// Beside the input: the display name's base name with "_corrected", then its extension.
std::string CorrectedOutputName(const std::string& input, const std::string& displayName);

// The tide file as the external-process window describes it: a time-or-SP data file whose value is
// the tide height, read by the external-data reader, so every format that window offers is taken.
// The format must give a time. What the reader reports goes to `errors`; false when no tide was read.
bool ReadTides(const Domain::ExdatParms& file, std::vector<TideRecord>& tides, std::vector<std::string>& errors);
// The corrections chosen in the window's tide and bathymetric correction mode.
BathyParms BathyParmsFrom(const Domain::ExprocParms& parms);

// Corrects each file in order. The revision is the remembered answer when set, else detected, else
// asked (a cancelled question ends the run). A value that does not fit its field rejects the file
// with an error naming the file and line; nothing is written for it. An output that is there is
// replaced only when mayReplace allows.
BathyRunResult CorrectSPSFiles(const std::vector<std::string>& files, const BathyParms& parms,
                               const std::vector<TideRecord>& tides, const RevisionAsker& ask,
                               const ReplaceAsker& mayReplace, Domain::SPS::IReadProgress* progress);

// The closing message; `warning` tells whether records went without a tide value.
std::string BathyRunMessage(const BathyRunResult& result, bool& warning);

}  // namespace MainUtil
