#pragma once
// The generated survey of the reading benchmark (VELMOR_BENCH_SCALE=1, the default: 600,000 source
// points, 800,000 receiver points and 2,400,000 relation records, 311.6 MB), for the benchmarks that
// compare themselves with it. It is written once per process to a temporary folder removed at exit;
// with VELMOR_BENCH_DIR it is written to (or reused from) a folder per scale there and kept, with the
// record counts and checksums beside it, so that a profiler sees reading and not writing.
//
// Each file's checksum is the sum of one hash per record of the fields the generator wrote, so that
// a reader can be checked whatever order it leaves the records in.
//
// VELMOR_BENCH_LAYOUT=long writes the same records in a hundredth of the lines (6 source lines of
// 100,000 points, 8 receiver lines, 6 relation lines of 400,000 records), their point numbers going
// on from one short line to the next, so that a reader's cost of long lines shows beside the short.
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace ReadingSurvey {

// An order-independent checksum: the sum of one mixed hash per record.
class RecordHash {
public:
    void Add(std::uint64_t v) {
        h_ ^= v + 0x9e3779b97f4a7c15ULL + (h_ << 6) + (h_ >> 2);
        h_ = Mix(h_);
    }
    void Add(double v) { Add(std::bit_cast<std::uint64_t>(v)); }
    void Add(int v) { Add(static_cast<std::uint64_t>(static_cast<std::int64_t>(v))); }
    void Add(std::string_view text) {
        std::uint64_t f = 1469598103934665603ULL;
        for (const char c : text)
            f = (f ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
        Add(f ^ text.size());
    }
    std::uint64_t Value() const { return h_; }

private:
    static std::uint64_t Mix(std::uint64_t z) {
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    std::uint64_t h_ = 0;
};

// What the generator wrote into one point record, as the reader is to give it back.
struct PointValues {
    char type;
    std::string lineName;
    double point, depth, water, easting, northing, elevation;
    int day, hour, minute, second, fileLine;
};

// The fields in the order the reader's records are hashed in; `attributes` are the six stored ones.
inline std::uint64_t PointHash(const PointValues& v, int index, std::string_view code, const double (&attributes)[6],
                               double seconds, std::string_view time) {
    RecordHash h;
    h.Add(static_cast<int>(v.type));
    h.Add(std::string_view(v.lineName));
    h.Add(v.point);
    h.Add(index);
    h.Add(code);
    h.Add(v.easting);
    h.Add(v.northing);
    for (const double a : attributes)
        h.Add(a);
    h.Add(v.day);
    h.Add(v.hour);
    h.Add(v.minute);
    h.Add(seconds);
    h.Add(time);
    h.Add(v.fileLine);
    return h.Value();
}

struct RelationValues {
    int fieldRecord;
    std::string srcLineName, rcvLineName;
    double srcLine, srcPoint, rcvLine, fromReceiver, toReceiver;
    int fromChannel, toChannel, fileLine;
};

inline std::uint64_t RelationHash(std::string_view tape, int increment, char instrument, int srcIndex,
                                  int channelIncrement, int rcvIndex, const RelationValues& v) {
    RecordHash h;
    h.Add(tape);
    h.Add(v.fieldRecord);
    h.Add(increment);
    h.Add(static_cast<int>(instrument));
    h.Add(std::string_view(v.srcLineName));
    h.Add(v.srcLine);
    h.Add(v.srcPoint);
    h.Add(srcIndex);
    h.Add(v.fromChannel);
    h.Add(v.toChannel);
    h.Add(channelIncrement);
    h.Add(std::string_view(v.rcvLineName));
    h.Add(v.rcvLine);
    h.Add(v.fromReceiver);
    h.Add(v.toReceiver);
    h.Add(rcvIndex);
    h.Add(v.fileLine);
    return h.Value();
}

struct SurveyFile {
    std::string path;
    std::int64_t records = 0;
    std::uint64_t checksum = 0;
    std::int64_t size = 0;
};

inline std::string Fixed(double value, const char* format) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

class Survey {
public:
    static Survey& Get() {
        static Survey survey;
        return survey;
    }
    SurveyFile sources, receivers, relations;

    const SurveyFile& Of(char type) const { return type == 'S' ? sources : (type == 'R' ? receivers : relations); }
    std::int64_t Bytes() const { return sources.size + receivers.size + relations.size; }
    const std::filesystem::path& Folder() const { return folder_; }

private:
    Survey() {
        const char* scaleText = std::getenv("VELMOR_BENCH_SCALE");
        const double scale = scaleText ? std::max(std::atof(scaleText), 0.001) : 1.0;
        const int sourceLines = std::max(1, static_cast<int>(600 * scale));
        const int receiverLines = std::max(1, static_cast<int>(800 * scale));
        const char* layout = std::getenv("VELMOR_BENCH_LAYOUT");
        joined_ = layout && std::string_view(layout) == "long" ? 100 : 1;
        if (const char* dir = std::getenv("VELMOR_BENCH_DIR")) {
            folder_ = std::filesystem::path(dir) /
                      ("reading-" + std::to_string(sourceLines) + (joined_ > 1 ? "-long" : ""));
            keep_ = true;
            std::filesystem::create_directories(folder_);
        } else {
            std::string pattern = (std::filesystem::temp_directory_path() / "velmor-sps-bench-XXXXXX").string();
            if (!::mkdtemp(pattern.data()))
                std::abort();
            folder_ = pattern;
        }
        sources.path = (folder_ / "survey.s01").string();
        receivers.path = (folder_ / "survey.r01").string();
        relations.path = (folder_ / "survey.x01").string();
        const std::filesystem::path sums = folder_ / "sums.txt";
        if (keep_ && ReadSums(sums))
            return;
        Write(sourceLines, receiverLines);
        if (keep_) {
            std::ofstream out(sums);
            for (const SurveyFile* file : {&sources, &receivers, &relations})
                out << file->records << ' ' << file->checksum << ' ' << file->size << '\n';
        }
    }
    ~Survey() {
        std::error_code ignored;
        if (!keep_)
            std::filesystem::remove_all(folder_, ignored);
    }

    bool ReadSums(const std::filesystem::path& sums) {
        std::ifstream in(sums);
        for (SurveyFile* file : {&sources, &receivers, &relations}) {
            if (!(in >> file->records >> file->checksum >> file->size))
                return false;
            std::error_code error;
            if (std::filesystem::file_size(file->path, error) != static_cast<std::uintmax_t>(file->size) || error)
                return false;
        }
        return true;
    }

    // The line a short line l goes into, and the point number of its s-th point there.
    int LineOf(int l) const { return l / joined_; }
    int PointOf(int l, int s) const { return l % joined_ * 1000 + s; }

    void Write(int sourceLines, int receiverLines) {
        const char* header = "H00 SPS format version num.     SPS 2.1;                                        \r\n";
        // Points: exact decimal values (k / 10, k / 100), so the generator knows the reals read back.
        const auto writePoints = [&](SurveyFile& file, char type, int lines) {
            file = SurveyFile{file.path};
            std::FILE* out = std::fopen(file.path.c_str(), "wb");
            std::fputs(header, out);
            int fileLine = 1;
            for (int l = 0; l < lines; ++l) {
                const double line = (type == 'S' ? 5001 : 2001) + LineOf(l);
                for (int s = 0; s < 1000; ++s) {
                    const int clock = 6 * 3600 + s * 8 + (type == 'S' ? 0 : l % 3600);
                    PointValues v{type,
                                  Fixed(line, "%10.2f"),
                                  1001 + PointOf(l, s) + (type == 'R' && s % 4 == 1 ? 0.5 : 0.0),
                                  (20 + s % 7) / 10.0,
                                  (100 + s % 50) / 10.0,
                                  (6000000 + s * 125 + l % 10) / 10.0,
                                  (65000000 + l * 500 + s % 3) / 10.0,
                                  (250 + s % 13) / 10.0,
                                  type == 'S' ? 100 + l % 200 : 99,
                                  clock / 3600,
                                  clock / 60 % 60,
                                  clock % 60,
                                  ++fileLine};
                    std::fprintf(out, "%c%s%10.2f  1%c1%4d%4.1f%4d%2d%6.1f%9.1f%10.1f%6.1f%03d%02d%02d%02d\r\n", type,
                                 v.lineName.c_str(), v.point, type == 'S' ? 'E' : 'G', 0, v.depth, 0, 0, v.water,
                                 v.easting, v.northing, v.elevation, v.day, v.hour, v.minute, v.second);
                    char time[16];
                    std::snprintf(time, sizeof time, "%02d:%02d:%02d", v.hour, v.minute, v.second);
                    const double attributes[6] = {0.0, v.depth, 0.0, 0.0, v.water, v.elevation};
                    file.checksum += PointHash(v, 1, type == 'S' ? "E1" : "G1", attributes,
                                               static_cast<double>(v.second), time);
                    ++file.records;
                }
            }
            std::fclose(out);
            file.size = static_cast<std::int64_t>(std::filesystem::file_size(file.path));
        };
        writePoints(sources, 'S', sourceLines);
        writePoints(receivers, 'R', receiverLines);

        // Four spreads per shot, on neighbouring receiver lines.
        relations = SurveyFile{relations.path};
        std::FILE* out = std::fopen(relations.path.c_str(), "wb");
        std::fputs(header, out);
        int fileLine = 1;
        for (int l = 0; l < sourceLines; ++l)
            for (int s = 0; s < 1000; ++s)
                for (int k = 0; k < 4; ++k) {
                    const int receiverLine = (l + k) % receiverLines;
                    const double rcvLine = 2001 + LineOf(receiverLine);
                    const double firstReceiver = 1001.0 + PointOf(receiverLine, s % 760);
                    RelationValues v{l * 1000 + s + 1,
                                     Fixed(5001 + LineOf(l), "%10.2f"),
                                     Fixed(rcvLine, "%10.2f"),
                                     5001.0 + LineOf(l),
                                     1001.0 + PointOf(l, s),
                                     rcvLine,
                                     firstReceiver,
                                     firstReceiver + 239.0,
                                     k * 240 + 1,
                                     k * 240 + 240,
                                     ++fileLine};
                    std::fprintf(out, "X%6d%8d11%10.2f%10.2f1%5d%5d1%10.2f%10.2f%10.2f1\r\n", 1, v.fieldRecord,
                                 v.srcLine, v.srcPoint, v.fromChannel, v.toChannel, v.rcvLine, v.fromReceiver,
                                 v.toReceiver);
                    relations.checksum += RelationHash("     1", 1, '1', 1, 1, 1, v);
                    ++relations.records;
                }
        std::fclose(out);
        relations.size = static_cast<std::int64_t>(std::filesystem::file_size(relations.path));
    }

    std::filesystem::path folder_;
    bool keep_ = false;
    int joined_ = 1;  // short lines to a line of the file
};

}  // namespace ReadingSurvey
