#pragma once
// One line of an SPS file in memory: the points of a source or receiver line, or the relations of a
// relation line, with the line's identity, its extents in point numbers and time, its bearings and
// the marks the windows set on it.
#include "domain/SPSDefinitions.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace App {
// One bathymetry point.
struct bathy_struct {
    double easting = 0.0;
    double northing = 0.0;
    double depth = 0.0;
};
}  // namespace App

namespace Domain::SPS {

class TFileData;

// The real that marks a missing value.
constexpr double NoValue = -999999999.9;
constexpr double SecondsPerDay = 86400.0;

class TLineData {
public:
    TLineData() = default;

    // The second character of a point's code, which groups a line's points; a shorter code has none.
    static char CodeCharacter(const point_struct& point) { return point.pointCode.size() >= 2 ? point.pointCode[1] : ' '; }

    // Points when the line has points, else relations.
    std::int32_t RecordCount() const;

    // Source lines in acquisition order (across the turn of the year too), receiver lines by point
    // number, index and code; other types keep their order. Sets `sorted` in every case.
    void SortPoints();
    void SortPointsAs(char type);

    void UpdateTimeRange();
    // "<day> - hh:nn:ss".
    std::string FirstTimeText() const;
    std::string LastTimeText() const;

    // From the name: record column c is character c - 1 of the name. A revision 2.1 line without
    // override takes its first 10 characters.
    void SetLineNumber(int startColumn, int length, bool overrideColumns);
    void SetSequence(int startColumn, int length);

    void SetPointFlags(bool value);
    // Repairs an out-of-range status to 0.
    std::int32_t CurrentStatus();
    void ResetQCRange();

    // From the first to the last "H26 WAYPOINT" header record; NoValue when there is none.
    void ComputeWaypointBearing(const std::vector<std::string>& headerLines);
    // The first and last point of one code character, by place in the list.
    struct CodeSpan {
        char code = 0;
        std::size_t first = 0;
        std::size_t last = 0;
    };
    // Per code character (the second character of a point code): from its first to its last point.
    void ComputeCodeBearings();
    // The same from the span of every code character the points hold, one span each.
    void ComputeCodeBearings(const std::vector<CodeSpan>& spans);

    // Attribute `type` (0-13) of point i: stored (0-5), derived from the previous usable point
    // (6-10) or a comparison value (11-13); NoValue where there is none.
    double GetAttribute(std::size_t i, int type);
    double GetAttributeValue(std::size_t i, int type, const std::string& codeFilter,
                             const std::vector<std::int32_t>& indexFilter, bool byCode);
    double GetDerivedValue(std::size_t i, int type, const std::string& codeFilter,
                           const std::vector<std::int32_t>& indexFilter, bool byCode);
    double GetCompareValue(std::size_t i, int type) const;
    static bool PassesCodeFilter(std::string_view code, const std::string& codeFilter);
    static std::int32_t CodeFilterCount(const std::string& codeFilter);
    static bool PassesIndexFilter(std::int32_t pointIndex, const std::vector<std::int32_t>& indexFilter);
    // The nearest earlier point with the same code character; -1 when none.
    std::int32_t PreviousSameCode(std::size_t i) const;
    // The step from point j to point i: planar distance, its across-line and along-line parts
    // against the bearing of point i's code character, seconds and knots.
    double Distance(std::size_t i, std::size_t j) const;
    double AcrossOffset(std::size_t i, std::size_t j);
    double AlongOffset(std::size_t i, std::size_t j);
    double TimeInterval(std::size_t i, std::size_t j) const;
    double Speed(std::size_t i, std::size_t j);
    // Bearings of a line of another file for the same line number; reversed when that line runs
    // the other way.
    void StoreCodeValues(const std::map<char, double>& bearings);
    // Stored bearing, else the waypoint bearing, else the line's own; 0 (and remembered) otherwise.
    double GetCodeBearing(char c);
    // Appends easting, northing and water depth less surface elevation of every point.
    std::int32_t CollectBathymetry(std::vector<App::bathy_struct>& list) const;

