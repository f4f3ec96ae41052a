/*
 * Puts together a ZIP archive in memory from a list of Members. For each one Archive compresses
 * the data if asked, appends a local header with the name and then the data to the output, and
 * collects a matching directory entry in a second string. The directory and the end record are
 * appended last, as the end record holds the directory's size and offset.
 */
#pragma once
// Builds small ZIP archives byte by byte, so that the readers are tested against archives not made by
// our own writer, and so that a test can damage a member exactly where it wants.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ZipFixtures {

struct Member {
    std::string name;
    std::string data;
    int method = 8;  // 0 stored, 8 deflated
};

// Writes the low byte first, whatever the byte order of the machine: 0x0403 goes out as 03 04.
inline void Put16(std::string& out, unsigned v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

inline void Put32(std::string& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

inline std::string RawDeflate(const std::string& data) {
    z_stream z{};
    // The negative window size asks zlib for a bare deflate stream without zlib header and
    // checksum, as ZIP members hold it. The output buffer is larger than deflateBound asks for, so
    // one call with Z_FINISH completes the stream.
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// The archive's bytes. Time stamps are 2026-03-04 05:06:08.
inline std::string Archive(const std::vector<Member>& members) {
    // Seconds are stored halved, so 8 goes in as 4 and an odd second could not be kept.
    const unsigned dosTime = (5u << 11) | (6u << 5) | (8u / 2);
    const unsigned dosDate = ((2026u - 1980u) << 9) | (3u << 5) | 4u;
    std::string out;
    std::string central;
    for (const Member& m : members) {
        const std::string packed = m.method == 8 ? RawDeflate(m.data) : m.data;
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(m.data.data()), static_cast<uInt>(m.data.size())));
        // Taken before the local header is appended, because the directory entry must point at
        // that header's first byte.
        const auto offset = static_cast<std::uint32_t>(out.size());
        const auto header = [&](std::string& h, bool isCentral) {
            Put32(h, isCentral ? 0x02014b50 : 0x04034b50);
            if (isCentral)
                Put16(h, 20);
            Put16(h, 20);
            Put16(h, 0);
            Put16(h, static_cast<unsigned>(m.method));
            Put16(h, dosTime);
            Put16(h, dosDate);
            Put32(h, crc);
            Put32(h, static_cast<std::uint32_t>(packed.size()));
            Put32(h, static_cast<std::uint32_t>(m.data.size()));
            Put16(h, static_cast<unsigned>(m.name.size()));
            Put16(h, 0);
            if (isCentral) {
                Put16(h, 0);
                Put16(h, 0);
                Put16(h, 0);
                Put32(h, 0);
                Put32(h, offset);
            }
            h += m.name;
        };
        header(out, false);
        out += packed;
        header(central, true);
    }
    const auto centralOffset = static_cast<std::uint32_t>(out.size());
    out += central;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<unsigned>(members.size()));
    Put16(out, static_cast<unsigned>(members.size()));
    Put32(out, static_cast<std::uint32_t>(central.size()));
    Put32(out, centralOffset);
    Put16(out, 0);
    return out;
}

}  // namespace ZipFixtures
