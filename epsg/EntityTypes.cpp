/*
 * Translates between stored numbers and readable text for the entity model, and recognises WGS 84
 * by code or name. Each vocabulary is a constant table whose positions are the stored values, and
 * the Name, Index and Names functions are thin calls into three shared lookups. Dates are parsed,
 * formatted and read from the clock as day counts from one common day zero.
 */
#include "epsg/EntityTypes.h"

#include "app/StringUtils.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <charconv>
#include <cmath>

namespace Domain::EPSG {
namespace {

// Entry i belongs to the EntityType of value i, here and in kShortNames: 7 is CoordRefSys, "CRS"
// in the short table. The fixed size refuses an entry too many, but one too few would leave a null
// pointer at the end, from which VocabularyText must not build a string.
constexpr const char* kLongNames[ENTITY_TYPE_COUNT] = {
    "Area", "Coordinate Axis", "Coordinate Axis Name", "Coordinate Operation",
    "Coordinate Operation Method", "Coordinate Operation Parameter",
    "Coordinate Operation Parameter Value", "Coordinate Reference System", "Coordinate System", "Datum",
    "DatumEnsembleMember", "Ellipsoid", "Extent", "Prime Meridian", "Scope", "Unit of Measure", "Usage"};
constexpr const char* kShortNames[ENTITY_TYPE_COUNT] = {
    "Area", "CoordAxis", "CoordAxisName", "CoordOp", "CoordOpMethod", "CoordOpParm", "CoordOpParmVal",
    "CRS", "CoordSys", "Datum", "DatumEnsembleMember", "Ellipsoid", "Extent", "PM", "Scope", "UOM", "Usage"};

// Entities keep positions in these tables, so moving an entry changes what stored numbers mean. A
// position counts only with its own table: "projected" is 2 among the coordinate system types but
// 6 among the CRS kinds.
constexpr const char* kCoordOpTypes[] = {"conversion", "transformation", "concatenated operation"};
constexpr const char* kCoordSysTypes[] = {"cartesian", "oblique cartesian", "projected", "ellipsoidal",
                                          "spherical", "gravity-related", "polar", "cylindrical",
                                          "multi-linear", "vertical", "ordinal", "affine"};
constexpr const char* kCRSKinds[] = {"compound", "engineering", "geocentric", "geographic 2D",
                                     "geographic 3D", "image", "projected", "vertical"};
constexpr const char* kDatumTypes[] = {"geodetic", "vertical", "engineering", "ensemble", "dynamic geodetic"};
constexpr const char* kUOMTypes[] = {"length", "angle", "scale", "time", "other"};

// Taking the array by reference lets its size be deduced, so a table that gains an entry needs no
// other edit.
template <std::size_t N>
constexpr int Count(const char* const (&)[N]) {
    return static_cast<int>(N);
}

// Day 0 of the date numbers: 1900-01-01 is 2, 2000-01-01 is 36526, and earlier dates are negative.
constexpr std::chrono::sys_days kDayZero = std::chrono::sys_days{std::chrono::year{1899} / 12 / 30};

// Reads a slice at a fixed place, which must be a number to its last character; "5-" counts as 1.
// Text that ends early also gives 1, so "2021" becomes 2021-01-01. The separators are not looked
// at.
int DatePart(const std::string& text, std::size_t pos, std::size_t len) {
    if (pos >= text.size()) return 1;
    const std::string part = text.substr(pos, len);
    int value = 0;
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (ec != std::errc() || end != part.data() + part.size() || part.empty()) return 1;
    return value;
}

}  // namespace

std::string EntityTypeLongName(int type) {
    return VocabularyText(type, kLongNames, ENTITY_TYPE_COUNT);
}
std::string EntityTypeShortName(int type) {
    return VocabularyText(type, kShortNames, ENTITY_TYPE_COUNT);
}

std::string VocabularyText(int position, const char* const* table, int count) {
    if (position < 0 || position >= count) return std::string();
    return table[position];
}

int VocabularyIndex(const std::string& text, const char* const* table, int count) {
    const std::string wanted = Utils::LowerAscii(text);
    for (int i = 0; i < count; ++i)
        if (Utils::LowerAscii(table[i]) == wanted) return i;
    return -1;
}

std::vector<std::string> VocabularyList(const char* const* table, int count) {
    return std::vector<std::string>(table, table + count);
}

std::string CoordOpTypeName(int p) { return VocabularyText(p, kCoordOpTypes, Count(kCoordOpTypes)); }
int CoordOpTypeIndex(const std::string& t) { return VocabularyIndex(t, kCoordOpTypes, Count(kCoordOpTypes)); }
std::string CoordSysTypeName(int p) { return VocabularyText(p, kCoordSysTypes, Count(kCoordSysTypes)); }
int CoordSysTypeIndex(const std::string& t) { return VocabularyIndex(t, kCoordSysTypes, Count(kCoordSysTypes)); }
std::vector<std::string> CoordSysTypeNames() { return VocabularyList(kCoordSysTypes, Count(kCoordSysTypes)); }
std::string CRSKindName(int p) { return VocabularyText(p, kCRSKinds, Count(kCRSKinds)); }
int CRSKindIndex(const std::string& t) { return VocabularyIndex(t, kCRSKinds, Count(kCRSKinds)); }
std::vector<std::string> CRSKindNames() { return VocabularyList(kCRSKinds, Count(kCRSKinds)); }
std::string DatumTypeName(int p) { return VocabularyText(p, kDatumTypes, Count(kDatumTypes)); }
int DatumTypeIndex(const std::string& t) { return VocabularyIndex(t, kDatumTypes, Count(kDatumTypes)); }
std::vector<std::string> DatumTypeNames() { return VocabularyList(kDatumTypes, Count(kDatumTypes)); }
std::string UOMTypeName(int p) { return VocabularyText(p, kUOMTypes, Count(kUOMTypes)); }
int UOMTypeIndex(const std::string& t) { return VocabularyIndex(t, kUOMTypes, Count(kUOMTypes)); }
std::vector<std::string> UOMTypeNames() { return VocabularyList(kUOMTypes, Count(kUOMTypes)); }

double ParseRevisionDate(const std::string& text) {
    const int y = DatePart(text, 0, 4);
    const int m = DatePart(text, 5, 2);
    const int d = DatePart(text, 8, 2);
    const std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(m)},
                                          std::chrono::day{static_cast<unsigned>(d)}};
    // The chrono types accept impossible dates when built, and ok() tests them afterwards:
    // 2021-02-30 and month 13 throw. Year 0 is valid to chrono, so the range test has to refuse
    // it.
    if (y < 1 || y > 9999 || m < 1 || d < 1 || !ymd.ok())
        throw RevisionDateError("'" + text + "' is not a valid date");
    return static_cast<double>((std::chrono::sys_days{ymd} - kDayZero).count());
}

