#pragma once
// The value checker's view of the dataset value tables: the one release list, the current release
// and the value baseline.
#include <span>
#include <string_view>

#include "epsg/db/EPSGValueBaselines.h"
#include "epsg/db/EPSGVersions.h"

namespace Domain::EPSG::ValueChecker {

inline std::span<const EPSGVersion> Versions() { return EPSGVersions(); }
inline std::string_view CurrentVersion() { return CurrentEPSGVersion(); }
inline std::span<const ValueBaseline> Baselines() { return ValueBaselines(); }

}  // namespace Domain::EPSG::ValueChecker
