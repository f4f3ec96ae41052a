/*
 * Checks a stored result's point positions against its line, and picks report paths so that two
 * owners do not end up writing one file.
 */
#include "reports/ReportFileNames.h"

#include "app/PathUtils.h"
#include "app/StringUtils.h"

namespace App {

bool ResultFitsLine(const qc_results_struct& result, const qc_line_struct& line) {
    for (std::int32_t position : result.point_indexes)
        if (position < 0 || static_cast<std::size_t>(position) >= line.points.size()) return false;
    return true;
}

std::string FileNameRegistry::Claim(const std::string& path, const std::string& owner) {
    const std::string key = owner + "\n" + path;
    if (auto it = claimed.find(key); it != claimed.end()) return it->second;
    std::string candidate = path;
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot in a folder name is no extension: "v1.2/line" becomes "v1.2/line_2", while
    // "a/line.csv" becomes "a/line_2.csv".
    const std::size_t cut = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : path.size();
    // A path this owner already holds also ends the search, even when it was claimed for another
    // wanted name.
    for (int n = 2; owners.count(candidate) && owners[candidate] != owner; ++n)
        candidate = path.substr(0, cut) + "_" + std::to_string(n) + path.substr(cut);
    owners[candidate] = owner;
    claimed[key] = candidate;
    return candidate;
}

}  // namespace App
