#pragma once
// Geodetic parameters in the UKOOA style, as the CRS import turns them into EPSG entities: a datum
// with its spheroid and its shift to WGS 84, a map projection, and a height reference. Names are
// cut to the widths of the fixed fields the records had in their exchange form.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Domain {

struct datum_struct {
    static constexpr std::size_t MaxDatumName = 18;
    static constexpr std::size_t MaxSpheroidName = 19;

    std::string datumName;
    // "COMPOUND", "VERTICAL", "ENGINEERING" or "GEOCENTRIC" for references that are no geodetic datum.
    std::string spheroidName;
    double semiMajorAxis = 0.0;
    double inverseFlattening = 0.0;
    // 0: the shift takes the datum to WGS 84; else WGS 84 to the datum.
    std::int32_t shiftDirection = 0;
    std::int32_t transformationKind = 0;
    double shiftX = 0.0, shiftY = 0.0, shiftZ = 0.0;
    // Radians.
    double rotationX = 0.0, rotationY = 0.0, rotationZ = 0.0;
    // 1 + parts per million / 1e6.
    double scale = 1.0;

    std::string GetDatumName() const;
    void SetDatumName(std::string_view name);
    void SetSpheroidName(std::string_view name);
    bool IsGeodetic() const;
    bool IsWGS84() const;
    bool IsNAD83() const;
    // Arc-seconds.
    void SetRotationX(double seconds);
    void SetRotationY(double seconds);
    void SetRotationZ(double seconds);
    void SetScalePpm(double ppm);

    bool operator==(const datum_struct&) const = default;
};

// Projection type codes.
enum : std::int32_t {
    ProjUtmNorth = 1,
    ProjUtmSouth = 2,
    ProjTransverseMercator = 3,
    ProjTransverseMercatorSouth = 4,
    ProjLambert1SP = 5,
    ProjLambert2SP = 6,
    ProjMercator = 7,
    ProjCassini = 8,
    ProjObliqueMercator = 9,
    ProjPolarStereographic = 10,
    ProjNewZealandMapGrid = 11,
    ProjAmericanPolyconic = 13,
};

struct projection_struct {
    static constexpr std::size_t MaxProjectionName = 59;

    std::string projectionName;
    std::int32_t projectionType = ProjUtmNorth;
    // Metres per grid unit.
    double unitFactor = 0.0;
    // 1-based; 0 for none.
    std::int32_t zone = 0;
    // Angles in radians, offsets in grid units.
    double latitudeOfOrigin = 0.0;
    double longitudeOfOrigin = 0.0;
    double falseNorthing = 0.0;
    double falseEasting = 0.0;
    double scaleFactor = 1.0;
    double standardParallel1 = 0.0;
    // Oblique Mercator: latitude of the projection centre.
    double standardParallel2 = 0.0;
    // Oblique Mercator only: centre longitude, azimuth of the initial line, rectified-to-skew angle.
    double centreLongitude = 0.0;
    double azimuth = 0.0;
    double skewAngle = 0.0;
    // Mercator, oblique Mercator and polar stereographic: 0 or 1.
    std::int32_t variant = 0;
    // Oblique Mercator: 1 = false origin at the natural origin, 0 = at the projection centre.
    std::int32_t originVariant = 0;

    std::string GetName() const;
    void SetName(std::string_view name);

    bool operator==(const projection_struct&) const = default;
};

struct height_struct {
    static constexpr std::size_t MaxHeightName = 24;

    std::string heightName;
    std::int32_t heightCode = 0;

    void SetName(std::string_view name);

    bool operator==(const height_struct&) const = default;
};

}  // namespace Domain
