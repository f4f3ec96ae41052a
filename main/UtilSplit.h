#pragma once
// Cutting SPS files into pieces by line name, point index or point code. The pieces of an input go
// into the folder named as the input without its extension followed by "_lines"; each piece starts
// with the header records of its input.
#include "main/UtilCommon.h"

#include <string>
#include <vector>

namespace MainUtil {

enum SplitMode : int { SPLIT_BY_LINE_NAME = 0, SPLIT_BY_POINT_INDEX = 1, SPLIT_BY_POINT_CODE = 2 };

// The split value of a data record in the columns of the revision (trimmed for a line name, blanks
// kept for a code).
std::string SplitValue(int mode, int revision, std::string_view record);
// A split value as a part of a file name: "/", "\", ".." and control characters become "_", so the
// piece stays inside its folder.
std::string SafeNamePart(const std::string& value);
// D/LINE7.s01 gives D/LINE7_lines.
std::string PieceFolder(const std::string& input);

struct SplitRunResult : RunResult {
    std::vector<std::string> Pieces;  // every piece written, in order
};

// Splits the files in order, each on its own. By line name, a piece is made new at every change
// of the line (NAME.n.ext, n the first number not yet taken in the folder). By index or code, all
// records of a value go to one piece (BASE.value.ext), which a rerun replaces when mayReplace
// allows; a piece kept drops its records. The revision is settled per file; a cancelled question
// ends the run. Pieces are written atomically.
SplitRunResult SplitSPSFiles(int mode, const std::vector<std::string>& files, const RevisionAsker& ask,
                             const ReplaceAsker& mayReplace, Domain::SPS::IReadProgress* progress);

}  // namespace MainUtil
