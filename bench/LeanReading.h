#pragma once
// A reader of the reading benchmark's files alone, for comparison: what a careful reader written for
// just these files does and no more. The file is mapped (or read in pieces), its lines split at line
// feeds, every field
// of every S, R or X record converted by a hand-written digit loop at its fixed columns, and the
// records (of 136 and 80 bytes, the sizes the program's records had when this reader was set beside
// it) kept in one mapping, grouped by line as they come. It checks nothing, keeps no summary and refuses nothing: a line shorter than a record, or of
// another type, is passed over. Its records hash as the program's do (ReadingSurvey.h), so that a
// run can show it read the same values.
#include "ReadingSurvey.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace LeanReading {

struct Point {
    double pointNumber, easting, northing, seconds;
    double attributes[6];
    std::int32_t fileLine;
    std::int16_t day, index;
    std::int8_t hour, minute;
    char type;
    char code[2];
    char indexText[2];
    char unused[41];
};
static_assert(sizeof(Point) == 136);

struct Relation {
    double srcLine, srcPoint, rcvLine, fromReceiver, toReceiver;
    std::int32_t fieldRecord, fromChannel, toChannel, fileLine;
    char tape[6];
    char rcvLineName[10];
    std::int8_t increment, srcIndex, channelIncrement, rcvIndex;
    char instrument;
    char unused[3];
};
static_assert(sizeof(Relation) == 80);

namespace Detail {

inline constexpr double Powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};

// Columns from 1, as the format counts them.
inline double Real(const char* record, int column, int width) {
    const char* p = record + column - 1;
    int i = 0;
    while (i < width && p[i] == ' ')
        ++i;
    bool negative = false;
    if (i < width && (p[i] == '-' || p[i] == '+'))
        negative = p[i++] == '-';
    std::uint64_t mantissa = 0;
    for (; i < width && static_cast<unsigned>(p[i] - '0') <= 9; ++i)
        mantissa = mantissa * 10 + static_cast<unsigned>(p[i] - '0');
    int decimals = 0;
    if (i < width && p[i] == '.')
        for (++i; i < width && static_cast<unsigned>(p[i] - '0') <= 9; ++i, ++decimals)
            mantissa = mantissa * 10 + static_cast<unsigned>(p[i] - '0');
    const double value = static_cast<double>(mantissa) / Powers[decimals];
    return negative ? -value : value;
}

inline std::int32_t Integer(const char* record, int column, int width) {
    const char* p = record + column - 1;
    int i = 0;
    while (i < width && p[i] == ' ')
        ++i;
    bool negative = false;
    if (i < width && (p[i] == '-' || p[i] == '+'))
        negative = p[i++] == '-';
    std::int32_t value = 0;
    for (; i < width && static_cast<unsigned>(p[i] - '0') <= 9; ++i)
        value = value * 10 + (p[i] - '0');
    return negative ? -value : value;
}

inline std::int8_t Digit(char c) { return static_cast<unsigned>(c - '0') <= 9 ? static_cast<std::int8_t>(c - '0') : 0; }

}  // namespace Detail

template <class Record>
class Read {
public:
    struct Line {
        std::string name;
        std::size_t first = 0;
        std::size_t count = 0;
    };

    Read() = default;
    Read(const Read&) = delete;
    Read& operator=(const Read&) = delete;
    ~Read() {
        if (records_)
            ::munmap(records_, bytes_);
    }

    // False when the file cannot be read. Mapped, the file is mapped and its lines viewed there;
    // otherwise it is read in pieces of 1 MiB into a buffer, a line cut by a piece's end moved to the
    // buffer's start before the next.
    bool From(const std::string& path, bool mapped) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0)
            return false;
        struct stat info {};
        if (::fstat(fd, &info) != 0 || info.st_size <= 0) {
            ::close(fd);
            return false;
        }
        const std::size_t size = static_cast<std::size_t>(info.st_size);
        // A record line holds 80 bytes and a line feed at least.
        bytes_ = (size / 81 + 1) * sizeof(Record);
        void* room = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (room == MAP_FAILED) {
            ::close(fd);
            return false;
        }
        ::madvise(room, bytes_, MADV_HUGEPAGE);
        records_ = static_cast<Record*>(room);
        bool read = true;
        if (mapped) {
            void* file = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
            if (file != MAP_FAILED) {
                const char* begin = static_cast<const char*>(file);
                TakeLines(begin, begin + size, true);
                ::munmap(file, size);
            }
            read = file != MAP_FAILED;
        } else {
            constexpr std::size_t piece = std::size_t{1} << 20;
            std::vector<char> buffer(piece + 4096);
            std::size_t held = 0;
            for (;;) {
                const ssize_t got = ::read(fd, buffer.data() + held, piece);
                if (got < 0) {
                    read = false;
                    break;
                }
                const char* begin = buffer.data();
                const char* end = begin + held + static_cast<std::size_t>(got);
                const char* rest = TakeLines(begin, end, got == 0);
                if (got == 0)
                    break;
                held = static_cast<std::size_t>(end - rest);
                if (held > 4096)
                    held = 0;  // no record line is that long
                std::memmove(buffer.data(), rest, held);
            }
        }
        ::close(fd);
        return read;
    }

    const std::vector<Line>& Lines() const { return lines_; }
    const Record& operator[](std::size_t i) const { return records_[i]; }
    std::size_t Count() const { return count_; }

