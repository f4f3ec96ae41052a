#pragma once
// The value checker's view of the dataset value tables: the one release list, the current release
// and the value baseline, and the rules that a baseline keeps.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "epsg/db/EPSGValueBaselines.h"
#include "epsg/db/EPSGVersions.h"

namespace Domain::EPSG::ValueChecker {

inline std::span<const EPSGVersion> Versions() { return EPSGVersions(); }
inline std::string_view CurrentVersion() { return CurrentEPSGVersion(); }
inline std::span<const ValueBaseline> Baselines() { return ValueBaselines(); }

// What breaks the pairing rules in the rows: an odd row count, a pair whose keys differ, a version
// that is not in the release list, or a later version that does not follow the earlier one directly.
// One text per fault, naming the row index; empty when the rows keep the rules.
std::vector<std::string> CheckBaselines(std::span<const ValueBaseline> rows,
                                        std::span<const EPSGVersion> versions = EPSGVersions());

}  // namespace Domain::EPSG::ValueChecker
