#pragma once
// The plain description of a projected CRS that the projection classes are built on: everything a
// projection needs of the CRS, its conversion, base datum, ellipsoid, prime meridian and axis unit,
// already reduced to numbers in base units. Filling it from the EPSG entities is the job of one
// thin adapter; the classes never look at the entities themselves.
#include <cstdint>
#include <string>
#include <vector>

namespace Domain::EPSG {

// One parameter value of the conversion, in its base unit (radians, metres or unity).
struct ProjectionParameterValue {
    std::int32_t code = 0;  // EPSG parameter code, e.g. 8801
    double value = 0.0;
};

struct ProjectionDefinition {
    std::int32_t crsCode = 0;
    std::string crsName;
    bool isProjected = true;

    // The projection conversion and its method; a missing link is reported in this order.
    bool hasConversion = true;
    std::string conversionName;
    bool hasMethod = true;
    std::int32_t methodCode = 0;
    std::string methodName;
    bool hasBaseCRS = true;
    bool hasDatum = true;
    bool hasEllipsoid = true;
    bool hasPrimeMeridian = true;

    // Ellipsoid in metres; any two of semi-major axis, semi-minor axis and inverse flattening
    // define it (0 = not given). A sphere has equal axes.
    double semiMajorAxis = 0.0;
    double semiMinorAxis = 0.0;
    double inverseFlattening = 0.0;

    // Greenwich longitude of the prime meridian, radians east.
    double primeMeridian = 0.0;

    // The conversion's parameter values in list order (a code met twice keeps the later value).
    std::vector<ProjectionParameterValue> parameters;

    // Metres per unit of the CRS's first axis; 0 when the axis has no unit (grid values in metres).
    double axisUnitToMetres = 0.0;

    // The CRS's axes point west or south: its easting counts westwards, its northing southwards.
    bool westAxis = false;
    bool southAxis = false;
};

}  // namespace Domain::EPSG
