// What a line yields per point for the QC, the map and the colour key: stored attributes, the
// quantities of the step from the previous usable point, comparison values and the line bearings.
#include "app/AngleUtils.h"
#include "app/Definitions.h"
#include "app/MathUtils.h"
#include "domain/SPSLineData.h"

#include <algorithm>
#include <cmath>

namespace Domain::SPS {

namespace {

// One knot is 1852 metres an hour, so the factor is 3600 / 1852.
constexpr double KnotsPerMetreSecond = 1.94384449244;

}  // namespace

std::int32_t FindInt(const std::vector<std::int32_t>& list, std::int32_t value) {
    const auto it = std::find(list.begin(), list.end(), value);
    return it == list.end() ? -1 : static_cast<std::int32_t>(it - list.begin());
}

double TLineData::GetAttribute(std::size_t i, int type) { return GetAttributeValue(i, type, {}, {}, true); }

// The two filters and byCode bear on the derived types only; a stored or comparison value comes
// back even for a point the filters would refuse.
double TLineData::GetAttributeValue(std::size_t i, int type, const std::string& codeFilter,
                                    const std::vector<std::int32_t>& indexFilter, bool byCode) {
    if (i >= points.size() || type < 0 || type >= AttributeTypeCount)
        return NoValue;
    if (type < StoredAttributeCount) {
        const FixedReals<StoredAttributeCount>& values = points[i].attributes;
        // The attribute list of a point may hold fewer values than there are stored types, so its
        // own size is checked as well.
        return static_cast<std::size_t>(type) < values.size() ? values[static_cast<std::size_t>(type)] : NoValue;
    }
    if (IsDerivedAttributeType(type))
        return GetDerivedValue(i, type, codeFilter, indexFilter, byCode);
    return GetCompareValue(i, type);
}

// Both ends of the step have to pass the filters, and the first point of a line has no step. The
// search goes back once: when the point it finds is refused, the result is NoValue, and no earlier
// point is tried.
double TLineData::GetDerivedValue(std::size_t i, int type, const std::string& codeFilter,
                                  const std::vector<std::int32_t>& indexFilter, bool byCode) {
    if (i == 0 || i >= points.size())
        return NoValue;
    const auto passes = [&](const point_struct& p) {
        return PassesCodeFilter(p.pointCode.view(), codeFilter) && PassesIndexFilter(p.pointIndex, indexFilter);
    };
    if (!passes(points[i]))
        return NoValue;
    // With several codes in the filter and byCode off, the step is from the direct neighbour i -
    // 1, whatever its code. Otherwise it is from the nearest earlier point of the same code
    // character, so that interleaved codes do not shorten it.
    const std::int32_t j = byCode || CodeFilterCount(codeFilter) == 1 ? PreviousSameCode(i)
                                                                      : static_cast<std::int32_t>(i) - 1;
    if (j < 0)
        return NoValue;
    const std::size_t previous = static_cast<std::size_t>(j);
    // Speed takes the previous point whatever the filters say of it.
    if (type != 10 && !passes(points[previous]))
        return NoValue;
    switch (type) {
    case 6:
        return Distance(i, previous);
    case 7:
        return AcrossOffset(i, previous);
    case 8:
        return AlongOffset(i, previous);
    case 9:
        return TimeInterval(i, previous);
    case 10:
        return Speed(i, previous);
    default:
        return NoValue;
    }
}

double TLineData::GetCompareValue(std::size_t i, int type) const {
    if (i >= points.size() || points[i].compareValues().size() < 3 || type < 11 || type > 13)
        return NoValue;
    // Type 11 reads value 0 and type 13 value 2; a point with fewer than three values has none of
    // them.
    return points[i].compareValues()[static_cast<std::size_t>(type - 11)];
}

bool TLineData::PassesCodeFilter(std::string_view code, const std::string& codeFilter) {
    // The code is looked up as a piece of the filter text, so an empty code passes every filter.
    return codeFilter.empty() || codeFilter.find(code) != std::string::npos;
}

std::int32_t TLineData::CodeFilterCount(const std::string& codeFilter) {
    // Counts codes of two characters with one separator between them: 2 characters give 1, 5 give
    // 2, 8 give 3. An empty filter also gives 1, so GetDerivedValue then steps by code even with
    // byCode off.
    return static_cast<std::int32_t>(codeFilter.size() / 3 + 1);
}

bool TLineData::PassesIndexFilter(std::int32_t pointIndex, const std::vector<std::int32_t>& indexFilter) {
    return indexFilter.empty() || FindInt(indexFilter, pointIndex) >= 0;
}

std::int32_t TLineData::PreviousSameCode(std::size_t i) const {
    if (i >= points.size())
        return -1;
    const char code = CodeCharacter(points[i]);
    // The test comes before the decrement, so the unsigned index starts at i - 1 and stops after 0
    // without wrapping round.
    for (std::size_t j = i; j-- > 0;)
        if (CodeCharacter(points[j]) == code)
            return static_cast<std::int32_t>(j);
    return -1;
}

double TLineData::Distance(std::size_t i, std::size_t j) const {
    return std::hypot(points[i].easting - points[j].easting, points[i].northing - points[j].northing);
}

namespace {

// The step's direction against the line bearing of point i's code character; false without one.
bool StepAngle(TLineData& line, std::size_t i, std::size_t j, double& angle) {
    const point_struct& a = line.points[i];
    const point_struct& b = line.points[j];
    // This call may add an entry to codeBearings, which is why the offsets and Speed are not
    // const.
    const double bearing = line.GetCodeBearing(TLineData::CodeCharacter(a));
    if (bearing == NoValue)
        return false;
    // The difference is not brought into one turn; only its sine and cosine are used, and whole
    // turns do not change them.
    angle = Utils::Bearing(a.easting - b.easting, a.northing - b.northing) - bearing;
    return true;
}

}  // namespace

double TLineData::AcrossOffset(std::size_t i, std::size_t j) {
    double angle = 0.0;
    // For a step of 25 that turns 0.1 radians from the line, the across part is about 2.5 and the
    // along part about 24.9. The sign tells the side of the line.
    return StepAngle(*this, i, j, angle) ? Distance(i, j) * std::sin(angle) : NoValue;
}

double TLineData::AlongOffset(std::size_t i, std::size_t j) {
    double angle = 0.0;
    return StepAngle(*this, i, j, angle) ? Distance(i, j) * std::cos(angle) : NoValue;
}

double TLineData::TimeInterval(std::size_t i, std::size_t j) const {
    const point_struct& a = points[i];
    const point_struct& b = points[j];
    // Negative when point i was shot earlier on the same day. A smaller day at point i is taken as
    // the following year: from day 365 to day 1 the difference of -364 days becomes 1 day.
    double interval = a.timeOfYear() - b.timeOfYear();
    // Across the turn of the year: the earlier point's year has 366 days when it reached day 366.
    if (a.dayOfYear < b.dayOfYear)
        interval += std::max(365, static_cast<int>(b.dayOfYear)) * SecondsPerDay;
    return interval;
}

double TLineData::Speed(std::size_t i, std::size_t j) {
    const double seconds = TimeInterval(i, j);
    // Two points with the same time would divide by zero.
    if (seconds == 0.0)
        return NoValue;
    const double along = AlongOffset(i, j);
    if (along == NoValue)
        return NoValue;
    // The along-line part gives the speed its sign, negative for a step against the line. With a
    // factor of 1, 25 along in 10 seconds is 2.5 metres a second, or about 4.86 knots.
    return along / seconds * gridUnitFactor * KnotsPerMetreSecond;
}

void TLineData::StoreCodeValues(const std::map<char, double>& bearings) {
    double turn = 0.0;
    if (!bearings.empty() && !codeBearings.empty()) {
        const double d = Utils::AngleDifference(bearings.begin()->second, codeBearings.begin()->second);
        if (d > PI / 2.0 || d < -PI / 2.0)
            turn = PI;
    }
    storedCodeBearings.clear();
    for (const auto& [code, bearing] : bearings)
        storedCodeBearings[code] = bearing + turn;
}

double TLineData::GetCodeBearing(char c) {
    if (const auto stored = storedCodeBearings.find(c); stored != storedCodeBearings.end())
        return stored->second;
    if (waypointBearing != NoValue)
        return waypointBearing;
    // An existing bearing is left as it is; only an absent code gets the 0. As this can change the
    // map, two threads must not ask the same line at once.
    return codeBearings.try_emplace(c, 0.0).first->second;
}

std::int32_t TLineData::CollectBathymetry(std::vector<App::bathy_struct>& list) const {
    for (const point_struct& p : points) {
        // A missing depth or elevation counts as 0, so every point gives an entry and the return
        // value is the number appended, not the size of the list.
        const double water = p.attributes.size() > 4 ? p.attributes[4] : 0.0;
        const double elevation = p.attributes.size() > 5 ? p.attributes[5] : 0.0;
        list.push_back({p.easting, p.northing, water - elevation});
    }
    return static_cast<std::int32_t>(points.size());
}

}  // namespace Domain::SPS