    // Points whose code matches the two-character pattern ('#' matches and keeps any character;
    // empty for none) become one copy per new code in use (a slot is in use when its first
    // character is not 0). True when the points changed.
    using NewCodes = std::array<std::array<char, 2>, 4>;
    bool ReplaceCode(std::string_view pattern, const NewCodes& newCodes);
    // Removes the points with this code and the relations with its first character as instrument
    // code; true when any was found.
    bool DeleteByCode(std::string_view code);
    void RemoveMarkedRecords();
    // Writes lineNumber, zero-padded with the decimals the field shows, into record columns
    // startColumn to startColumn + count - 1 of the name. False, the name unchanged, when the field
    // lies outside the name or the number needs more characters than the field.
    bool PutLineNumberInName(int startColumn, int count);

    TFileData* owner = nullptr;
    std::int32_t fileCategory = -1;
    std::int32_t posInFile = 0;
    char recordType = 0;
    std::string name;
    double lineNumber = 0.0;
    std::string filePath;
    std::int32_t sequence = 0;
    std::string firstRecord;
    double firstPoint = NoValue;
    std::int32_t firstDay = 999;
    // Time of day as a day fraction.
    double firstTime = 1e300;
    double lastPoint = NoValue;
    std::int32_t lastDay = 0;
    double lastTime = -1e300;
    std::int32_t qcStatus = 0;
    std::int32_t revision = 0;
    std::int32_t fileType = 0;
    bool preciseSeconds = false;
    std::int32_t shotCount = 0;
    double minPoint = 1e300;
    double maxPoint = -1e300;
    double gridUnitFactor = 1.0;
    std::int32_t drawColour = 0;
    PointList points;
    RelationList relations;
    double waypointBearing = NoValue;
    std::map<char, double> codeBearings;
    std::map<char, double> storedCodeBearings;
    PointList editPoints;
    RelationList editRelations;
    bool lineMark = false;
    bool saved = true;
    bool deleteMark = false;
    bool sorted = false;
    bool treeSelected = false;
    double qcFirstPoint = NoValue;
    double qcLastPoint = NoValue;
    std::int32_t currentStatus = 0;
    bool qcValuesLoaded = false;
    bool currentsLoaded = false;
};

// Position of the first equal element, -1 when absent.
std::int32_t FindInt(const std::vector<std::int32_t>& list, std::int32_t value);

// By point number, then index, then code (byte order).
bool ReceiverPointLess(const point_struct& a, const point_struct& b);
// Same day by time; days 364 or more apart count the smaller day as the following year. A pairwise
// rule only: SortPoints orders whole lines with an unwrapped time key.
bool SourcePointLess(const point_struct& a, const point_struct& b);
// File order.
bool ReadOrderLess(const point_struct& a, const point_struct& b);
// mode 1 point numbers (the raw index difference when the numbers are equal and useIndex is set),
// mode 0 times rounded to the microsecond; -1, 0 or 1.
int ComparePoints(const point_struct& a, const point_struct& b, int mode, bool useIndex);
bool LineNumberLess(const TLineData& a, const TLineData& b);

// The name by which the QC, its database, its reports, its fail-code copies and its summaries know a
// line. A line is its name as written; these have always stored it without its outer blanks, so that
// is its QC name, unless another line of its file has the same name without blanks ("        Q7" beside
// "Q7        "): then it is the name as written, blanks and all, and the lines stay apart.
std::string QCLineName(const TLineData& line);
// The QC names of the lines, in their order, each line named among the lines of its file: for many
// lines at once, each file looked at once.
std::vector<std::string> QCLineNames(const std::vector<const TLineData*>& lines);
// By the day, then the time of day, of the first shot.
bool FirstTimeLess(const TLineData& a, const TLineData& b);

// Time of day of a point as a day fraction, whole seconds.
double PointTimeOfDay(const point_struct& point);
// The seconds since the start of the year that order the points of one source line, the points
// of the following year placed after those of the year before.
std::vector<double> UnwrappedTimeKeys(const PointList& points);

}  // namespace Domain::SPS
