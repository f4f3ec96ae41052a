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

}  // namespace Domain::EPSG
