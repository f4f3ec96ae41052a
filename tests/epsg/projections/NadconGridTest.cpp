// The NADCON grid header: fields and bounds of a written header, and files that are not one.
#include "epsg/projections/NadconGrid.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using Domain::EPSG::NadconGridHeader;
using Domain::EPSG::ReadNadconGridHeader;

// Overwrites four bytes at offset with the raw bytes of value, so T must be four bytes wide; the
// last field in Header is written as 0.0f for that reason.
template <typename T>
void Put(std::string& bytes, size_t offset, T value) {
    unsigned char raw[4];
    std::memcpy(raw, &value, 4);
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(raw[i]);  // the test host is little-endian
}

// Builds a 96-byte header: identifier in bytes 0 to 55, program name in 56 to 63, then three
// integers and five floats of four bytes each. Bytes that the identifier leaves unfilled stay
// zero.
std::string Header(const std::string& identifier, int columns, int rows, float minX, float dx, float minY, float dy) {
    std::string bytes(96, '\0');
    bytes.replace(0, identifier.size(), identifier);
    bytes.replace(56, 8, "NADCON  ");
    Put(bytes, 64, columns);
    Put(bytes, 68, rows);
    Put(bytes, 72, 1);
    Put(bytes, 76, minX);
    Put(bytes, 80, dx);
    Put(bytes, 84, minY);
    Put(bytes, 88, dy);
    Put(bytes, 92, 0.0f);
    return bytes;
}

TEST(NadconGridHeader, ConusHeaderSpansItsGridNodes) {
    TestSupport::TempDir dir;
    // A full 56-character identifier leaves no room for a zero byte in the file, so the reader
    // must end the string itself.
    const std::string id56(56, 'N');
    // Grid records follow the header; they are never read.
    TestSupport::WriteFileBytes(dir.File("conus.las"),
                                Header(id56, 273, 121, -131.0f, 0.25f, 20.0f, 0.25f) + std::string(1000, 'x'));
    NadconGridHeader h;
    ReadNadconGridHeader(h, dir.File("conus.las"));
    ASSERT_TRUE(h.valid);
    EXPECT_EQ(std::string(h.identifier), id56);
    EXPECT_EQ(std::string(h.program), "NADCON  ");
    EXPECT_EQ(h.columns, 273);
    EXPECT_EQ(h.rows, 121);
    EXPECT_EQ(h.zCount, 1);
    EXPECT_EQ(h.GetWestLongitude(), -131.0);
    // The counts are nodes, not cells: -131 + (273 - 1) * 0.25 = -63, and likewise 20 + (121 - 1)
    // * 0.25 = 50.
    EXPECT_EQ(h.GetEastLongitude(), -63.0);
    EXPECT_EQ(h.GetSouthLatitude(), 20.0);
    EXPECT_EQ(h.GetNorthLatitude(), 50.0);

    TestSupport::WriteFileBytes(dir.File("short.las"), Header("NADCON EXTRACTED REGION  ", 3, 3, 0, 1, 0, 1));
    ReadNadconGridHeader(h, dir.File("short.las"));
    ASSERT_TRUE(h.valid);
    EXPECT_EQ(std::string(h.identifier).substr(0, 26), "NADCON EXTRACTED REGION  ");
}

TEST(NadconGridHeader, MissingShortOrMeaninglessFilesAreInvalid) {
    TestSupport::TempDir dir;
    TestSupport::WriteFileBytes(dir.File("short.las"), Header("X", 273, 121, -131, 0.25f, 20, 0.25f).substr(0, 95));
    TestSupport::WriteFileBytes(dir.File("zero.las"), Header("X", 0, 121, -131, 0.25f, 20, 0.25f));
    TestSupport::WriteFileBytes(dir.File("nospacing.las"), Header("X", 273, 121, -131, 0, 20, 0.25f));
    // The short file stops one byte before the header's end, and the last path is a directory.
    const std::string cases[] = {dir.File("absent.las"), dir.File("short.las"), dir.File("zero.las"),
                                 dir.File("nospacing.las"), dir.Path().string()};
    for (const std::string& path : cases) {
        NadconGridHeader h;
        // Starting from true proves that the reader clears the flag itself and does not merely
        // leave a default.
        h.valid = true;
        ReadNadconGridHeader(h, path);
        EXPECT_FALSE(h.valid) << path;
    }
}

}  // namespace
