#pragma once
// Names of the files the QC reports write. Parts that come from survey data (line names, codes,
// file names) are made safe with QC::SafeFileNamePart, so that a name never leaves its report folder;
// two writers that would write the same name in one run are told apart.
#include <map>
#include <string>

#include "domain/QCRecords.h"

namespace App {

// Whether every position of the result's point list names a point of the line; a result that was
// stored for another state of the line must not be read past its points.
bool ResultFitsLine(const qc_results_struct& result, const qc_line_struct& line);

// Hands out each path once per run: a path asked for again by another owner gets "_2", "_3" ...
// before its extension; the same owner always gets the same path back.
class FileNameRegistry {
public:
    std::string Claim(const std::string& path, const std::string& owner);

private:
    std::map<std::string, std::string> owners;       // path -> owner
    std::map<std::string, std::string> claimed;      // owner + "\n" + wanted path -> path handed out
};

}  // namespace App