private:
    // The lines in [at, end); without `last`, a line that the end cuts is left: where it starts.
    const char* TakeLines(const char* at, const char* end, bool last) {
        while (at < end) {
            const char* stop = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
            if (!stop) {
                if (!last)
                    return at;
                stop = end;
            }
            std::size_t length = static_cast<std::size_t>(stop - at);
            if (length > 0 && at[length - 1] == '\r')
                --length;
            ++fileLine_;
            if (length >= 80)
                Take(at, fileLine_);
            at = stop + 1;
        }
        return end;
    }

    // The line of a record by the name at its columns: a new line where the name changes.
    void Group(const char* name, std::size_t width) {
        if (lines_.empty() || lines_.back().name.size() != width ||
            std::memcmp(lines_.back().name.data(), name, width) != 0)
            lines_.push_back(Line{std::string(name, width), count_, 0});
        ++lines_.back().count;
    }

    void Take(const char* r, std::int32_t fileLine) {
        using namespace Detail;
        if constexpr (sizeof(Record) == sizeof(Point)) {
            if (r[0] != 'S' && r[0] != 'R')
                return;
            Group(r + 1, 10);
            Point& p = records_[count_++];
            p.type = r[0];
            p.pointNumber = Real(r, 12, 10);
            p.indexText[0] = r[22];
            p.indexText[1] = r[23];
            p.index = Digit(r[23]);
            p.code[0] = r[24];
            p.code[1] = r[25];
            p.attributes[0] = Real(r, 27, 4);
            p.attributes[1] = Real(r, 31, 4);
            p.attributes[2] = Real(r, 35, 4);
            p.attributes[3] = Real(r, 39, 2);
            p.attributes[4] = Real(r, 41, 6);
            p.easting = Real(r, 47, 9);
            p.northing = Real(r, 56, 10);
            p.attributes[5] = Real(r, 66, 6);
            p.day = static_cast<std::int16_t>(Integer(r, 72, 3));
            p.hour = static_cast<std::int8_t>(Integer(r, 75, 2));
            p.minute = static_cast<std::int8_t>(Integer(r, 77, 2));
            p.seconds = Real(r, 79, 2);
            p.fileLine = fileLine;
        } else {
            if (r[0] != 'X')
                return;
            Group(r + 17, 10);
            Relation& x = records_[count_++];
            std::memcpy(x.tape, r + 1, 6);
            x.fieldRecord = Integer(r, 8, 8);
            x.increment = Digit(r[15]);
            x.instrument = r[16];
            x.srcLine = Real(r, 18, 10);
            x.srcPoint = Real(r, 28, 10);
            x.srcIndex = Digit(r[37]);
            x.fromChannel = Integer(r, 39, 5);
            x.toChannel = Integer(r, 44, 5);
            x.channelIncrement = Digit(r[48]);
            x.rcvLine = Real(r, 50, 10);
            std::memcpy(x.rcvLineName, r + 49, 10);
            x.fromReceiver = Real(r, 60, 10);
            x.toReceiver = Real(r, 70, 10);
            x.rcvIndex = Digit(r[79]);
            x.fileLine = fileLine;
        }
    }

    Record* records_ = nullptr;
    std::size_t bytes_ = 0;
    std::size_t count_ = 0;
    std::int32_t fileLine_ = 0;
    std::vector<Line> lines_;
};

// The records and checksum of a read, as the benchmark counts them for the program's.
inline bool Matches(const Read<Point>& read, const ReadingSurvey::SurveyFile& survey) {
    std::uint64_t checksum = 0;
    for (const auto& line : read.Lines())
        for (std::size_t i = line.first; i < line.first + line.count; ++i) {
            const Point& p = read[i];
            const ReadingSurvey::PointValues v{p.type,       line.name,  p.pointNumber,   p.attributes[1],
                                               p.attributes[4], p.easting, p.northing,   p.attributes[5],
                                               p.day,        p.hour,     p.minute,        0,
                                               p.fileLine};
            char time[16];
            std::snprintf(time, sizeof time, "%02d:%02d:%02d", p.hour, p.minute, static_cast<int>(p.seconds));
            checksum += ReadingSurvey::PointHash(v, p.index, std::string_view(p.code, 2), p.attributes, p.seconds, time);
        }
    return static_cast<std::int64_t>(read.Count()) == survey.records && checksum == survey.checksum;
}

inline bool Matches(const Read<Relation>& read, const ReadingSurvey::SurveyFile& survey) {
    std::uint64_t checksum = 0;
    for (const auto& line : read.Lines())
        for (std::size_t i = line.first; i < line.first + line.count; ++i) {
            const Relation& x = read[i];
            const ReadingSurvey::RelationValues v{x.fieldRecord, line.name,      std::string(x.rcvLineName, 10),
                                                  x.srcLine,     x.srcPoint,     x.rcvLine,
                                                  x.fromReceiver, x.toReceiver,  x.fromChannel,
                                                  x.toChannel,   x.fileLine};
            checksum += ReadingSurvey::RelationHash(std::string_view(x.tape, 6), x.increment, x.instrument, x.srcIndex,
                                                    x.channelIncrement, x.rcvIndex, v);
        }
    return static_cast<std::int64_t>(read.Count()) == survey.records && checksum == survey.checksum;
}

}  // namespace LeanReading
