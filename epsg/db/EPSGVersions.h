#pragma once
// The releases of the EPSG Geodetic Parameter Dataset that the program knows, oldest first, and the
// current one. Generated at build time from epsg/db/seed/dataset_versions.tsv. The dataset version
// of an open database is read from that database, not from here.
#include <span>
#include <string_view>

namespace Domain::EPSG {

struct EPSGVersion {
    std::string_view version_number;  // "8.0", "9.8.15", "10.003"
    double version_date;              // the release day: days since 1899-12-30, no time of day
};

// Dates and versions both rise strictly from row to row.
std::span<const EPSGVersion> EPSGVersions();
// The version of the last release, "12.007".
std::string_view CurrentEPSGVersion();

// Compares two version texts part by part as whole numbers ("9.8.9" < "9.8.11" < "10.003"); a
// version that is a leading part of the other comes first ("9.8" < "9.8.2"). Negative, 0 or positive.
// A part that is not a number counts as 0.
int CompareEPSGVersions(std::string_view a, std::string_view b);

// The row of the version, or null when it is not a listed release.
const EPSGVersion* FindEPSGVersion(std::string_view version_number);

}  // namespace Domain::EPSG
