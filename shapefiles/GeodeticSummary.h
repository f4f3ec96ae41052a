#pragma once
// Summaries of a coordinate reference system as a ".prj" text carries it. They live here, below
// domain/, because the shapefile units fill and read them; the layers above include this file too.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Domain {

struct EntitySummary {
    std::int32_t code = 0;  // EPSG code; 0 when unknown
    std::string name;
};

struct ParmSummary {
    EntitySummary parameter;  // EPSG parameter code and name
    std::string value;        // exactly as it goes into a ".prj" text
    std::int32_t uom_code = 0;  // EPSG unit of the value: 9102 degree, 9201 unity, 9001 metre, or 0
};

struct SpheroidSummary {
    EntitySummary spheroid;
    double semi_major_axis = 0.0;  // metres
    double inverse_flattening = 0.0;  // 0 for a sphere
};

struct PmSummary {
    EntitySummary prime_meridian;
    double longitude = 0.0;  // degrees east of Greenwich, as both dialects write it whatever their unit
};

struct ProjectionSummary {
    bool has_geographic = false;
    bool has_projection = false;
    EntitySummary projected_crs;
    EntitySummary geographic_crs;
    EntitySummary datum;
    SpheroidSummary spheroid;
    PmSummary prime_meridian;
    // dx, dy, dz (metres), rx, ry, rz (radians), ds (parts per million).
    std::array<double, 7> to_wgs84{};
    EntitySummary projection_method;  // EPSG method code and projection name
    std::vector<ParmSummary> parameters;  // in text order
    double linear_unit_factor = 1.0;  // metres per linear unit
};

}  // namespace Domain
