/*
 * Turns codes and shot fields into display text and cuts text to byte limits, with StringToChar64
 * relying on CutText to leave room for the terminator.
 */
#include "domain/SharedRecords.h"

#include <cstdio>
#include <cstring>

namespace Domain {

std::string FileFormatName(std::int32_t code, bool emptyWhenUnknown, bool longName) {
    static const char* const names[][2] = {
        {"P1/90", "P1/90"}, {"SPS 1", "SPS version 1.0"}, {"SPS 2.1", "SPS version 2.1"},
        {"P2/94", "P2/94"}, {"P1/11", "P1/11"},           {"P2/11", "P2/11"},
        {"P6/11", "P6/11"}, {"P6/98", "P6/98"},           {"P7/17", "P7/17"}};
    // A negative code wraps to a large unsigned value (-1 becomes 4294967295), so one comparison
    // rejects both ends.
    const auto index = static_cast<std::uint32_t>(code);
    if (index >= std::size(names))
        return emptyWhenUnknown ? std::string() : std::string("Unknown Format");
    return names[index][longName ? 1 : 0];
}

std::string DistanceTypeName(std::int32_t type) {
    switch (type) {
    case 0:
        return "Ellipsoid";
    case 1:
        return "Grid";
    default:
        return {};
    }
}

std::string GeodeticDatabaseKindName(std::int32_t kind) {
    switch (kind) {
    case 0:
        return "Reference";
    case 1:
        return "User";
    case 2:
        return "Working";
    default:
        return {};
    }
}

std::string CutText(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes)
        return std::string(text);
    // The text is longer than maxBytes here, so text[count] exists and is the first byte dropped.
    // Cutting the three bytes of "aé" to 2 finds a continuation byte there and backs off to 1,
    // leaving "a".
    std::size_t count = maxBytes;
    // Back off over continuation bytes so that a cut never leaves half a character.
    while (count > 0 && (static_cast<unsigned char>(text[count]) & 0xC0) == 0x80)
        --count;
    return std::string(text.substr(0, count));
}

void StringToChar64(char (&field)[64], const std::string& text) {
    std::memset(field, 0, sizeof field);
    const std::string kept = CutText(text, sizeof field - 1);
    std::memcpy(field, kept.data(), kept.size());
}

}  // namespace Domain

std::string shot_summary_struct::ShotText(std::int32_t width) const {
    std::string text = std::to_string(shot);
    // Testing width first keeps a negative one from becoming a huge size in the cast. Shot 42 in
    // width 5 gets three blanks.
    if (width >= 1 && static_cast<std::size_t>(width) > text.size())
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

std::string shot_summary_struct::DescriptionText() const {
    char text[48];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(shot));
    std::string result = text;
    // Index 0 is a real index and is printed; only -1 means none. Shot 12 with index 3 and label
    // "A" gives "12.00 3 A".
    if (index != -1)
        result += " " + std::to_string(index);
    if (!label.empty())
        result += " " + label;
    return result;
}
