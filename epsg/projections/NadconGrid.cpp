/*
 * Decodes the fixed header of a grid file into a struct and derives the grid's bounds from it. The
 * reader sets the valid flag last, and the bound getters do not test it, so callers check it
 * first.
 */
#include "epsg/projections/NadconGrid.h"

#include <cmath>
#include <cstring>
#include <fstream>

namespace Domain::EPSG {

namespace {

double Round2(long double x) { return static_cast<double>(std::round(x * 100.0L) / 100.0L); }

// T must be a 4-byte type; building the value by shifts makes the result independent of the host's
// byte order.
template <typename T>
T LittleEndian(const unsigned char* p) {
    std::uint32_t bits = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                         std::uint32_t(p[3]) << 24;
    T value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

double NadconGridHeader::GetNorthLatitude() const {
    // Nodes number one more than the intervals: minY 20, 121 rows and dy 0.25 give 20 + 120 * 0.25
    // = 50.
    return Round2(static_cast<long double>(minY) + static_cast<long double>(rows - 1) * dy);
}
double NadconGridHeader::GetSouthLatitude() const { return Round2(minY); }
double NadconGridHeader::GetEastLongitude() const {
    return Round2(static_cast<long double>(minX) + static_cast<long double>(columns - 1) * dx);
}
double NadconGridHeader::GetWestLongitude() const { return Round2(minX); }

void ReadNadconGridHeader(NadconGridHeader& header, const std::string& path) {
    // Cleared first so that a reused header is not left valid by an early return; its other fields
    // then keep their old values.
    header.valid = false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    unsigned char bytes[96];
    if (!in.read(reinterpret_cast<char*>(bytes), sizeof bytes)) return;
    std::memcpy(header.identifier, bytes, 56);
    header.identifier[56] = '\0';
    std::memcpy(header.program, bytes + 56, 8);
    header.program[8] = '\0';
    header.columns = LittleEndian<std::int32_t>(bytes + 64);
    header.rows = LittleEndian<std::int32_t>(bytes + 68);
    header.zCount = LittleEndian<std::int32_t>(bytes + 72);
    header.minX = LittleEndian<float>(bytes + 76);
    header.dx = LittleEndian<float>(bytes + 80);
    header.minY = LittleEndian<float>(bytes + 84);
    header.dy = LittleEndian<float>(bytes + 88);
    header.angle = LittleEndian<float>(bytes + 92);
    // A NaN spacing fails the > 0 comparison, so it needs no test of its own.
    header.valid = header.columns > 0 && header.rows > 0 && std::isfinite(header.minX) &&
                   std::isfinite(header.minY) && header.dx > 0 && header.dy > 0;
}

}  // namespace Domain::EPSG
