#pragma once
// Small records and names that several tools share: format, distance-type and database-kind names,
// the QC point, the shot summary of plots and the fixed 64-byte text field.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Domain {

// Display name of a file-format code; "Unknown Format" (or "" on request) for any other code.
std::string FileFormatName(std::int32_t code, bool emptyWhenUnknown, bool longName);
// 0 "Ellipsoid", 1 "Grid", else "".
std::string DistanceTypeName(std::int32_t type);
// 0 "Reference", 1 "User", 2 "Working", else "".
std::string GeodeticDatabaseKindName(std::int32_t kind);
// The text cut to at most maxBytes bytes, backing off so that no UTF-8 character is cut in half.
std::string CutText(std::string_view text, std::size_t maxBytes);
// Copies at most 63 bytes of the text into the field and zero-fills the rest, so the field is always
// terminated; a UTF-8 character is never cut in half.
void StringToChar64(char (&field)[64], const std::string& text);

}  // namespace Domain

// One point of a QC line (table qc_point); line_id and idx identify a stored point.
struct sps_qc_point_struct {
    std::int32_t line_id = 0;
    std::int32_t idx = 0;
    std::int32_t point_index = 0;
    double point_num = 0.0;
    std::string code;
    // Grid distance from the first point of the line, metres.
    double distance = 0.0;
    double E = 0.0;
    double N = 0.0;

    bool operator==(const sps_qc_point_struct&) const = default;
};

// A shot as a plot sees it; plots keep these sorted by x.
struct shot_summary_struct {
    std::int32_t shot = 0;
    double x = 0.0;
    std::int32_t index = -1;
    std::string label;
    std::string x_text;
    std::string status_text;

    shot_summary_struct() = default;
    shot_summary_struct(std::int32_t shotNumber, double xPosition) : shot(shotNumber), x(xPosition) {}
    shot_summary_struct(std::int32_t shotNumber, double xPosition, std::int32_t pointIndex, std::string pointLabel)
        : shot(shotNumber), x(xPosition), index(pointIndex), label(std::move(pointLabel)) {}

    // Right-aligned in width characters when width is at least 1, never cut.
    std::string ShotText(std::int32_t width) const;
    // "12.00", then the index and the label when there are any, each after a blank.
    std::string DescriptionText() const;
};
