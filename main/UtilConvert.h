#pragma once
// The Utilities menu's file conversions: SPS points to shapefiles, SPS to P1/90, P1/90 to SPS, and
// the batch upgrade of SPS 1.0 files to 2.1. One output per input, beside it; the record work is the
// domain's converters.
#include "main/UtilCommon.h"
#include "shapefiles/GeodeticSummary.h"

#include <string>
#include <vector>

namespace MainUtil {

enum ConversionKind : int { CONVERT_TO_SHAPEFILE = 0, CONVERT_SPS_TO_P190 = 1, CONVERT_P190_TO_SPS = 2 };

// line.s01 gives line.s01.shp; line.s01 gives line.P190; a P1/90 input is the base whose extension
// the converter replaces by ".s01" or ".r01" (and ".r02").
std::string ShapefileOutputName(const std::string& input);
std::string P190OutputName(const std::string& input);
std::string P190ToSPSOutputBase(const std::string& input);
// The files a P1/90 to SPS conversion of the input may write.
std::vector<std::string> P190ToSPSOutputs(const std::string& input);

// Converts each file in order. SPS inputs settle their revision first (a cancelled question stops the
// run); a P1/90 input whose output would be written over it is refused, and an output that is there
// is replaced only when mayReplace allows. `recordCodes`: the P1/90 record types to convert;
// `projection`: the CRS of the points, whose ".prj" goes beside each shapefile (none when null or
// naming no system). A failure names the file that could not be read or written, and why.
RunResult ConvertFiles(int kind, const std::vector<std::string>& files, const std::string& recordCodes,
                       const RevisionAsker& ask, const ReplaceAsker& mayReplace, Domain::SPS::IReadProgress* progress,
                       const Domain::ProjectionSummary* projection = nullptr);
// Where an export to shapefiles put its files: each shapefile, and what goes with it.
std::string ShapefilesWrittenText(const std::vector<std::string>& written, bool withPrj);
// What an SPS file giving the `given` point attributes loses when a P1/90 to SPS output that gives
// only `kept` replaces it: "Its point depth and uphole time are lost: ..."; empty when nothing.
std::string P190LossText(const std::vector<int>& given, const std::vector<int>& kept);
// The warning shown once after a run that had a failure.
const char* ConversionWarning(int kind);

// ---- SPS 1.0 to 2.1 ---------------------------------------------------------------------------

// LINE7.s01 gives LINE7_Rev2..s01.
std::string Rev2OutputName(const std::string& input);

// "start,length" as typed: false when the text holds no comma. Numbers that are not there read 0.
bool ParseLineNumberPosition(const std::string& text, int& start, int& length);

struct Rev2File {
    std::string Path;
    int Revision = -1;    // settled: 1 or 2
    char FirstType = 0;   // 'S', 'R', 'X' or 0
    std::string Types;    // the data record types the file holds, of "SRX", in the order met
};

// The revisions and first record types of the files, the unknown ones asked in order; false when
// the user cancelled a question (nothing is to be converted then).
bool SettleRev2Files(const std::vector<std::string>& files, const RevisionAsker& ask, std::vector<Rev2File>& out);
// Which positions the batch needs: the source one for files that start with or hold source or
// relation records, the receiver one for receiver or relation records; a file of several kinds
// needs both, or its other lines could get no number.
void NeededPositions(const std::vector<Rev2File>& files, bool& source, bool& receiver);

struct Rev2Positions {
    int SourceStart = 0, SourceLength = 0;
    int ReceiverStart = 0, ReceiverLength = 0;
};

// Converts the revision 1.0 files; one report line per file ("%-48s %s": name, outcome). "OK" only
// when every line got its number; lines in which the position holds none are named, and a file in
// which no line has one is an error and not written.
RunResult ConvertSPS10Batch(const std::vector<Rev2File>& files, const Rev2Positions& positions,
                            std::vector<std::string>& report, const ReplaceAsker& mayReplace,
                            Domain::SPS::IReadProgress* progress);

}  // namespace MainUtil