std::string FormatRevisionDate(double date) {
    // floor drops the time part towards the earlier day: 36526.75 is 2000-01-01, and -0.25 is
    // 1899-12-29, where a plain cast would give 1899-12-30.
    const auto days = std::chrono::days{static_cast<long>(std::floor(date))};
    const std::chrono::year_month_day ymd{kDayZero + days};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return buf;
}

double TodayDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills a local buffer, so threads do not share a result. Below, tm_year counts
    // from 1900 and tm_mon from 0, hence the additions.
    localtime_r(&now, &local);
    const std::chrono::year_month_day ymd{std::chrono::year{local.tm_year + 1900},
                                          std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                          std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
    return static_cast<double>((std::chrono::sys_days{ymd} - kDayZero).count());
}

bool IsWGS84Geographic2DCode(int code) {
    switch (code) {
    case 4326: case 8888: case 9053: case 9054: case 9055: case 9056: case 9057: case 9755:
        return true;
    default:
        return false;
    }
}

bool IsWGS84Geographic3DCode(int code) {
    switch (code) {
    case 4979: case 7816: case 7657: case 7659: case 7661: case 7663: case 7665: case 9754:
        return true;
    default:
        return false;
    }
}

bool IsWGS84Code(int code) {
    return IsWGS84Geographic2DCode(code) || IsWGS84Geographic3DCode(code);
}

// After the codes, the whole name must equal one form, in any case, with at most one digit in
// brackets. "wgs 84 (3)" passes; "WGS 84 (10)" and "WGS 84 / UTM zone 33N" do not, so a projected
// CRS is not taken for WGS 84 by its prefix.
bool IsWGS84(int code, const std::string& name) {
    if (IsWGS84Code(code)) return true;
    static const char* const forms[] = {"WGS84", "WGS 84", "WGS-84", "WGS_84", "WGS/84", "WGS\\84"};
    const std::string upper = Utils::UpperAscii(name);
    for (const char* form : forms) {
        const std::string f = form;
        if (upper == f) return true;
        for (char digit = '0'; digit <= '9'; ++digit)
            if (upper == f + " (" + digit + ")") return true;
    }
    return false;
}

bool EntitySummary::IsWGS84() const {
    // The qualified name is needed because the member hides the free function of the same name.
    return Domain::EPSG::IsWGS84(code, name);
}

std::string EntitySummary::GetCRSKindAbbreviation() const {
    // Keys must be lower case because the description is lowered first: "geographic 2D" finds
    // "2D". Text without a row, such as "image", comes back with its case unchanged.
    static const char* const table[][2] = {{"projected", "proj"}, {"geographic 2d", "2D"},
                                           {"geographic 3d", "3D"}, {"geocentric", "geoc"},
                                           {"vertical", "vert"},   {"compound", "comp"},
                                           {"engineering", "eng"}};
    const std::string lower = Utils::LowerAscii(description);
    for (const auto& row : table)
        if (lower == row[0]) return row[1];
    return description;
}

IntegrityError::IntegrityError(int code, const std::string& name, const std::vector<std::string>& messages,
                               int level)
    : messages(messages), level(level) {
    // Members of the base class cannot be named in the initialiser list, and this-> reaches them
    // past the parameters of the same name.
    this->code = code;
    this->name = name;
}

}  // namespace Domain::EPSG
