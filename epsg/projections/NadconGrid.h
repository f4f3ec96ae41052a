#pragma once
// The 96-byte header of a NADCON grid-shift file (".las", ".los") and the bounds it gives; the
// grid records behind it are never read.
#include <cstdint>
#include <string>

namespace Domain::EPSG {

struct NadconGridHeader {
    bool valid = false;
    char identifier[57] = {};
    char program[9] = {};
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    std::int32_t zCount = 0;
    float minX = 0;  // longitude of the first column, degrees
    float dx = 0;
    float minY = 0;  // latitude of the first row, degrees
    float dy = 0;
    float angle = 0;

    // Bounds in degrees, to 2 decimals; the last row and column are the last grid nodes.
    double GetNorthLatitude() const;
    double GetSouthLatitude() const;
    double GetEastLongitude() const;
    double GetWestLongitude() const;
};

// The standard grid areas: file base names and display names, and the name patterns of an
// area's pair of files (folder, base name).
inline constexpr const char* NADCON_GRID_FILES[8] = {"conus",  "hawaii", "prvi",   "stlrnc",
                                                     "stgeorge", "stpaul", "alaska", " "};
inline constexpr const char* NADCON_GRID_NAMES[8] = {"Conus",        "Hawaii",      "P.R. and V.I.", "St. Laurence I.",
                                                     "St. George I.", "St. Paul I.", "Alaska",        " "};
inline constexpr const char* NADCON_LAS_PATTERN = "%s\\%s.las";
inline constexpr const char* NADCON_LOS_PATTERN = "%s\\%s.los";

// Fills the header from the file; valid only when the whole header was read and its counts and
// spacings make a grid. A missing, unreadable or short file leaves it invalid.
void ReadNadconGridHeader(NadconGridHeader& header, const std::string& path);

}  // namespace Domain::EPSG
