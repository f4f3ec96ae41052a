/*
 * Checks the form of a table of value changes: rows go in pairs of one key whose releases are
 * neighbours in the given list. Every fault found is returned as a sentence, and the values
 * themselves are not compared.
 */
#include "epsg/db/EPSGValueChecker.h"

namespace Domain::EPSG::ValueChecker {

namespace {

// The index of the version in the list, or -1.
int IndexOf(std::span<const EPSGVersion> versions, std::string_view version) {
    for (std::size_t i = 0; i < versions.size(); ++i)
        if (versions[i].version_number == version)
            return static_cast<int>(i);
    return -1;
}

bool SameKey(const ValueBaseline& a, const ValueBaseline& b) {
    return a.table_name == b.table_name && a.field_name == b.field_name && a.object_code == b.object_code &&
           a.method_code == b.method_code && a.parameter_code == b.parameter_code;
}

}  // namespace

std::vector<std::string> CheckBaselines(std::span<const ValueBaseline> rows, std::span<const EPSGVersion> versions) {
    std::vector<std::string> faults;
    if (rows.size() % 2 != 0)
        faults.push_back(std::to_string(rows.size()) + " rows do not form pairs");
    // With 5 rows the pairs 0-1 and 2-3 are checked; row 4 shows only in the count fault above.
    for (std::size_t i = 0; i + 1 < rows.size(); i += 2) {
        const ValueBaseline& earlier = rows[i];
        const ValueBaseline& later = rows[i + 1];
        const std::string at = "rows " + std::to_string(i) + " and " + std::to_string(i + 1) + ": ";
        if (!SameKey(earlier, later))
            faults.push_back(at + "the keys differ");
        const int from = IndexOf(versions, earlier.version_number);
        const int to = IndexOf(versions, later.version_number);
        // This test must come first: an unlisted earlier version gives -1, and -1 + 1 = 0 would
        // pass as the neighbour before the oldest release.
        if (from < 0 || to < 0)
            faults.push_back(at + "a version is not a listed release");
        else if (to != from + 1)
            faults.push_back(at + std::string(later.version_number) + " does not directly follow " +
                             std::string(earlier.version_number));
    }
    return faults;
}

}  // namespace Domain::EPSG::ValueChecker
