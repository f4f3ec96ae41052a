// The check settings taken from the project, and the point codes of the loaded files.
#include "scan/Integrity.h"

#include "domain/SPSFileData.h"
#include "project/ProjectParms.h"
#include "scan/IntegrityParts.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Scan {

using namespace IntegrityParts;

namespace {

// The value as it reads back from its text form.
double RoundTrip(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", value);
    return std::strtod(text, nullptr);
}

}  // namespace

integrity_settings IntegritySettings(const proj_parms_struct& p) {
    integrity_settings s;
    s.CheckTimeIncrement = p.Check_Time_Increment;
    s.CheckPointIncrement = p.Check_Point_Increment;
    s.CheckIndexIncrement = p.Check_Index_Increment;
    s.CheckFirstIndex = p.Check_First_Index;
    s.CheckLineIncrement = p.Check_Line_Increment;
    s.CheckInstrumentCodes = p.Check_Instrument_Codes;
    s.CountValidKilledPoints = p.Count_Valid_Killed_Points;
    s.ListIndexRanges = p.List_Index_Ranges;
    s.ListMissingPoints = p.List_Missing_Points;
    s.NumComponents = p.Num_Components;
    s.KilledCodes = p.Killed_Codes;
    s.KilledIndexes = p.Killed_Indexes;
    s.SourceIncrement = std::fabs(RoundTrip(p.Sp_Inc));
    s.StationIncrement = std::fabs(RoundTrip(p.Rx_Inc));
    s.LineIncrement = RoundTrip(p.Rline_Inc);
    return s;
}

std::vector<std::string> CollectCodes(const std::vector<TFileData*>& files) {
    std::vector<std::string> codes;
    // Neighbouring points mostly share their code: only a change of code needs a look at the list.
    std::string_view previous;
    for (const TFileData* file : files) {
        if (!file) continue;
        for (const TLineData& line : file->lines)
            for (const point_struct& point : line.points) {
                const std::string_view code = point.pointCode.view();
                if (!codes.empty() && code == previous) continue;
                if (!InList(codes, code)) codes.push_back(point.pointCode.str());
                previous = code;
            }
    }
    return codes;
}

}  // namespace Scan
