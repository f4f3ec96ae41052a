/*
 * Fills and classifies geodetic records: setters cut names to fixed widths and convert units on
 * entry, so the predicates and other readers work on stored values without converting again.
 */
#include "domain/UkooaEntities.h"

#include "app/MathUtils.h"
#include "app/StringUtils.h"
#include "domain/SharedRecords.h"

#include <cmath>

namespace Domain {

namespace {

// Pi / (180 * 3600), to eight significant digits.
constexpr double ArcSecondToRadian = 4.8481368e-6;

bool NameIsOneOf(const std::string& name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

}  // namespace

// Trims only the returned copy; operator== still compares datumName as stored, padding included.
std::string datum_struct::GetDatumName() const { return Utils::Trim(datumName); }

void datum_struct::SetDatumName(std::string_view name) { datumName = CutText(name, MaxDatumName); }

void datum_struct::SetSpheroidName(std::string_view name) { spheroidName = CutText(name, MaxSpheroidName); }

bool datum_struct::IsGeodetic() const {
    // The match is exact and case-sensitive, so an empty or unlisted name counts as geodetic.
    return !NameIsOneOf(spheroidName, {"COMPOUND", "VERTICAL", "ENGINEERING", "GEOCENTRIC"});
}

bool datum_struct::IsWGS84() const {
    // Six decimals separate the ellipsoids: WGS 84's 298.257223563 rounds to 298.257224, GRS 80's
    // 298.257222101 to 298.257222.
    return NameIsOneOf(GetDatumName(), {"WGS84", "WGS 84", "WGS-84", "WGS_84", "WGS/84", "WGS\\84"}) &&
           semiMajorAxis == 6378137.0 && std::fabs(Utils::RoundTo(inverseFlattening, 6) - 298.257224) < 1e-6;
}

bool datum_struct::IsNAD83() const {
    // At five decimals both ellipsoids give 298.25722, so the name decides.
    return NameIsOneOf(GetDatumName(), {"NAD83", "NAD 83", "NAD-83", "NAD_83", "NAD/83", "NAD\\83"}) &&
           semiMajorAxis == 6378137.0 && std::fabs(Utils::RoundTo(inverseFlattening, 5) - 298.25722) < 1e-5;
}

void datum_struct::SetRotationX(double seconds) { rotationX = seconds * ArcSecondToRadian; }
void datum_struct::SetRotationY(double seconds) { rotationY = seconds * ArcSecondToRadian; }
void datum_struct::SetRotationZ(double seconds) { rotationZ = seconds * ArcSecondToRadian; }

// 1.2 ppm becomes 1.0000012; ten decimals resolve 0.0001 ppm.
void datum_struct::SetScalePpm(double ppm) { scale = Utils::RoundTo(1.0 + ppm / 1e6, 10); }

std::string projection_struct::GetName() const { return Utils::Trim(projectionName); }

void projection_struct::SetName(std::string_view name) { projectionName = CutText(name, MaxProjectionName); }

void height_struct::SetName(std::string_view name) { heightName = CutText(name, MaxHeightName); }

}  // namespace Domain
