/*
 * Turns a geodetic parameter text file, where each value has a fixed line number, into a datum, a
 * projection and a height definition. Read loads the text into lines_, has ShapeProblem judge it,
 * and then fills the three structs through the Line helpers, which all look values up in lines_.
 * Which projection parameters are expected, and where, comes from tables chosen by projection type
 * and variant; the check and the reading share these tables, so both look at the same lines. The
 * type and variant must therefore be stored in the projection before its parameters are read.
 */
#include "domain/GeoFileReader.h"

#include "app/AngleUtils.h"
#include "app/StringUtils.h"
#include "app/VectorUtils.h"

#include <array>
#include <cmath>
#include <climits>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <limits>
#include <span>

namespace Domain {

namespace {

// Line numbers of the file, from 0.
enum Line : int {
    ShiftXLine = 1,
    ShiftYLine,
    ShiftZLine,
    RotationXLine,
    RotationYLine,
    RotationZLine,
    ScaleLine,
    SemiMajorAxisLine,
    InverseFlatteningLine,
    DirectionLine,
    DatumNameLine,
    SpheroidLine,
    ProjectionTypeLine = 14,
    UnitFactorLine,
    ZoneLine,
    HeightCodeLine,
    HeightNameLine,
    ProjectionNameLine,
};

// The item is the wording used in error messages. Entries must stay in line order: ShapeProblem
// reports the first one missing and ends its number check at the first entry past the inverse
// flattening.
struct ItemLine {
    int line;
    const char* item;
};

// Every line that is read whatever the projection, in line order.
constexpr ItemLine CommonLines[] = {
    {ShiftXLine, "X shift"},
    {ShiftYLine, "Y shift"},
    {ShiftZLine, "Z shift"},
    {RotationXLine, "X rotation"},
    {RotationYLine, "Y rotation"},
    {RotationZLine, "Z rotation"},
    {ScaleLine, "scale difference"},
    {SemiMajorAxisLine, "semi-major axis"},
    {InverseFlatteningLine, "inverse flattening"},
    {DirectionLine, "shift direction"},
    {DatumNameLine, "datum name"},
    {SpheroidLine, "spheroid index"},
    {ProjectionTypeLine, "projection type"},
    {UnitFactorLine, "unit factor"},
    {ZoneLine, "zone"},
    {HeightCodeLine, "height code"},
    {HeightNameLine, "height name"},
    {ProjectionNameLine, "projection name"},
};

using P = projection_struct;

// One projection parameter line: an angle, a real, or a 0/1 selector (anything else reads 0).
struct ParmLine {
    int line;
    char kind;  // 'A', 'R' or 'I'
    // Set for kinds 'A' and 'R' and null for 'I', the reverse of selector. The reading picks the
    // pointer by kind alone, so build entries with the helpers A, R and I, which keep the pair
    // consistent.
    double P::*real;
    std::int32_t P::*selector;
    const char* item;
};

constexpr ParmLine A(int line, double P::*m, const char* item) { return {line, 'A', m, nullptr, item}; }
constexpr ParmLine R(int line, double P::*m, const char* item) { return {line, 'R', m, nullptr, item}; }
constexpr ParmLine I(int line, std::int32_t P::*m, const char* item) { return {line, 'I', nullptr, m, item}; }

constexpr ParmLine TransverseMercatorLines[] = {
    A(20, &P::longitudeOfOrigin, "longitude of origin"), A(21, &P::latitudeOfOrigin, "latitude of origin"),
    R(22, &P::falseEasting, "false easting"),            R(23, &P::falseNorthing, "false northing"),
    R(24, &P::scaleFactor, "scale factor")};
constexpr ParmLine Lambert1Lines[] = {
    A(20, &P::standardParallel1, "standard parallel"), A(22, &P::longitudeOfOrigin, "longitude of origin"),
    R(23, &P::falseEasting, "false easting"),          R(24, &P::falseNorthing, "false northing"),
    R(26, &P::scaleFactor, "scale factor")};
constexpr ParmLine Lambert2Lines[] = {
    A(20, &P::standardParallel1, "first standard parallel"),
    A(21, &P::standardParallel2, "second standard parallel"),
    A(22, &P::longitudeOfOrigin, "longitude of origin"),
    R(23, &P::falseEasting, "false easting"),
    R(24, &P::falseNorthing, "false northing"),
    A(25, &P::latitudeOfOrigin, "latitude of origin"),
    R(26, &P::scaleFactor, "scale factor")};
constexpr ParmLine MercatorALines[] = {
    R(20, &P::scaleFactor, "scale factor"), R(22, &P::falseEasting, "false easting"),
    R(23, &P::falseNorthing, "false northing"), A(24, &P::longitudeOfOrigin, "longitude of origin")};
constexpr ParmLine MercatorBLines[] = {
    A(21, &P::latitudeOfOrigin, "latitude of origin"), R(22, &P::falseEasting, "false easting"),
    R(23, &P::falseNorthing, "false northing"), A(24, &P::longitudeOfOrigin, "longitude of origin")};
constexpr ParmLine ObliqueMercatorLines[] = {
    A(20, &P::standardParallel2, "centre latitude"),  A(21, &P::centreLongitude, "centre longitude"),
    A(22, &P::skewAngle, "skew angle"),               A(23, &P::azimuth, "azimuth"),
    I(29, &P::originVariant, "origin variant"),       R(30, &P::falseEasting, "false easting"),
    R(31, &P::falseNorthing, "false northing"),       R(32, &P::scaleFactor, "scale factor")};
// The last entry overwrites the variant that Read took from the zone line. That is harmless to the
// table choice, as this type uses the same table for every variant.
constexpr ParmLine PolarStereographicLines[] = {
    A(20, &P::latitudeOfOrigin, "latitude of origin"), R(21, &P::scaleFactor, "scale factor"),
    A(22, &P::longitudeOfOrigin, "longitude of origin"), R(23, &P::falseEasting, "false easting"),
    R(24, &P::falseNorthing, "false northing"),         I(25, &P::variant, "variant")};
constexpr ParmLine NewZealandLines[] = {
    A(20, &P::longitudeOfOrigin, "longitude of origin"), A(21, &P::latitudeOfOrigin, "latitude of origin"),
    R(22, &P::falseEasting, "false easting"), R(23, &P::falseNorthing, "false northing")};
constexpr ParmLine CassiniLines[] = {
    A(20, &P::longitudeOfOrigin, "longitude of origin"), A(21, &P::latitudeOfOrigin, "latitude of origin"),
    R(22, &P::falseEasting, "false easting"), R(23, &P::falseNorthing, "false northing")};
constexpr ParmLine PolyconicLines[] = {
    A(20, &P::latitudeOfOrigin, "latitude of origin"), A(21, &P::longitudeOfOrigin, "longitude of origin"),
    R(22, &P::falseEasting, "false easting"), R(23, &P::falseNorthing, "false northing")};

// The parameter lines of a type, in line order; none for the types that take no parameters.
std::span<const ParmLine> ParameterLines(std::int32_t type, std::int32_t variant) {
    // The variant matters for Mercator and oblique Mercator alone. An empty span means that no
    // parameter line is required or read, which also covers unknown types and, for those two,
    // variants without a table.
    switch (type) {
    case ProjUtmNorth:
    case ProjUtmSouth:
    case ProjTransverseMercator:
    case ProjTransverseMercatorSouth:
        return TransverseMercatorLines;
    case ProjCassini:
        return CassiniLines;
    case ProjLambert1SP:
        return Lambert1Lines;
    case ProjLambert2SP:
        return Lambert2Lines;
    case ProjMercator:
        if (variant == 0) return MercatorALines;
        if (variant == 1) return MercatorBLines;
        return {};
    case ProjObliqueMercator:
        if (variant == 1) return ObliqueMercatorLines;
        return {};
    case ProjPolarStereographic:
        return PolarStereographicLines;
    case ProjNewZealandMapGrid:
        return NewZealandLines;
    case ProjAmericanPolyconic:
        return PolyconicLines;
    default:
        return {};
    }
}

// Line 14 holds the type as a 0-based index; line 16 the zone as one.
std::int32_t TypeFromIndex(std::int32_t index) { return index < 0 ? 1 : index == INT32_MAX ? index : index + 1; }
// INT32_MAX is passed through because adding 1 would overflow. A line holding 30 gives zone 31,
// and a negative one gives 0.
std::int32_t ZoneFromIndex(std::int32_t index) { return index < 0 ? 0 : index == INT32_MAX ? index : index + 1; }
// Taken from the same line as the zone but without the shift: a line holding 1 means zone 2 and
// variant 1, and the projection type decides which of them counts.
std::int32_t VariantFromIndex(std::int32_t index) { return index < 0 ? 0 : index; }

// The position is the index stored in the file, so entries must not be reordered or merged: index
// 27 is WGS 84, and the name repeated at 40 and 41 keeps the later ones in place. With fewer names
// than SpheroidCount the tail would be null pointers, which must not be turned into strings.
const std::array<const char*, GeoFileReader::SpheroidCount> SpheroidNames = {
    "CGCS2000",
    "Airy 1830",
    "Airy Modified 1849",
    "Australian National Spheroid",
    "Bessel 1841",
    "Bessel Modified",
    "Bessel Namibia",
    "Clarke 1858",
    "Clarke 1866",
    "Clarke 1866 Michigan",
    "Clarke 1880 (Benoit)",
    "Clarke 1880 (IGN)",
    "Clarke 1880 (RGS)",
    "Clarke 1880 (Arc)",
    "Clarke 1880 (SGA 1922)",
    "Everest 1830 (1937 Adjustment)",
    "Everest 1830 (1967 Definition)",
    "Everest 1830 Modified",
    "GRS 1980",
    "Helmert 1906",
    "Indonesian National Spheroid",
    "International 1924",
    "Krassowsky 1940",
    "NWL 9D",
    "Plessis 1817",
    "Struve 1860",
    "War Office",
    "WGS 84",
    "GEM 10C",
    "OSU86F",
    "OSU91A",
    "Clarke 1880",
    "Sphere",
    "GRS 1967",
    "Average Terrestrial System 1977",
    "Everest (1830 Definition)",
    "WGS 72",
    "Everest 1830 (1962 Definition)",
    "Everest 1830 (1975 Definition)",
    "Bessel Namibia (GLM)",
    "GRS 1980 Authalic Sphere",
    "GRS 1980 Authalic Sphere",
    "IAG 1975",
    "GRS 1967 Modified",
    "Danish 1876",
    "Clarke 1866 Authalic Sphere",
    "Hough 1960",
    "PZ-90",
    "Clarke 1880 (international foot)",
    "Everest 1830 (RSO 1969)",
    "International 1924 Authalic Sphere",
    "Hughes 1980",
    "Popular Visualisation Sphere",
    "International",
};

// Users count the lines of a file from 1.
std::string Missing(const char* item, int line) {
    return std::string("the ") + item + " (line " + std::to_string(line + 1) + ") is missing";
}

}  // namespace

// An index outside the table gives an empty name rather than an error.
std::string GeoFileReader::SpheroidName(int index) {
    if (index < 0 || index >= SpheroidCount) return {};
    return SpheroidNames[static_cast<std::size_t>(index)];
}

// A line past the end reads as empty text, so the helpers below need no bounds check of their own.
// Telling a missing line from a blank one is left to ShapeProblem.
std::string GeoFileReader::LineText(int line) const {
    if (line < 0 || static_cast<std::size_t>(line) >= lines_.size()) return {};
    return lines_[static_cast<std::size_t>(line)];
}

// Text that is not a number gives the fallback 0, without an error.
double GeoFileReader::LineReal(int line) const { return Utils::ToDoubleTrimmed(LineText(line), 0.0); }

std::int32_t GeoFileReader::LineInt(int line) const { return Utils::ToIntTrimmed(LineText(line), 0); }

double GeoFileReader::LineAngle(int line) const { return Utils::ParseDMSTextToRadians(LineText(line)); }

// Expects projectionType and variant to be set already. Members that the chosen table does not
// list are left as they were. The table is picked once, before the loop, so an entry that writes
// the variant cannot change the lines being walked.
void GeoFileReader::ReadProjectionParameters(projection_struct& projection) const {
    for (const ParmLine& p : ParameterLines(projection.projectionType, projection.variant)) {
        if (p.kind == 'A')
            projection.*p.real = LineAngle(p.line);
        else if (p.kind == 'R')
            projection.*p.real = LineReal(p.line);
        else {
            const std::int32_t value = LineInt(p.line);
            projection.*p.selector = value == 0 || value == 1 ? value : 0;
        }
    }
}

// Returns the first reason not to read the loaded lines, or empty text when there is none. The
// line count is checked before any content, so the later steps can rely on the common lines being
// present.
std::string GeoFileReader::ShapeProblem() const {
    if (lines_.empty()) return "the file is empty";
    const auto count = static_cast<int>(lines_.size());
    for (const ItemLine& l : CommonLines)
        if (l.line >= count) return Missing(l.item, l.line);
    // The datum's shift, rotations, scale and ellipsoid come first in every such file: text there is
    // another kind of file. An empty line reads as 0.
    for (const ItemLine& l : CommonLines) {
        if (l.line > InverseFlatteningLine) break;
        const std::string text = Utils::Trim(LineText(l.line));
        // NaN is the fallback here because no usable parameter has that value, whereas 0 could not
        // be told from a real zero.
        if (!text.empty() && std::isnan(Utils::ToDoubleTrimmed(text, std::numeric_limits<double>::quiet_NaN())))
            return std::string("the ") + l.item + " (line " + std::to_string(l.line + 1) +
                   ") is not a number, so this is not a geodetic parameter file";
    }
    const std::int32_t type = TypeFromIndex(LineInt(ProjectionTypeLine));
    for (const ParmLine& p : ParameterLines(type, VariantFromIndex(LineInt(ZoneLine))))
        if (p.line >= count) return Missing(p.item, p.line);
    return {};
}

// Returns true with all three structs filled, or false after adding an error. When the file is
// missing, unreadable or of the wrong shape, the caller's structs are untouched; when an exception
// interrupts the work, they are reset to their defaults.
bool GeoFileReader::Read(const std::string& path, datum_struct& datum, projection_struct& projection,
                         height_struct& height) {
    // Drops the lines of an earlier call, so a reader used again cannot answer from the previous
    // file.
    lines_.clear();
    try {
        // A name through a file that is not a folder is not missing: the reading below says why.
        std::error_code error;
        // The overload with an error code reports a failed lookup without throwing. Failures other
        // than a missing file fall through to the read, which supplies the reason.
        if (std::filesystem::status(path, error).type() == std::filesystem::file_type::not_found &&
            error != std::errc::not_a_directory) {
            AddError("Geodetic parameter file " + path + " does not exist");
            return false;
        }
        std::string why;
        if (!Utils::ReadLinesFromFile(path, lines_, &why)) {
            AddError("Unable to read the geodetic parameter file: " + why);
            return false;
        }
        // A short file, or another kind of file, would otherwise read as a CGCS2000 UTM definition
        // without a word.
        const std::string problem = ShapeProblem();
        // Must come before the first assignment below, since the helpers turn absent or unparsable
        // values into zeros and empty names.
        if (!problem.empty()) {
            AddError("Geodetic parameter file " + path + ": " + problem);
            return false;
        }

        datum.SetDatumName(LineText(DatumNameLine));
        // The index supplies the name alone; the ellipsoid's axis and flattening come from their
        // own lines and are not compared with it. A blank line reads as index 0, the first name.
        datum.SetSpheroidName(SpheroidName(LineInt(SpheroidLine)));
        datum.semiMajorAxis = LineReal(SemiMajorAxisLine);
        datum.inverseFlattening = LineReal(InverseFlatteningLine);
        datum.shiftX = LineReal(ShiftXLine);
        datum.shiftY = LineReal(ShiftYLine);
        datum.shiftZ = LineReal(ShiftZLine);
        datum.SetRotationX(LineReal(RotationXLine));
        datum.SetRotationY(LineReal(RotationYLine));
        datum.SetRotationZ(LineReal(RotationZLine));
        datum.SetScalePpm(LineReal(ScaleLine));
        datum.shiftDirection = LineInt(DirectionLine);
        projection.SetName(LineText(ProjectionNameLine));
        height.SetName(LineText(HeightNameLine));
        height.heightCode = LineInt(HeightCodeLine);
        projection.unitFactor = LineReal(UnitFactorLine);
        projection.projectionType = TypeFromIndex(LineInt(ProjectionTypeLine));
        // One number serves as both zone and variant. Both, and the type above, have to be stored
        // before the parameters are read.
        const std::int32_t zone = LineInt(ZoneLine);
        projection.zone = ZoneFromIndex(zone);
        projection.variant = VariantFromIndex(zone);
        ReadProjectionParameters(projection);
        return true;
    } catch (const std::exception& e) {
        // The exception may have come halfway through the assignments, so all three are reset
        // rather than left with a mix of new and old values.
        datum = datum_struct();
        projection = projection_struct();
        height = height_struct();
        AddError("Geodetic parameter file " + path + ": " + e.what());
        return false;
    }
}

}  // namespace Domain
