#pragma once
// Field-by-field checks of fixed-column 80-character records (UKOOA P1/90 style), used by the SPS
// format-compliance scan. A failed check appends the mark " [first,last]" of the field's columns.
#include <string>
#include <string_view>

namespace Domain {

// A numeric field's C format without its '%' ("10.2f", "4d"), read once: the checks of millions of
// records name the same few formats, mostly as literals that this reads at compile time.
struct NumberFormat {
    constexpr NumberFormat(const char* format) : NumberFormat(std::string_view(format)) {}  // NOLINT: a format text
    constexpr NumberFormat(std::string_view format) : text(format) {  // NOLINT: a format text
        for (char c : format) {
            if (c < '0' || c > '9') break;
            width = width * 10 + (c - '0');
            if (width > 1000) break;
        }
        const auto dot = format.find('.');
        if (dot != std::string_view::npos)
            for (std::size_t i = dot + 1; i < format.size() && format[i] >= '0' && format[i] <= '9'; ++i)
                decimals = decimals * 10 + (format[i] - '0');
        kind = format.empty() ? '\0' : format.back();
        // Only digits and '.' before the type letter ever reach the C library.
        safe = !format.empty();
        for (std::size_t i = 0; safe && i + 1 < format.size(); ++i)
            safe = (format[i] >= '0' && format[i] <= '9') || format[i] == '.';
    }
    std::string_view text;
    int width = 0;
    int decimals = 0;
    char kind = '\0';
    bool safe = false;
};

class UkooaFormatCheck {
public:
    static constexpr std::size_t MaxErrorText = 255;

    explicit UkooaFormatCheck(bool strict);

    // Columns are 1-based; records are 8-bit text of 80 or more characters (shorter ones are
    // checked with the characters they have).
    void CheckText(std::string_view record, int column, std::string_view expected);
    void CheckTextString(const std::string& record, const std::string& expected, int column);
    void CheckChar(char c, int column, char expected);
    void CheckCharIn(char c, int column, std::string_view allowed);
    void CheckFormat(std::string_view record, int column, const NumberFormat& format);
    void CheckNumber(std::string_view record, int column, const NumberFormat& format, double minimum, double maximum);
    void CheckOptionalNumber(std::string_view record, int column, const NumberFormat& format, double minimum,
                             double maximum);
    void CheckNumeric(std::string_view record, int column, int width);
    void CheckNumericRange(std::string_view record, int column, int width, double minimum, double maximum);
    void CheckOptionalNumericRange(std::string_view record, int column, int width, double minimum, double maximum);
    void CheckTime(std::string_view record, int column, std::string_view secondsFormat);
    void CheckLatLong(std::string_view record, int column, std::string_view hemispheres);
    void CheckGridCoordinate(std::string_view record, int column, char axis);
    static bool HasSemicolon(std::string_view text);

    // Cleared by the constructor and by the caller before each record.
    bool errorFlag = false;
    std::string errorText;
    const std::string blankRecord = std::string(80, ' ');
    bool strict;

private:
    void Mark(int first, int last);
    bool IsBlank(std::string_view field) const;
};

// Columns of the UKOOA P1/90 records the program reads and writes (1-based).
namespace P190 {
inline constexpr std::string_view PositionRecordTypes = "VSCETZG";
inline constexpr int LineNameColumn = 2, LineNameWidth = 12;
inline constexpr int VesselIdColumn = 17, SourceIdColumn = 18, OtherIdColumn = 19;
inline constexpr int PointNumberColumn = 20, PointNumberWidth = 6;
inline constexpr int LatitudeColumn = 26, LongitudeColumn = 36;
inline constexpr int EastingColumn = 47, NorthingColumn = 56, CoordinateWidth = 9;
inline constexpr int DepthColumn = 65, DepthWidth = 6;
inline constexpr int DayOfYearColumn = 71, TimeColumn = 74;
// Receiver-group records: three groups of 26 columns.
inline constexpr int ReceiverGroupColumns[3] = {2, 28, 54};
inline constexpr int ReceiverGroupWidth = 26;

bool IsPositionRecord(std::string_view record);
bool IsEndOfFile(std::string_view record);  // "EOF" in any case
}  // namespace P190

}  // namespace Domain
