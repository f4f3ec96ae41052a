/*
 * Orders version texts by their dot-separated numbers and finds a release by its exact text. So
 * 10.003 equals 10.3 when compared, but a search for one does not match the other.
 */
#include "epsg/db/EPSGVersions.h"

#include <charconv>

namespace Domain::EPSG {

namespace {

// The next dot-separated part of the text, read as a whole number; the text loses that part.
long NextPart(std::string_view& text) {
    const std::size_t dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    text = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    long value = 0;
    const auto result = std::from_chars(part.data(), part.data() + part.size(), value);
    // A part that is not wholly a number, or is too large, counts as 0.
    return result.ec == std::errc() && result.ptr == part.data() + part.size() ? value : 0;
}

}  // namespace

int CompareEPSGVersions(std::string_view a, std::string_view b) {
    while (!a.empty() || !b.empty()) {
        // When all parts so far agree, the shorter version is lower: 8 comes before 8.0.
        if (a.empty())
            return -1;
        if (b.empty())
            return 1;
        const long left = NextPart(a);
        const long right = NextPart(b);
        if (left != right)
            return left < right ? -1 : 1;
    }
    return 0;
}

const EPSGVersion* FindEPSGVersion(std::string_view version_number) {
    for (const EPSGVersion& version : EPSGVersions())
        if (version.version_number == version_number)
            return &version;
    return nullptr;
}

}  // namespace Domain::EPSG
